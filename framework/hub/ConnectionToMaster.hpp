#pragma once
// Opens the process's connection to the master when the scene starts, retrying with a
// growing wait, and closes it when the application quits. One per process: the first
// connector kept across scene loads wins, later copies destroy their object.
//
// Attempts begin 0.2 s after the first frame; between attempts it waits TimeToConnect,
// which starts at MinTimeToConnect and doubles after each failed attempt up to
// MaxTimeToConnect (0.5 s, 1 s, 2 s, 4 s, 4 s, ...), each wait followed by one frame. The
// routine ends with the first connection: a later disconnection is not retried here.
#include <memory>
#include <string>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/logging/LogLevel.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class QzLogger;

class ConnectionToMaster : public engine::Component {
public:
    ConnectionToMaster();
    ~ConnectionToMaster() override;

    // Settings (scene fields).
    zarvo::LogLevel LogLevel = zarvo::LogLevel::Info;
    // Take the address from -kelMasterIp and -kelMasterPort when they are given.
    bool ReadMasterServerAddressFromCmd = true;
    std::string ServerIp = "127.0.0.1";
    int ServerPort = 5000;
    bool ConnectOnStart = false;

    float MinTimeToConnect = 0.5f;
    float MaxTimeToConnect = 4.0f;
    // The current wait between attempts.
    float TimeToConnect = 0.5f;

    QzLogger& Logger;

    // The connector that won, or null.
    static ConnectionToMaster* Instance() { return _instance; }

    // Starts the attempts as ConnectOnStart does (0.2 s later), unless they have begun;
    // for a process that decides at its first frame that it connects (a player's client).
    void StartConnecting();

    // Takes ServerIp from -kelMasterIp and ServerPort from -kelMasterPort, each when given.
    void ApplyCommandLine(const KelArgs& args);

    // The connection to drive: the hub's master connection.
    virtual std::shared_ptr<IClientSocket> GetConnection();

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    engine::Routine ConnectRoutine();
    void OnConnected();
    void OnDisconnected();
    void Unsubscribe();

    static inline ConnectionToMaster* _instance = nullptr;

    bool isDuplicate_ = false;
    bool started_ = false;
    bool hasConnected_ = false;
    std::shared_ptr<IClientSocket> connection_;
    engine::Event<>::Token connectedToken_ = 0;
    engine::Event<>::Token disconnectedToken_ = 0;
};

}  // namespace zarvo
