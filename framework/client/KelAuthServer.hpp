#pragma once
// The game server's account query: asks the master for the account behind one of its
// peers (after the master confirmed that peer's room token). Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/client/KelBaseClient.hpp"
#include "framework/packets/PeerAccountInfoPacket.hpp"

namespace zarvo {

class KelAuthServer : public KelBaseClient {
public:
    // The account on success, else null and the error text.
    using PeerAccountInfoCallback = std::function<void(const std::shared_ptr<const PeerAccountInfoPacket>& info,
                                                       const std::optional<std::string>& error)>;

    explicit KelAuthServer(std::shared_ptr<IClientSocket> connection);

    void GetPeerAccountInfo(std::int32_t peerId, PeerAccountInfoCallback callback);
    void GetPeerAccountInfo(std::int32_t peerId, PeerAccountInfoCallback callback,
                            const std::shared_ptr<IClientSocket>& connection);
};

}  // namespace zarvo
