#pragma once
// The local deployment's version file, served by the master: "<Name>=<app version>" at
// http://127.0.0.1:<Port><Path>, the file the title scene's version check fetches. It
// runs only in a master process (-kelStartMaster) and only when a port is set: the scene's
// `Port` (0, off) or -kelVersionPort. It listens on loopback alone (HttpFileServer); a port
// that cannot be had is logged and the master goes on without the file.
#include <memory>
#include <string>

#include "engine/core/Component.hpp"

namespace engine::http {
class HttpFileServer;
}

namespace zarvo {

class VersionFileServer : public engine::Component {
public:
    VersionFileServer();
    ~VersionFileServer() override;

    int Port = 0;
    std::string Path = "/mmo/zarvo.txt";
    std::string Name = "zarvo";

    // The port served on, 0 while not serving.
    int ServingPort() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::unique_ptr<engine::http::HttpFileServer> server_;
};

}  // namespace zarvo
