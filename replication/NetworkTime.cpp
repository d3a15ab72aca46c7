/*
 * Keeps one clock offset for the whole process, shared by all instances: a client replaces it with
 * each received server time, and time() adds it to the local game time.
 */
#include "replication/NetworkTime.hpp"

#include "engine/net/RemoteCalls.hpp"
#include "engine/time/Time.hpp"

namespace zarvo {
namespace {

double offset_ = 0;

}  // namespace

NetworkTime::NetworkTime() {
    syncInterval = 5.0f;
    syncChannel = 0;
}

double NetworkTime::offset() { return offset_; }

double NetworkTime::time() { return engine::Time::GameTime() + offset_; }

void NetworkTime::ResetOffset() { offset_ = 0; }

void NetworkTime::Update() {
    if (engine::net::NetworkSides::Current().IsServer()) SetDirtyBits(ClockBit);
}

bool NetworkTime::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    (void)initialState;
    writer.WriteFloat(static_cast<float>(engine::Time::GameTime()));
    return true;
}

void NetworkTime::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    (void)initialState;
    // Read before the host check, so the value is consumed on a host too.
    const float server = reader.ReadFloat();
    if (engine::net::NetworkSides::Current().IsServer()) return;  // a host keeps its own clock
    // A received 120.0 at local time 20.5 gives 99.5, so time() reads 120.0 at that moment.
    offset_ = static_cast<double>(server) - engine::Time::GameTime();
}

}  // namespace zarvo
