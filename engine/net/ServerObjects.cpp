/*
 * Tracks a server's spawned objects, decides which connections observe them, and sends those
 * connections spawn, state and destroy messages. Observers are chosen when an object is spawned,
 * when a connection becomes ready and when a proximity component is due for a rebuild. AddObserver
 * sends the spawn message at once or, when the byte budgets are used up, queues it. Update is
 * meant to run once a frame: it resets the budgets, serves the queues, rebuilds observers and then
 * sends changed state, so a connection newly in view is sent the spawn before the state.
 */
#include "engine/net/ServerObjects.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <set>
#include <span>
#include <string>

#include "engine/base/EngineLog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/net/NetworkProximityChecker.hpp"

namespace engine::net {

ServerObjects::ServerObjects(NetworkServer& server) : server_(server) {
    readyToken_ = server_.Ready.Subscribe([this](NetworkConnection& connection) {
        for (const auto& [id, spawned] : objects_) {
            NetworkIdentity* identity = spawned.identity;
            NetworkProximityChecker* checker = identity->GetComponent<NetworkProximityChecker>();
            // A proximity component decides alone when there is one, and the rule is not asked.
            // Without a component the rule decides, and without a rule the connection observes the
            // object.
            if (checker ? checker->OnCheckObserver(*this, connection) : (!rule_ || rule_(*identity, connection)))
                AddObserver(*identity, connection);
        }
    });
    goneToken_ = server_.Disconnected.Subscribe([this](NetworkConnection& connection) {
        const std::uint32_t gone = connection.Id();
        // The connection is gone, so it is taken out of the observers directly, with no destroy
        // message. The waiting pairs, their queue and their count go together, because the rest of
        // the code relies on their agreeing.
        for (const auto& [id, spawned] : objects_) spawned.identity->observers_.erase(gone);
        players_.erase(gone);
        std::erase_if(waiting_, [gone](const auto& entry) { return entry.second == gone; });
        queues_.erase(gone);
        waitingBy_.erase(gone);
        spentBy_.erase(gone);
    });
}

ServerObjects::~ServerObjects() {
    // Both callbacks capture this object, so they must not stay subscribed after it is destroyed.
    server_.Ready.Unsubscribe(readyToken_);
    server_.Disconnected.Unsubscribe(goneToken_);
}

namespace {

// The first state message; `part` hears of each component's part as it is written.
template <class OnPart>
std::vector<std::uint8_t> WriteSpawn(NetworkIdentity& identity, std::uint32_t connection, OnPart&& onPart) {
    engine::NetworkWriter writer;
    writer.WritePackedUInt32(identity.NetId());
    writer.WriteText(identity.assetId);
    writer.WriteBool(identity.OwnerConnection() == connection);
    const Vector3 position = identity.Owner().Position();
    writer.WriteFloat(position.x);
    writer.WriteFloat(position.y);
    writer.WriteFloat(position.z);
    for (NetworkBehaviour* behaviour : identity.Behaviours()) {
        // Each part is written to a buffer of its own first, because its byte count has to stand
        // in front of it.
        engine::NetworkWriter part;
        behaviour->OnSerializeFirstState(part, connection);
        // The count has 16 bits: without this check a part of 65536 bytes would be announced as 0.
        if (part.Bytes().size() > 0xFFFF)
            throw engine::NetEncodingError("first state of " + behaviour->TypeName() + " above 65535 bytes");
        writer.WriteUInt16(static_cast<std::uint16_t>(part.Bytes().size()));
        for (std::uint8_t byte : part.Bytes()) writer.WriteByte(byte);
        onPart(*behaviour, part.Bytes().size());
    }
    return writer.TakeBytes();
}

}  // namespace

std::vector<std::uint8_t> ServerObjects::SpawnPayload(NetworkIdentity& identity, std::uint32_t connection) {
    return WriteSpawn(identity, connection, [](const NetworkBehaviour&, std::size_t) {});
}

std::uint32_t ServerObjects::Spawn(NetworkIdentity& identity, std::optional<std::uint32_t> owner) {
    // A nonzero id marks an identity that has already been spawned; the result 0 tells the caller
    // that nothing was done.
    if (identity.netId_ != 0) return 0;
    identity.netId_ = nextId_++;
    // The owner must be set before the observers are built: the spawn message tells each receiver
    // whether it owns the object, and the owner's spawn is never held back.
    identity.owner_ = owner;
    objects_[identity.netId_] = {&identity, {}};
    RebuildObservers(identity, true);
    return identity.netId_;
}

void ServerObjects::RebuildObservers(NetworkIdentity& identity, bool initialize) {
    std::set<std::uint32_t> wanted;
    NetworkProximityChecker* checker = identity.GetComponent<NetworkProximityChecker>();
    if (!checker || !checker->OnRebuildObservers(*this, wanted, initialize)) {
        // Without a proximity component's answer, only the first build chooses observers here.
        // Later rebuilds leave the present ones alone.
        if (!initialize) return;
        for (const auto& [id, connection] : server_.Connections())
            if (connection->IsReady() && (!rule_ || rule_(identity, *connection))) AddObserver(identity, *connection);
        return;
    }
    // Both sets are sorted: who left is their difference, found without copying either.
    leaving_.clear();
    // With observers {1, 2, 5} and wanted {2, 7}, this gives {1, 5}. The ids are collected first
    // because RemoveObserver changes the set being compared.
    std::set_difference(identity.observers_.begin(), identity.observers_.end(), wanted.begin(), wanted.end(),
                        std::back_inserter(leaving_));
    for (std::uint32_t id : leaving_) RemoveObserver(identity, id);
    leaving_.clear();
    // Pairs are sorted by network id, then connection, so this object's waiting connections form
    // one run that starts at {netId, 0}. They are collected before erasing, which would invalidate
    // the iterator.
    for (auto it = waiting_.lower_bound({identity.netId_, 0}); it != waiting_.end() && it->first == identity.netId_;
         ++it)
        if (wanted.count(it->second) == 0) leaving_.push_back(it->second);
    for (std::uint32_t id : leaving_) EraseWaiting(identity.netId_, id);
    // A wanted connection whose spawn is already waiting reaches AddObserver too, which ignores
    // it, so it keeps its place in the queue.
    for (std::uint32_t id : wanted)
        if (!identity.observers_.contains(id))
            if (NetworkConnection* connection = server_.Find(id)) AddObserver(identity, *connection);
}

void ServerObjects::SetPlayerObject(std::uint32_t connection, NetworkIdentity* identity) {
    if (identity) {
        players_[connection] = identity;
    } else {
        players_.erase(connection);
    }
}

NetworkIdentity* ServerObjects::PlayerObject(std::uint32_t connection) const {
    const auto it = players_.find(connection);
    return it == players_.end() ? nullptr : it->second;
}

void ServerObjects::Unspawn(NetworkIdentity& identity) {
    // An identity that is not in the table is ignored, so a second call sends nothing.
    if (objects_.erase(identity.netId_) == 0) return;
    // Connections still waiting were never sent the spawn, so they are dropped without a destroy
    // message. Only actual observers get one below.
    ForgetWaiting(identity.netId_);
    std::erase_if(players_, [&](const auto& entry) { return entry.second == &identity; });
    engine::NetworkWriter writer;
    writer.WritePackedUInt32(identity.netId_);
    for (std::uint32_t observer : identity.observers_)
        if (NetworkConnection* connection = server_.Find(observer))
            connection->Send(ObjectMessage::Destroy, writer.Bytes());
    identity.observers_.clear();
}

NetworkIdentity* ServerObjects::Find(std::uint32_t netId) const {
    const auto it = objects_.find(netId);
    return it == objects_.end() ? nullptr : it->second.identity;
}

void ServerObjects::AddObserver(NetworkIdentity& identity, NetworkConnection& connection) {
    const std::uint32_t id = connection.Id();
    // Calling this again for the same pair does nothing, whether the spawn has been sent or is
    // still waiting. That lets the ready callback and the rebuilds overlap without sending a spawn
    // twice.
    if (identity.netId_ == 0 || !connection.IsReady() || identity.observers_.count(id) != 0 ||
        waiting_.count({identity.netId_, id}) != 0)
        return;
    if (HoldsBack(identity, id)) {
        // A waiting spawn is recorded three times: the pair says that it is still wanted, the
        // queue gives its turn, and the count answers WaitingSpawns without a search. The
        // connection does not become an observer until the spawn is sent, so it gets no state
        // before then.
        waiting_.emplace(identity.netId_, id);
        queues_[id].push_back(identity.netId_);
        ++waitingBy_[id];
        return;
    }
    SendSpawn(identity, connection);
}

bool ServerObjects::HoldsBack(const NetworkIdentity& identity, std::uint32_t connection) const {
    // Only objects with a proximity component can wait, and not for their own owner. Other spawns
    // go out whatever the budgets say, though their bytes are still charged.
    if ((identity.owner_ && *identity.owner_ == connection) || !identity.GetComponent<NetworkProximityChecker>())
        return false;
    // Once one spawn waits, later ones line up behind it even if the budget has room again, which
    // keeps them from overtaking it.
    if (WaitingSpawns(connection) > 0) return true;
    const auto spent = spentBy_.find(connection);
    // A budget of 0 means no limit. The test looks at what is already spent, so the last message
    // may overshoot: with a limit of 1000 and 900 spent, a spawn of 300 still goes out.
    if (spawnBytesPerConnection > 0 && spent != spentBy_.end() && spent->second >= spawnBytesPerConnection)
        return true;
    return spawnBytesPerFrame > 0 && spent_ >= spawnBytesPerFrame;
}

void ServerObjects::SendSpawn(NetworkIdentity& identity, NetworkConnection& connection) {
    // From here on the connection gets the object's state and destroy messages. It stays an
    // observer even if the send below fails, which is only logged.
    identity.observers_.insert(connection.Id());
    const std::vector<std::uint8_t> payload =
        WriteSpawn(identity, connection.Id(), [this](const NetworkBehaviour& behaviour, std::size_t bytes) {
            traffic_[behaviour.TypeName()].firstStateBytes += bytes;
        });
    spentBy_[connection.Id()] += payload.size();
    spent_ += payload.size();
    if (!connection.Send(ObjectMessage::Spawn, payload))
        EngineLog::Error("Spawn message of " + identity.assetId + " could not be sent to connection " +
                         std::to_string(connection.Id()));
}

std::size_t ServerObjects::WaitingSpawns(std::uint32_t connection) const {
    const auto it = waitingBy_.find(connection);
    return it == waitingBy_.end() ? 0 : it->second;
}

void ServerObjects::EraseWaiting(std::uint32_t netId, std::uint32_t connection) {
    // The count drops only when a pair was really removed, so it cannot fall below zero. The queue
    // keeps its entry; SendWaitingSpawns discards it when it reaches the front.
    if (waiting_.erase({netId, connection}) == 0) return;
    if (--waitingBy_[connection] == 0) waitingBy_.erase(connection);
}

void ServerObjects::ForgetWaiting(std::uint32_t netId) {
    std::vector<std::uint32_t> connections;
    // Collected first, since EraseWaiting removes the very pairs this loop walks over.
    for (auto it = waiting_.lower_bound({netId, 0}); it != waiting_.end() && it->first == netId; ++it)
        connections.push_back(it->second);
    for (std::uint32_t connection : connections) EraseWaiting(netId, connection);
}

void ServerObjects::SendWaitingSpawns() {
    if (queues_.empty()) return;
    std::vector<std::uint32_t> order;
    // Service starts at firstServed_ and wraps around: with queues for 3, 7 and 9 and firstServed_
    // at 7, the order is 7, 9, 3. The ids are copied because finished queues are erased during the
    // loop. If firstServed_ has no queue any more, the next higher id begins.
    for (auto it = queues_.lower_bound(firstServed_); it != queues_.end(); ++it) order.push_back(it->first);
    for (auto it = queues_.begin(); it != queues_.end() && it->first < firstServed_; ++it) order.push_back(it->first);
    const auto allSpent = [this] { return spawnBytesPerFrame > 0 && spent_ >= spawnBytesPerFrame; };
    for (std::uint32_t id : order) {
        std::deque<std::uint32_t>& queue = queues_[id];
        NetworkConnection* connection = server_.Find(id);
        while (!queue.empty()) {
            const std::uint32_t netId = queue.front();
            if (waiting_.count({netId, id}) == 0) {  // left the view or unspawned meanwhile
                queue.pop_front();
                continue;
            }
            // Tested after the stale entries are skipped, so these cost no budget. When only this
            // connection's share is used up, the loop below goes on to the next connection.
            if (allSpent() || (spawnBytesPerConnection > 0 && spentBy_[id] >= spawnBytesPerConnection)) break;
            queue.pop_front();
            // The pair is cleared before sending, and SendSpawn is called directly: AddObserver
            // would hold the spawn back again while others of this connection wait.
            EraseWaiting(netId, id);
            NetworkIdentity* identity = Find(netId);
            if (identity && connection && connection->IsReady()) SendSpawn(*identity, *connection);
        }
        if (queue.empty()) queues_.erase(id);
        if (allSpent()) {
            firstServed_ = id;  // not served in full: first in the next frame
            return;
        }
    }
}

void ServerObjects::RemoveObserver(NetworkIdentity& identity, std::uint32_t connection) {
    // A connection that is not an observer may still be waiting. It was never sent the object, so
    // forgetting the pair is enough and no destroy message goes out.
    if (identity.observers_.erase(connection) == 0) {
        EraseWaiting(identity.netId_, connection);
        return;
    }
    engine::NetworkWriter writer;
    writer.WritePackedUInt32(identity.netId_);
    if (NetworkConnection* c = server_.Find(connection)) c->Send(ObjectMessage::Destroy, writer.Bytes());
}

ServerObjects::Parts& ServerObjects::PartsOf(std::uint32_t netId, Spawned& spawned, double now) {
    NetworkIdentity& identity = *spawned.identity;
    Parts& parts = spawned.parts;
    const std::size_t count = identity.Owner().ComponentCount();
    // The cached lists are rebuilt only when the number of components changes, which spares the
    // lookups in each frame.
    if (parts.components != count) {
        parts.components = count;
        NetworkProximityChecker* added = identity.GetComponent<NetworkProximityChecker>();
        // A new proximity component's rebuilds are spread over its interval by network id, so
        // that the objects spawned together do not all rebuild in the same frame.
        if (added && added != parts.checker) {
            // Keeping the fraction of this product scatters neighbouring ids over 0 to 1. With an
            // interval of 1 second, id 1 has a phase of about 0.62 and is marked as rebuilt 0.71
            // seconds ago; id 2 has about 0.24 and is marked 0.43 seconds ago.
            const double phase = std::fmod(netId * 0.6180339887, 1.0);
            added->MarkRebuilt(now - added->visUpdateInterval * (0.25 + 0.75 * phase));
        }
        parts.checker = added;
        parts.behaviours = identity.Behaviours();
        parts.tallies.clear();
        // Pointers into the traffic table save a lookup by type name for each message, so its
        // entries must stay where they are while they are cached. The list runs parallel to the
        // behaviours.
        for (NetworkBehaviour* behaviour : parts.behaviours) parts.tallies.push_back(&traffic_[behaviour->TypeName()]);
    }
    return parts;
}

void ServerObjects::Update(double now) {
    // A new frame: the waiting spawns go first, within its budgets.
    spentBy_.clear();
    spent_ = 0;
    SendWaitingSpawns();
    // Rebuilds run for the whole table before any state is written, so the second loop works with
    // this frame's observers.
    for (auto& [netId, spawned] : objects_) {
        const Parts& parts = PartsOf(netId, spawned, now);
        if (parts.checker && parts.checker->IsRebuildDue(now)) {
            parts.checker->MarkRebuilt(now);
            RebuildObservers(*spawned.identity, false);
        }
    }
    for (auto& [netId, spawned] : objects_) {
        NetworkIdentity* identity = spawned.identity;
        if (identity->observers_.empty()) continue;
        const Parts& parts = PartsOf(netId, spawned, now);
        const std::vector<NetworkBehaviour*>& behaviours = parts.behaviours;
        // The dirty channels, ascending; almost always one.
        std::uint32_t channels = 0;
        // The range test keeps the shift within the 32 bits of the mask. Due components on
        // channels 0 and 2 give binary 101, and the loop below then makes one pass for each.
        for (NetworkBehaviour* b : behaviours)
            if (b->IsDue(now) && b->syncChannel < 32) channels |= 1u << b->syncChannel;
        for (std::uint8_t channel = 0; channels != 0; ++channel, channels >>= 1) {
            if ((channels & 1u) == 0) continue;
            // One message, written once, goes to every observer; the owner of an owned object
            // gets its own copy when a component keeps some fields to the owner.
            state_.Clear();
            state_.WritePackedUInt32(netId);
            sent_.clear();
            const std::optional<std::uint32_t> owner = identity->OwnerConnection();
            const bool ownerObserves = owner && identity->observers_.contains(*owner);
            if (ownerObserves) {
                ownerState_.Clear();
                ownerState_.WritePackedUInt32(netId);
            }
            bool ownerDiffers = false;
            partBytes_.clear();
            for (NetworkBehaviour* b : behaviours) {
                const std::size_t start = state_.Bytes().size();
                // Every component is asked to write, whatever its channel, but only one that
                // reported a change, is due and belongs to this channel counts as sent.
                const bool reported = b->OnSerialize(state_, false);
                partBytes_.push_back(state_.Bytes().size() - start);
                if (reported && b->IsDue(now) && b->syncChannel == channel) sent_.push_back(b);
                if (!ownerObserves) continue;
                if (b->OnSerializeOwnerUpdate(ownerState_)) {
                    ownerDiffers = true;
                } else {
                    // The component wrote nothing special for the owner, so its shared part is
                    // copied. It runs from start to the end of the buffer, because it was the last
                    // one written.
                    ownerState_.WriteBytes(std::span(state_.Bytes()).subspan(start));
                }
            }
            if (sent_.empty()) continue;
            std::uint64_t receivers = 0;
            for (std::uint32_t observer : identity->observers_) {
                NetworkConnection* connection = server_.Find(observer);
                if (!connection || !connection->IsReady()) continue;
                // ownerDiffers can be true only when the owner observes the object, so owner holds
                // a value whenever it is read here.
                const bool own = ownerDiffers && observer == *owner;
                receivers += connection->Send(ObjectMessage::State, own ? ownerState_.Bytes() : state_.Bytes(), channel);
            }
            // The tally reads the dirty masks, so it has to come before MarkSent.
            Tally(parts, receivers);
            for (NetworkBehaviour* b : sent_) b->MarkSent(now);
        }
    }
}

void ServerObjects::Tally(const Parts& parts, std::uint64_t receivers) {
    if (receivers == 0) return;
    for (std::size_t i = 0; i < parts.behaviours.size(); ++i) {
        ComponentTraffic& tally = *parts.tallies[i];
        // Bytes count for every component that wrote into the message, even one that is not in
        // sent_. The sizes are those of the shared message, also for an owner that got its own
        // copy.
        tally.updateBytes += partBytes_[i] * receivers;
        if (std::find(sent_.begin(), sent_.end(), parts.behaviours[i]) == sent_.end()) continue;
        tally.updates += receivers;
        // Each step clears the lowest set bit: a mask of binary 1010 counts bit 1, then bit 3, and
        // ends.
        for (std::uint32_t mask = parts.behaviours[i]->DirtyMask(); mask != 0; mask &= mask - 1)
            tally.bitSends[std::countr_zero(mask)] += receivers;
    }
}

}  // namespace engine::net
