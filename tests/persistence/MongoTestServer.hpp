#pragma once
// The MongoDB-wire test server of the MongoDB store tests: node running the server that
// scripts/install-mongo-test-server installs, on a free loopback port, started once per
// test process. When node or the server is missing, Reason() says why and the tests skip.
// The server does not enforce unique indexes: the stores' own uniqueness check is what
// the duplicate cases exercise there.
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "framework/master/mongodb/AuthDbMongo.hpp"
#include "framework/master/stores/StoreWorker.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/LoopbackPorts.hpp"

namespace zarvo::test {

class MongoTestServer {
public:
    // The running server, or null when it cannot run (Reason() tells why).
    static MongoTestServer* Get() {
        // Owned to the end of the test process, whose exit then stops the server's process.
        static const std::unique_ptr<MongoTestServer> server(Start());
        return server.get();
    }
    static const std::string& Reason() { return reason_; }

    // A connection string to a database of its own for each call.
    std::string Uri() const {
        return "mongodb://127.0.0.1:" + std::to_string(port_) + "/?serverSelectionTimeoutMS=3000";
    }
    static std::string FreshDatabase() {
        static std::atomic<int> next{0};
        return "test" + std::to_string(::getpid()) + "_" + std::to_string(next++);
    }

private:
    static std::filesystem::path Folder() {
        if (const char* dir = std::getenv("ZARVO_MONGO_TEST_SERVER_DIR"); dir && *dir) return dir;
        const char* cache = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        if (cache && *cache) return std::filesystem::path(cache) / "zarvo" / "mongo-test-server";
        return std::filesystem::path(home && *home ? home : "/tmp") / ".cache" / "zarvo" / "mongo-test-server";
    }
    static std::string Node() {
        std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
        for (std::string dir; std::getline(path, dir, ':');) {
            const auto candidate = std::filesystem::path(dir) / "node";
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
        return {};
    }
    static MongoTestServer* Start() {
        const std::string node = Node();
        const auto script = Folder() / "server.mjs";
        if (node.empty()) {
            reason_ = "node is not installed: the MongoDB-wire test server cannot run";
            return nullptr;
        }
        if (!std::filesystem::exists(script)) {
            reason_ = "the MongoDB-wire test server is not installed in " + Folder().string() +
                      " (scripts/install-mongo-test-server installs it)";
            return nullptr;
        }
        auto* server = new MongoTestServer();  // owned by Get
        server->port_ = testsupport::FreeLoopbackPort();
        server->process_ = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{node, script.string(), std::to_string(server->port_)});
        if (!server->process_->WaitForOutput("listening")) {
            reason_ = "the MongoDB-wire test server did not start: " + server->process_->Output();
            delete server;
            return nullptr;
        }
        return server;
    }

    inline static std::string reason_;
    int port_ = 0;
    std::unique_ptr<testsupport::ChildProcess> process_;
};

}  // namespace zarvo::test
