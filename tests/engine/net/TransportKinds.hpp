#pragma once
// Both transports as the parameter of a test suite, named in the test's name.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/Transport.hpp"

namespace engine::net {

inline auto AllTransportKinds() { return ::testing::Values(TransportKind::Datagram, TransportKind::WebSocket); }

inline std::string TransportKindName(const ::testing::TestParamInfo<TransportKind>& info) {
    return info.param == TransportKind::WebSocket ? "WebSocket" : "Datagram";
}

}  // namespace engine::net
