// Requests per second through the framework's sockets on loopback: N client sockets
// each keep a window of small requests in flight to one server socket, whose handler
// answers each with its own body. Server and clients share one main loop, as the
// sockets require (their events are raised inside QzUpdateRunner's frame step); the
// transports' io threads do the I/O.
//
//   bench_socket_requests [clients=100] [seconds=3] [window=8] [body bytes=32]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "BenchArgs.hpp"
#include "framework/sockets/ClientSocketWs.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/loop/QzUpdateRunner.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/sockets/ServerSocketWs.hpp"

using namespace zarvo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int16_t kEcho = 100;

void Frame() {
    QzUpdateRunner::Instance().Update();
    STimer::Instance().Update(0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int clientCount = bench::Arg(argc, argv, 1, 100);
    const int seconds = bench::Arg(argc, argv, 2, 3);
    const int window = bench::Arg(argc, argv, 3, 8);
    const auto bodyBytes = static_cast<std::size_t>(bench::Arg(argc, argv, 4, 32));

    ServerSocketWsSettings serverSettings;
    serverSettings.address = "127.0.0.1";
    serverSettings.sendHoldSeconds = 0;
    ServerSocketWs server(serverSettings);
    server.Connected().Subscribe([](const std::shared_ptr<IPeer>& peer) {
        peer->MessageReceived().Subscribe([](const std::shared_ptr<IIncommingMessage>& message) {
            message->Respond(message->AsBytes(), ResponseStatus::Success);
        });
    });
    if (const auto listening = server.Listen(0); !listening) {
        std::fprintf(stderr, "listen failed: %s\n", listening.error.c_str());
        return 1;
    }

    ClientSocketWsSettings clientSettings;
    clientSettings.sendHoldSeconds = 0;
    std::vector<std::unique_ptr<ClientSocketWs>> clients;
    for (int i = 0; i < clientCount; ++i) {
        clients.push_back(std::make_unique<ClientSocketWs>(clientSettings));
        clients.back()->Connect("127.0.0.1", server.Port());
    }

    const auto connectStart = Clock::now();
    auto connected = [&] {
        return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->IsConnected(); });
    };
    while (!connected()) {
        if (Clock::now() - connectStart > std::chrono::seconds(30)) {
            std::fprintf(stderr, "not every client connected\n");
            return 1;
        }
        Frame();
        std::this_thread::yield();
    }

    const std::vector<std::uint8_t> body(bodyBytes, 0x5A);
    long long answered = 0;
    bool measuring = true;
    std::function<void(ClientSocketWs&)> send = [&](ClientSocketWs& client) {
        client.SendMessage(kEcho, body, [&](ResponseStatus status, const std::shared_ptr<IIncommingMessage>&) {
            if (status != ResponseStatus::Success) return;
            ++answered;
            if (measuring) send(client);
        });
    };
    for (auto& client : clients) {
        for (int w = 0; w < window; ++w) send(*client);
    }

    long long frames = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        Frame();
        ++frames;
    }
    measuring = false;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("clients %d, window %d, body %zu bytes: %.0f requests/s answered, %.0f frame steps/s\n",
                clientCount, window, bodyBytes, static_cast<double>(answered) / elapsed,
                static_cast<double>(frames) / elapsed);
    for (auto& client : clients) client->Disconnect();
    server.Stop();
    Frame();
    return 0;
}
