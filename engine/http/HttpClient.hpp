#pragma once
// One HTTP GET of a small text file at a time, on a worker thread of its own (libcurl),
// with the outcome handed back through `deliver` (the caller's way of queueing an action
// for the main loop), so `done` runs on the main loop.
//
// Safety: only http:// and https:// addresses, no redirects, the body capped at
// `maxBodyBytes`, the whole request bounded by `timeoutSeconds`. HTTPS checks the
// server's certificate chain and name. Plain HTTP is allowed only to a loopback host
// (127.0.0.1, ::1, localhost) unless `plainHttpAnywhere` is set, which is the default of
// development builds only: a release build fetches from other hosts over HTTPS alone.
//
// A refused address fails as every outcome does: later, through `deliver`. Stop (called
// on destruction) aborts the request under way within a moment and hands back nothing
// more. Get and Stop belong to the main loop. A client made with Manual has no thread:
// RunQueued performs the queued requests on the calling thread (tests).
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/work/WorkerPool.hpp"

namespace engine::http {

struct HttpSettings {
    double timeoutSeconds = 10;
    std::size_t maxBodyBytes = 64 * 1024;
    std::string caFile;  // certificate authorities for HTTPS; empty: the system's
#ifdef NDEBUG
    bool plainHttpAnywhere = false;
#else
    bool plainHttpAnywhere = true;
#endif
};

struct HttpResponse {
    // Empty when the server answered (whatever its status), else why no answer came.
    std::string error;
    long status = 0;
    std::string body;

    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    // The error, or "HTTP <status>" for an answer that is not a success; empty when Ok.
    std::string Problem() const;
};

class HttpClient {
public:
    using Deliver = work::WorkerPool::Deliver;
    using Done = std::function<void(HttpResponse)>;

    HttpClient(Deliver deliver, HttpSettings settings = {});
    HttpClient(Deliver deliver, HttpSettings settings, work::WorkerPool::Manual);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void Get(const std::string& url, Done done);
    void Stop();
    // Manual clients: performs the queued requests now; returns how many ran.
    std::size_t RunQueued();

    // Why `url` may not be fetched with `settings`, or none when it may.
    static std::optional<std::string> Refusal(std::string_view url, const HttpSettings& settings);

private:
    static HttpResponse Perform(const std::string& url, const HttpSettings& settings,
                                const std::atomic<bool>& abort);

    HttpSettings settings_;
    Deliver deliver_;
    std::shared_ptr<std::atomic<bool>> abort_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<work::WorkerPool> pool_;
};

}  // namespace engine::http
