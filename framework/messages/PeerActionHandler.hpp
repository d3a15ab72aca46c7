#pragma once
#include <functional>
#include <memory>

namespace zarvo {

class IPeer;

// A callback that receives a peer (connected and disconnected events).
using PeerActionHandler = std::function<void(const std::shared_ptr<IPeer>& peer)>;

}  // namespace zarvo
