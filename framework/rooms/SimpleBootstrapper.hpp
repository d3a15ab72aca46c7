#pragma once
// Sets the log levels of a process and loads the scene named by -kelLoadScene: at its
// creation, or (OnlyAfterConnected) once the master connection is up. A scene of the name
// that is already active is not loaded again. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.hpp"
#include "framework/logging/LogLevel.hpp"
#include "framework/sockets/IClientSocket.hpp"

namespace zarvo {

class QzLogger;

class SimpleBootstrapper : public engine::Component {
public:
    SimpleBootstrapper();

    zarvo::LogLevel BootstrapperLogLevel = zarvo::LogLevel::Info;
    zarvo::LogLevel GlobalLogsLevel = zarvo::LogLevel::Info;
    bool EnableSceneLoading = true;
    bool OnlyAfterConnected = true;
    // The scene to load (the value of -kelLoadScene) and the master connection (Kel's when
    // unset); both are read at the creation step.
    std::optional<std::string> SceneToLoad;
    std::shared_ptr<IClientSocket> Connection;

protected:
    void Awake() override;
    void OnDestroy() override;
    virtual void OnConnectedToMaster();

private:
    void LoadScene();

    QzLogger& logger_;
    IClientSocket::ListenerToken listener_ = 0;
};

}  // namespace zarvo
