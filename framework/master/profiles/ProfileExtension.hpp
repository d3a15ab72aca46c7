#pragma once
// The profile of a logged-in peer, attached to the peer by the profiles module.
#include <memory>
#include <string>

#include "framework/messages/IPeer.hpp"
#include "framework/profiles/ObservableServerProfile.hpp"

namespace zarvo {

struct ProfileExtension {
    std::string Username;
    std::shared_ptr<ObservableServerProfile> Profile;
    std::weak_ptr<IPeer> Peer;
};

}  // namespace zarvo
