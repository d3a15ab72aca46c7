#pragma once
// The master host: one instance per process, kept across scene loads, listening on Port
// (5000, or the value of -kelMasterPort). With -kelStartMaster on the command line it
// starts one frame after its first frame and logs a start report of its modules; nothing
// else starts it. MasterStarted is raised with the host after each successful start.
//
// A start that fails (two modules of one type, a port that cannot be listened on, a store
// factory that failed in Started) is logged, asks the application to quit and is kept in
// StartFailed, which the entry point turns into a non-zero exit code.
#include <cstdint>

#include "engine/base/Event.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/logging/LogLevel.hpp"
#include "framework/master/host/ServerBehaviour.hpp"

namespace zarvo {

class MasterServerBehaviour : public ServerBehaviour {
public:
    using MasterEvent = engine::Event<MasterServerBehaviour&>;
    static constexpr std::int32_t DefaultPort = 5000;

    MasterServerBehaviour();
    ~MasterServerBehaviour() override;

    std::int32_t Port = DefaultPort;
    // The level of the master's own logger, set at creation.
    zarvo::LogLevel LogLevel = zarvo::LogLevel::Info;

    // Starts on Port.
    bool StartServer();
    bool StartServer(int port) override;

    QzLogger& MasterLogger() const { return *masterLogger_; }

    static MasterEvent& MasterStarted();
    static MasterEvent& MasterStopped();
    static bool IsMasterRunning();
    // The process's master host, or null.
    static MasterServerBehaviour* Instance();
    // True once a start of the master failed in this process.
    static bool StartFailed();
    // Forgets the failure and the running flag (tests).
    static void ResetForTests();

protected:
    void Awake() override;
    // With -kelStartMaster: StartServer on Port one frame later.
    void Start() override;
    void OnDestroy() override;
    void OnServerStopped() override;
    virtual void OnStarted() {}

private:
    engine::Routine StartNextFrame();

    QzLogger* masterLogger_;
    bool duplicate_ = false;
};

}  // namespace zarvo
