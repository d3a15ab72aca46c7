#pragma once
// A map server's multiplayer layer in one test process: the server with its objects, its
// host's own client over the in-process link (recording every spawn, state and destroy
// payload it receives), and remote clients over loopback UDP. Frames run on the manual
// clock; after each frame the server sends what is due at the frame's game time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/net/ServerObjects.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace zarvo::test {

using Bytes = std::vector<std::uint8_t>;

// What one client received, by message type, in order.
struct Received {
    std::vector<Bytes> spawns, states, destroys;

    void Listen(engine::net::NetworkClient& client) {
        auto keep = [](std::vector<Bytes>& into) {
            return [&into](engine::net::NetworkConnection&, std::span<const std::uint8_t> payload) {
                into.emplace_back(payload.begin(), payload.end());
            };
        };
        client.Handlers().Register(engine::net::ObjectMessage::Spawn, keep(spawns));
        client.Handlers().Register(engine::net::ObjectMessage::State, keep(states));
        client.Handlers().Register(engine::net::ObjectMessage::Destroy, keep(destroys));
    }
};

class MapServerTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
        hostReceived.Listen(host);
        ASSERT_TRUE(server.ConnectLocalClient(host));
        Step();
        ASSERT_TRUE(host.SetReady());
        Step();
        ServerSide();
    }
    void TearDown() override {
        engine::net::NetworkSides::Current() = {};
        EngineTest::TearDown();
    }

    void ServerSide() { engine::net::NetworkSides::Current() = {&server, &objects, nullptr, nullptr}; }

    void Step() {
        server.Update();
        host.Update();
        for (auto& remote : remotes) remote->client.Update();
    }
    // One frame of `seconds`, then the server's state schedule at the frame's time.
    void Frame(double seconds = 0.25) {
        Frames(1, seconds);
        objects.Update(engine::Time::GameTime());
        Step();
    }

    // Frames of 0.25 s (under the frame step's cap) for `seconds`.
    void Advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.25) Frame(0.25);
    }

    struct Remote {
        engine::net::NetworkClient client;
        Received received;
        std::uint32_t id = 0;
    };
    // A remote client over loopback UDP, connected and ready.
    Remote& AddRemote() {
        remotes.push_back(std::make_unique<Remote>());
        Remote& remote = *remotes.back();
        remote.received.Listen(remote.client);
        EXPECT_TRUE(remote.client.Connect("127.0.0.1", server.Port()));
        const std::size_t before = server.Connections().size();
        EXPECT_TRUE(Until([&] { return remote.client.IsConnected() && server.Connections().size() > before; }));
        remote.client.SetReady();
        EXPECT_TRUE(Until([&] {
            for (const auto& [id, connection] : server.Connections())
                if (connection->IsReady() && id != 0 && !Known(id)) {
                    remote.id = id;
                    return true;
                }
            return false;
        }));
        return remote;
    }
    // Steps until `done`: a bound of real time that only a broken layer reaches.
    bool Until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            server.Update(1);
            host.Update();
            for (auto& remote : remotes) remote->client.Update(1);
        }
        return true;
    }

    engine::net::NetworkServer server;
    engine::net::NetworkClient host;
    engine::net::ServerObjects objects{server};
    Received hostReceived;
    std::vector<std::unique_ptr<Remote>> remotes;

private:
    bool Known(std::uint32_t id) const {
        for (const auto& remote : remotes)
            if (remote->id == id) return true;
        return false;
    }
};

}  // namespace zarvo::test

namespace zarvo::test {

// A component that the test marks dirty: its update part is its mask, packed.
class Marker : public engine::net::NetworkBehaviour {
public:
    bool OnSerialize(engine::NetworkWriter& writer, bool initial) override {
        if (!initial) writer.WritePackedUInt32(DirtyMask());
        return !initial && DirtyMask() != 0;
    }
    void OnDeserialize(engine::NetworkReader& reader, bool initial) override {
        if (!initial) reader.ReadPackedUInt32();
    }
};

// The first-state parts of a spawn payload, one per networked component.
inline std::vector<Bytes> SpawnParts(const Bytes& spawn) {
    engine::NetworkReader reader(spawn);
    reader.ReadPackedUInt32();
    reader.ReadText();
    reader.ReadBool();
    for (int i = 0; i < 3; ++i) reader.ReadFloat();
    std::vector<Bytes> parts;
    while (reader.Remaining() > 0) {
        const std::uint16_t length = reader.ReadUInt16();
        Bytes part;
        for (std::uint16_t i = 0; i < length; ++i) part.push_back(reader.ReadByte());
        parts.push_back(std::move(part));
    }
    return parts;
}

// The update parts of a state payload after its network id.
inline Bytes StateParts(const Bytes& state) {
    engine::NetworkReader reader(state);
    reader.ReadPackedUInt32();
    return Bytes(state.begin() + static_cast<std::ptrdiff_t>(reader.Position()), state.end());
}

inline Bytes FloatBytes(float value) {
    engine::NetworkWriter writer;
    writer.WriteFloat(value);
    return writer.TakeBytes();
}

}  // namespace zarvo::test
