/*
 * Serves one line, the configured name and the application's version, over HTTP from a master
 * process. Start decides whether and where to serve; server_ stays null when nothing is served,
 * which ServingPort and OnDestroy both allow for.
 */
#include "zones/VersionFileServer.hpp"

#include <charconv>

#include "engine/app/Application.hpp"
#include "engine/http/HttpFileServer.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/logging/QzLogger.hpp"

namespace zarvo {

VersionFileServer::VersionFileServer() = default;
VersionFileServer::~VersionFileServer() = default;

int VersionFileServer::ServingPort() const { return server_ && server_->Running() ? server_->Port() : 0; }

void VersionFileServer::Start() {
    if (!Kel::Args().StartMaster) return;
    auto& logger = LogManager::GetLogger("VersionFileServer");
    if (auto given = engine::Application::ArgumentValue("-kelVersionPort")) {
        int port = 0;
        const auto [end, ec] = std::from_chars(given->data(), given->data() + given->size(), port);
        // The whole argument must be a number from 1 to 65535, so "80a" is refused. A bad argument
        // stops serving instead of falling back to the scene's port.
        if (ec != std::errc() || end != given->data() + given->size() || port < 1 || port > 65535) {
            logger.Error("-kelVersionPort " + *given + " is not a port; no version file is served");
            return;
        }
        Port = port;
    }
    // A port of 0 or less switches serving off.
    if (Port <= 0) return;
    if (Path.empty() || Path.front() != '/') Path = "/" + Path;
    server_ = std::make_unique<engine::http::HttpFileServer>();
    server_->Serve(Path, Name + "=" + engine::Application::Version() + "\n");
    std::string error;
    if (!server_->Start(static_cast<std::uint16_t>(Port), &error)) {
        logger.Error("The version file is not served on port " + std::to_string(Port) + ": " + error);
        // Dropped so that no server that failed to start stays behind.
        server_.reset();
        return;
    }
    logger.Info("Serving the version file at http://127.0.0.1:" + std::to_string(server_->Port()) + Path);
}

void VersionFileServer::OnDestroy() {
    if (server_) server_->Stop();
}

}  // namespace zarvo
