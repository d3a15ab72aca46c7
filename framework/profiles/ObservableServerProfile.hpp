#pragma once
// The master's and game servers' profile of one user name: the client peer it pushes to,
// ModifiedInServer after every change, Disposed once when it is disposed.
#include <memory>
#include <string>

#include "framework/messages/IPeer.hpp"
#include "framework/profiles/ObservableProfile.hpp"

namespace zarvo {

class ObservableServerProfile : public ObservableProfile {
public:
    explicit ObservableServerProfile(std::string username, std::shared_ptr<IPeer> clientPeer = nullptr)
        : Username(std::move(username)), ClientPeer(std::move(clientPeer)) {}

    std::string Username;
    // Weak: the peer keeps its profile (as an extension), not the other way round.
    std::weak_ptr<IPeer> ClientPeer;
    engine::Event<ObservableServerProfile&> ModifiedInServer;
    engine::Event<ObservableServerProfile&> Disposed;
    bool ShouldBeSavedToDatabase = true;

    // Raises Disposed, then forgets the ModifiedInServer and Disposed handlers, empties
    // UnsavedProperties and clears the updates.
    void Dispose();

protected:
    void OnPropertyChanged() override { ModifiedInServer.Invoke(*this); }
};

}  // namespace zarvo
