#pragma once
// A very small HTTP server of fixed text files on the loopback interface, for the local
// deployment (the version file the client checks at start). It answers GET and HEAD of
// the paths it was given with 200 and the text, other paths with 404, other methods
// with 405 and anything that is not an HTTP request line with 400; every answer closes
// the connection.
//
// Limits: it listens on 127.0.0.1 only; one connection at a time on its own thread; a
// request head larger than 8 KiB, or one that takes longer than 2 s to arrive, is
// answered 400 or dropped. The files are fixed before Start. Start and Stop belong to
// one thread (the main loop); Stop (also on destruction) ends the thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

namespace engine::http {

class HttpFileServer {
public:
    HttpFileServer() = default;
    ~HttpFileServer();
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    // `path` starts with '/'.
    void Serve(const std::string& path, std::string text, std::string contentType = "text/plain; charset=utf-8");
    // Listens on 127.0.0.1:`port` (0 picks a free port). False, with the reason in
    // `error`, when the port cannot be had.
    bool Start(std::uint16_t port, std::string* error = nullptr);
    void Stop();
    bool Running() const { return thread_.joinable(); }
    std::uint16_t Port() const { return port_; }

    // The answer to one request head (the bytes up to and including the blank line).
    std::string Answer(const std::string& head) const;

private:
    struct File {
        std::string text;
        std::string type;
    };
    void Loop();
    void Handle(int client) const;

    std::map<std::string, File> files_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace engine::http
