#pragma once
// The network clock: gives clients the server's time. One object of each map scene carries
// it. On the server the component marks its one dirty bit every frame, so the layer sends
// it whenever its send interval (5 s, channel 0) has passed; its state, first state and
// update alike, is one float: the server's engine clock (game time) at the moment of
// writing, and it always reports a change. A client that reads it sets the process's offset
// to the received value minus its own clock; no allowance is made for travel time, so a
// client runs behind by the one-way delay. On the server and on a host the offset stays 0.
//
// The clock is kept in double here; only the wire value is single precision. A float of
// seconds resolves about 8 ms after one day of uptime and 0.125 s after about 12 days, so a
// map server should not run longer than a day (MaxServerUptimeSeconds) between restarts.
// Main loop only.
#include "engine/net/NetworkBehaviour.hpp"

namespace zarvo {

class NetworkTime : public engine::net::NetworkBehaviour {
public:
    static constexpr double MaxServerUptimeSeconds = 24 * 60 * 60;
    static constexpr std::uint32_t ClockBit = 0x1;

    NetworkTime();

    // The server's clock minus the local clock at the last reception; 0 on the server and
    // before the first reception.
    static double offset();
    // The server's time as this process sees it: the local game time plus the offset.
    static double time();
    // Back to no reception (a new connection, tests).
    static void ResetOffset();

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;

protected:
    void Update() override;
};

}  // namespace zarvo
