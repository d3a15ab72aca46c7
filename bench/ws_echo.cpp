// Frames per second through the WebSocket layer on loopback: N clients each keep a
// window of small frames in flight to one server, whose main loop echoes every frame.
// The server's loop and the clients' loop run on threads of their own, as they would in
// two processes.
//
//   bench_ws_echo [clients=200] [seconds=3] [window=8] [frame bytes=32]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "BenchArgs.hpp"
#include "engine/ws/WsClient.hpp"
#include "engine/ws/WsServer.hpp"

using namespace engine::ws;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const int clientCount = bench::Arg(argc, argv, 1, 200);
    const int seconds = bench::Arg(argc, argv, 2, 3);
    const int window = bench::Arg(argc, argv, 3, 8);
    const auto frameBytes = static_cast<std::size_t>(bench::Arg(argc, argv, 4, 32));

    WsServer server;
    if (const auto listening = server.Listen(0, "/w", "127.0.0.1"); !listening) {
        std::fprintf(stderr, "listen failed: %s\n", listening.error.c_str());
        return 1;
    }

    std::atomic<bool> running{true};
    std::thread serverLoop([&] {
        std::vector<WsEvent> events;
        while (running.load(std::memory_order_relaxed)) {
            server.WaitForEvents(std::chrono::milliseconds(1));
            server.Drain(events);
            for (auto& e : events) {
                if (e.kind == WsEventKind::Message) server.Send(e.id, std::move(e.data));
            }
        }
    });

    std::vector<std::unique_ptr<WsClient>> clients;
    for (int i = 0; i < clientCount; ++i) {
        clients.push_back(std::make_unique<WsClient>());
        clients.back()->Connect("127.0.0.1", server.Port());
    }

    const std::vector<std::uint8_t> frame(frameBytes, 0x5A);
    std::vector<WsEvent> events;
    int open = 0;
    const auto connectStart = Clock::now();
    while (open < clientCount) {
        if (Clock::now() - connectStart > std::chrono::seconds(30)) {
            std::fprintf(stderr, "only %d of %d clients connected\n", open, clientCount);
            running = false;
            serverLoop.join();
            return 1;
        }
        for (auto& client : clients) {
            client->Drain(events);
            for (auto& e : events) {
                if (e.kind == WsEventKind::Opened) {
                    ++open;
                    for (int w = 0; w < window; ++w) client->Send(frame);
                }
            }
        }
        std::this_thread::yield();
    }
    const double connectSeconds = std::chrono::duration<double>(Clock::now() - connectStart).count();

    // Every echo that comes back sends the next frame, so each client keeps its window full.
    std::uint64_t echoes = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        bool any = false;
        for (auto& client : clients) {
            client->Drain(events);
            for (auto& e : events) {
                if (e.kind != WsEventKind::Message) continue;
                ++echoes;
                any = true;
                client->Send(frame);
            }
        }
        if (!any) std::this_thread::yield();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    running = false;
    serverLoop.join();
    clients.clear();
    server.Stop();

    std::printf("ws_echo: %d clients, window %d, %zu-byte frames\n", clientCount, window, frameBytes);
    std::printf("  connected in %.3f s\n", connectSeconds);
    std::printf("  %.0f echoes/s, %.0f frames/s through the sockets (both directions)\n", echoes / elapsed,
                2 * echoes / elapsed);
    return 0;
}
