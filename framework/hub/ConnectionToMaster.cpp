/*
 * Runs the connecting from a scene component: Awake settles which copy lives on and what address
 * it uses, and Start or StartConnecting then launches one coroutine. That coroutine and the
 * socket's two events share TimeToConnect and hasConnected_: the coroutine lengthens the wait
 * after a failure, the events set it back and mark success. The event handlers capture this
 * object, so their tokens must be given back before it goes away.
 */
#include "framework/hub/ConnectionToMaster.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/logging/QzLogger.hpp"

namespace zarvo {

ConnectionToMaster::ConnectionToMaster() : Logger(LogManager::GetLogger("ConnectionToMaster")) {}

ConnectionToMaster::~ConnectionToMaster() {
    Unsubscribe();
    if (_instance == this) _instance = nullptr;
}

std::shared_ptr<IClientSocket> ConnectionToMaster::GetConnection() { return Kel::Connection(); }

void ConnectionToMaster::Awake() {
    if (_instance && _instance != this) {
        // The flag outlives this call, so that a losing copy's Start and its quit handler leave
        // the shared master connection alone.
        isDuplicate_ = true;
        engine::Destroy(Owner());
        return;
    }
    _instance = this;
    Logger.SetLogLevel(LogLevel);
    Owner().SetParent(nullptr);
    engine::SceneManager::DontDestroyOnLoad(Owner());

    if (ReadMasterServerAddressFromCmd) ApplyCommandLine(Kel::Args());
}

void ConnectionToMaster::ApplyCommandLine(const KelArgs& args) {
    if (args.MasterIp) ServerIp = *args.MasterIp;
    // MasterPort holds a number even when the argument was not given, so without the IsProvided
    // test a default would overwrite the scene's port.
    if (args.IsProvided(KelArgNames::MasterPort)) ServerPort = args.MasterPort;
}

void ConnectionToMaster::Start() {
    if (ConnectOnStart) StartConnecting();
}

void ConnectionToMaster::StartConnecting() {
    if (isDuplicate_ || started_) return;
    started_ = true;
    StartRoutine(ConnectRoutine());
}

engine::Routine ConnectionToMaster::ConnectRoutine() {
    co_await engine::WaitSeconds{0.2};

    connection_ = GetConnection();
    if (!connection_) {
        Logger.Error("No connection to the master to drive");
        co_return;
    }
    // Does nothing on a first run, when both tokens are 0. Subscribing before the first Connect
    // means that even a connection made and lost within one wait sets hasConnected_.
    Unsubscribe();
    connectedToken_ = connection_->Connected().Subscribe([this] { OnConnected(); });
    disconnectedToken_ = connection_->Disconnected().Subscribe([this] { OnDisconnected(); });

    bool attempted = false;
    while (true) {
        co_await engine::NextFrame{};
        // Ends with the first connection, also when it was lost again during a wait.
        if (connection_->IsConnected() || hasConnected_) co_return;

        const std::string address = ServerIp + ":" + std::to_string(ServerPort);
        // A failed attempt ends Disconnected on our sockets; every attempt after the first
        // is a retry all the same.
        if (attempted || connection_->IsConnecting()) {
            Logger.Debug("Retrying to connect to server at: " + address);
        } else {
            Logger.Debug("Connecting to server at: " + address);
        }
        connection_->Connect(ServerIp, ServerPort);
        attempted = true;

        co_await engine::WaitSeconds{TimeToConnect};
        // OnConnected may have reset the wait while this slept; testing hasConnected_ too keeps a
        // short-lived connection from counting as a failure.
        if (!connection_->IsConnected() && !hasConnected_)
            TimeToConnect = std::min(TimeToConnect * 2, MaxTimeToConnect);
    }
}

void ConnectionToMaster::OnConnected() {
    hasConnected_ = true;
    TimeToConnect = MinTimeToConnect;
    Logger.Info("Connected to: " + ServerIp + ":" + std::to_string(ServerPort));
}

void ConnectionToMaster::OnDisconnected() { TimeToConnect = MinTimeToConnect; }

void ConnectionToMaster::OnApplicationQuit() {
    if (isDuplicate_) return;
    // connection_ is still null when the quit comes before the routine's first 0.2 s are over, or
    // when the routine was not started; the hub's connection is then closed instead.
    if (auto connection = connection_ ? connection_ : GetConnection()) connection->Disconnect();
}

void ConnectionToMaster::OnDestroy() {
    Unsubscribe();
    if (_instance == this) _instance = nullptr;
}

// Can be repeated: the tokens drop to 0, which stands for no subscription, so OnDestroy followed
// by the destructor unsubscribes once.
void ConnectionToMaster::Unsubscribe() {
    if (!connection_) return;
    if (connectedToken_) connection_->Connected().Unsubscribe(connectedToken_);
    if (disconnectedToken_) connection_->Disconnected().Unsubscribe(disconnectedToken_);
    connectedToken_ = disconnectedToken_ = 0;
}

}  // namespace zarvo
