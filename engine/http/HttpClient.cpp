/*
 * Checks an address, fetches it with libcurl through the worker pool and hands an HttpResponse
 * back through the deliver function. Get runs Refusal on the caller's thread, then queues a job
 * that calls Perform; the job copies the address and settings and shares the abort flag, so it
 * uses nothing of the client object. Stop raises that flag, which Progress reads during a
 * transfer, and then stops the pool. Failures travel as text in the response's error, while a
 * server's answer, even a 404, leaves it empty.
 */
#include "engine/http/HttpClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace engine::http {
namespace {

// libcurl's global setup has to come before its first handle, and the once flag runs it a single
// time however many clients are made.
void InitializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Collects the body for Write; overflow lets Perform tell a body over the limit from other write
// errors.
struct Sink {
    std::string body;
    std::size_t limit;
    bool overflow = false;
};

std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t n = size * count;
    // Tested before the append, so the body stays within the limit: with 65000 bytes held and a
    // limit of 65536, a block of 536 fits and one of 537 ends the transfer.
    if (sink.body.size() + n > sink.limit) {
        sink.overflow = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    sink.body.append(data, n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;  // non-zero aborts
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The host of "scheme://[user@]host[:port][/...]", brackets kept for IPv6.
std::string HostOf(std::string_view rest) {
    // The authority is cut out first, so that an '@' or ':' in the path or query is not taken for
    // one of its own: "me@Host:80/a@b" gives "host".
    const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, end);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        // The colons inside an IPv6 address separate no port, so "[::1]:80" is cut after the
        // bracket.
        return Lower(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
    }
    return Lower(authority.substr(0, std::min(authority.find(':'), authority.size())));
}

}  // namespace

std::string HttpResponse::Problem() const {
    if (!error.empty()) return error;
    if (Ok()) return {};
    return "HTTP " + std::to_string(status);
}

// The deliver function is kept as well as given to the pool, because Get reports refusals through
// it without queueing a job.
HttpClient::HttpClient(Deliver deliver, HttpSettings settings) : settings_(std::move(settings)), deliver_(deliver) {
    InitializeCurl();
    pool_ = std::make_unique<work::WorkerPool>(std::move(deliver), 1);
}

HttpClient::HttpClient(Deliver deliver, HttpSettings settings, work::WorkerPool::Manual manual)
    : settings_(std::move(settings)), deliver_(deliver) {
    InitializeCurl();
    pool_ = std::make_unique<work::WorkerPool>(std::move(deliver), manual);
}

HttpClient::~HttpClient() { Stop(); }

void HttpClient::Stop() {
    // The flag goes up before the pool is stopped, so a transfer under way ends at its next
    // progress callback instead of running to its timeout.
    abort_->store(true);
    if (pool_) pool_->Stop();
}

std::size_t HttpClient::RunQueued() { return pool_ ? pool_->RunQueued() : 0; }

std::optional<std::string> HttpClient::Refusal(std::string_view url, const HttpSettings& settings) {
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; }))
        return "the address holds spaces or control characters";
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return "the address has no scheme";
    const std::string scheme = Lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return "only http and https addresses are fetched";
    const std::string host = HostOf(url.substr(colon + 3));
    if (host.empty()) return "the address has no host";
    // The whole host is compared, so a longer name that merely begins with "localhost" does not
    // count as loopback.
    const bool loopback = host == "127.0.0.1" || host == "localhost" || host == "[::1]";
    if (scheme == "http" && !loopback && !settings.plainHttpAnywhere)
        return "plain http is fetched from this machine only; use https";
    return std::nullopt;
}

void HttpClient::Get(const std::string& url, Done done) {
    const auto fail = [&](std::string why) {
        // The delivered action may run after Get has returned, so it holds its own copies of the
        // callback and the reason.
        if (done && deliver_) deliver_([done, why = std::move(why)] { done(HttpResponse{why, 0, {}}); });
    };
    if (!pool_ || pool_->Stopped()) return fail("the HTTP client is stopped");
    if (auto refusal = Refusal(url, settings_)) return fail(*refusal);
    pool_->Run<HttpResponse>(
        [url, settings = settings_, abort = abort_] { return Perform(url, settings, *abort); },
        [done = std::move(done)](work::WorkerPool::Outcome<HttpResponse> outcome) {
            if (!done) return;
            if (!outcome.value) return done(HttpResponse{"the HTTP thread failed: " + outcome.error, 0, {}});
            done(std::move(*outcome.value));
        });
}

HttpResponse HttpClient::Perform(const std::string& url, const HttpSettings& settings,
                                 const std::atomic<bool>& abort) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return {"libcurl could not make a handle", 0, {}};
    CURL* h = curl.get();
    char detail[CURL_ERROR_SIZE] = {};
    Sink sink{{}, settings.maxBodyBytes};
    // libcurl reads 0 as no time limit, so a smaller setting is raised to 1 ms: 0.0004 s truncates
    // to 0 and becomes 1, while 10 s gives 10000.
    const long timeoutMs = std::max(1L, static_cast<long>(settings.timeoutSeconds * 1000));

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect would lead to an address Refusal has not seen. It comes back as a plain 3xx
    // answer instead, for which Ok is false.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which does not suit a process with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "zarvo");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // libcurl calls the progress function only with this switched off; without it an abort would
    // go unnoticed.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &abort);

    const CURLcode code = curl_easy_perform(h);
    HttpResponse response;
    // Looked at before the result code, because libcurl reports an oversized body merely as a
    // write error.
    if (sink.overflow) {
        response.error = "the answer is larger than " + std::to_string(settings.maxBodyBytes) + " bytes";
        return response;
    }
    if (code != CURLE_OK) {
        response.error = curl_easy_strerror(code);
        if (detail[0]) response.error += std::string(": ") + detail;
        return response;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
    return response;
}

}  // namespace engine::http
