// The HTTP GET client against the loopback file server, both real: the client's requests
// run on the test's thread (a manual client), the server answers on its own thread.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/base/LoopbackPort.hpp"
#include "engine/http/HttpClient.hpp"
#include "engine/http/HttpFileServer.hpp"

namespace enginetest {
namespace {

using namespace engine::http;

// Refusal gives nothing for an address that may be fetched, so its negation is compared with the
// expected flag. Each address is judged under two settings that differ just in plainHttpAnywhere.
TEST(HttpClientAddresses, OnlyHttpAndHttpsAndPlainHttpStaysOnThisMachineInRelease) {
    HttpSettings release;
    release.plainHttpAnywhere = false;
    HttpSettings development;
    development.plainHttpAnywhere = true;
    struct Case {
        const char* url;
        bool release, development;
    };
    const Case cases[] = {
        {"https://example.org/mmo/zarvo.txt", true, true},
        {"HTTPS://example.org", true, true},
        {"http://127.0.0.1:5080/mmo/zarvo.txt", true, true},
        {"http://localhost/x", true, true},
        {"http://LocalHost:81/x", true, true},
        {"http://[::1]:81/x", true, true},
        {"http://user@127.0.0.1/x", true, true},
        {"http://example.org/mmo/zarvo.txt", false, true},
        {"http://127.0.0.1.example.org/x", false, true},
        {"http://localhost@example.org/x", false, true},
        {"ftp://127.0.0.1/x", false, false},
        {"file:///etc/passwd", false, false},
        {"127.0.0.1/x", false, false},
        {"http:///x", false, false},
        {"http://127.0.0.1/a b", false, false},
        {"http://127.0.0.1/a\r\nHost: x", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!HttpClient::Refusal(c.url, release), c.release) << c.url;
        EXPECT_EQ(!HttpClient::Refusal(c.url, development), c.development) << c.url;
    }
}

// Answer maps the text of a request to the text of the response, so these cases need neither Start
// nor a socket.
TEST(HttpFileServerAnswers, MethodsPathsAndMalformedHeads) {
    HttpFileServer server;
    server.Serve("/mmo/zarvo.txt", "zarvo=1.0");
    // A query does not take part in finding the file, and a path with dot segments is not resolved
    // to a served one. A well-formed request with another method gets 405; a request line without
    // its version or with a space too many gets 400.
    const std::pair<const char*, const char*> cases[] = {
        {"GET /mmo/zarvo.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /mmo/zarvo.txt?v=2 HTTP/1.0\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK"},
        {"HEAD /mmo/zarvo.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /mmo/other.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"GET /../mmo/zarvo.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"POST /mmo/zarvo.txt HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"GET /mmo/zarvo.txt\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /a b HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"hello", "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& [head, status] : cases) {
        const std::string answer = server.Answer(head);
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")), status) << head;
    }
    const std::string get = server.Answer("GET /mmo/zarvo.txt HTTP/1.1\r\n\r\n");
    // The 4 skips the CR LF CR LF that ends the head, which leaves the body.
    EXPECT_EQ(get.substr(get.find("\r\n\r\n") + 4), "zarvo=1.0");
    const std::string head = server.Answer("HEAD /mmo/zarvo.txt HTTP/1.1\r\n\r\n");
    EXPECT_EQ(head.substr(head.find("\r\n\r\n") + 4), "") << "HEAD answers without a body";
    // HEAD still announces the length that GET would send: zarvo=1.0 is 9 bytes.
    EXPECT_NE(head.find("Content-Length: 9\r\n"), std::string::npos);
}

// Plays the main loop by hand: the client hands its outcomes to deliver, which stores them in
// queued until Fetch runs them. The clients are locals of the tests, so they are gone before the
// queue and the server.
class HttpRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        server.Serve("/mmo/zarvo.txt", "zarvo=1.2\n");
        // Twice the limit of 1000 bytes that the oversized case sets.
        server.Serve("/big.txt", std::string(2000, 'x'));
        std::string error;
        // Port 0 lets the system pick a free port, so the address can be put together only after
        // Start.
        ASSERT_TRUE(server.Start(0, &error)) << error;
        base = "http://127.0.0.1:" + std::to_string(server.Port());
    }
    // The outcome of one GET, performed now and handed back through the queue.
    HttpResponse Fetch(HttpClient& client, const std::string& url) {
        HttpResponse got;
        bool done = false;
        // The callback writes to locals of Fetch by reference, so it has to run before Fetch
        // returns.
        client.Get(url, [&](HttpResponse r) {
            got = std::move(r);
            done = true;
        });
        // A manual client has no thread of its own; the request is performed inside this call.
        client.RunQueued();
        EXPECT_FALSE(done) << "the outcome waits for the main loop";
        // The callbacks must not queue further outcomes here, since growing the vector would
        // invalidate this loop's iterators. The one from Get just stores its response.
        for (auto& action : queued) action();
        queued.clear();
        EXPECT_TRUE(done);
        return got;
    }
    HttpClient::Deliver deliver = [this](std::function<void()> a) { queued.push_back(std::move(a)); };
    std::vector<std::function<void()>> queued;
    HttpFileServer server;
    std::string base;
};

TEST_F(HttpRoundTrip, FileStatusRefusedPortAndOversizedBody) {
    HttpSettings settings;
    settings.maxBodyBytes = 1000;
    HttpClient client(deliver, settings, engine::work::WorkerPool::Manual{});

    auto ok = Fetch(client, base + "/mmo/zarvo.txt");
    EXPECT_TRUE(ok.Ok()) << ok.Problem();
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "zarvo=1.2\n");

    auto missing = Fetch(client, base + "/mmo/none.txt");
    EXPECT_FALSE(missing.Ok());
    // error stays empty once a status has arrived; Problem then builds its text from the status.
    EXPECT_TRUE(missing.error.empty()) << "the server answered";
    EXPECT_EQ(missing.Problem(), "HTTP 404");

    auto big = Fetch(client, base + "/big.txt");
    EXPECT_FALSE(big.Ok());
    EXPECT_EQ(big.error, "the answer is larger than 1000 bytes");
    // What had been received up to the limit is not handed out.
    EXPECT_TRUE(big.body.empty());

    // Nothing listens on the port any more, so the same address that worked above now fails to
    // connect.
    server.Stop();
    auto refused = Fetch(client, base + "/mmo/zarvo.txt");
    EXPECT_FALSE(refused.Ok());
    EXPECT_NE(refused.error.find("Couldn't connect"), std::string::npos) << refused.error;
}

TEST_F(HttpRoundTrip, RefusedAddressesAndAStoppedClientFailLater) {
    HttpClient client(deliver, {}, engine::work::WorkerPool::Manual{});
    // Even an address refused without a request comes back through the queue, as Fetch checks.
    auto ftp = Fetch(client, "ftp://127.0.0.1/x");
    EXPECT_EQ(ftp.error, "only http and https addresses are fetched");
    client.Stop();
    auto stopped = Fetch(client, base + "/mmo/zarvo.txt");
    EXPECT_EQ(stopped.error, "the HTTP client is stopped");
}

}  // namespace
}  // namespace enginetest
