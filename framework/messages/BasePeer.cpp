/*
 * Sends messages, pairs requests with their answers and routes incoming data. A request with a
 * callback waits in pending_ until either its answer or its expiry removes it, and whichever comes
 * first runs the callback. The peer listens to the timer just while requests are pending, and a
 * shared peer is kept alive by that subscription. Incoming messages without a request id go to
 * HandleMessage. Callbacks run outside requestsMutex_, so they may send further requests.
 */
#include "framework/messages/BasePeer.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include "framework/logging/LogGuarded.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/IncommingMessage.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {
namespace {

// A function-local static is built at first use, in a thread-safe way, so it is ready even for a
// peer made during static initialisation.
std::mutex& IdMutex() {
    static std::mutex mutex;
    return mutex;
}
std::int32_t nextPeerId = 0;  // guarded by IdMutex()

std::string HandlerErrorLine(std::int16_t opCode, const std::exception& error, bool malformed) {
    return std::string(malformed ? "Failed reading a message with op code "
                                 : "Failed handling a message with op code ") +
           std::to_string(opCode) + ": " + error.what();
}

}  // namespace

BasePeer::~BasePeer() {
    // A shared peer cannot die while its tick handler exists (the handler owns it); only
    // the handler of a peer that is not shared-owned refers to it without owning it.
    if (tickToken_ && !tickOwnsPeer_) STimer::Instance().OnTick.Unsubscribe(*tickToken_);
}

// The id is assigned on first request, not at construction; a negative id_ means none yet. Later
// calls return from the atomic load without taking the lock.
std::int32_t BasePeer::Id() const {
    std::int32_t id = id_.load(std::memory_order_acquire);
    if (id >= 0) return id;
    std::lock_guard lock(IdMutex());
    // Another thread may have assigned the id while this one waited for the lock; without the
    // second look the peer would get two ids.
    id = id_.load(std::memory_order_relaxed);
    if (id < 0) {
        id = nextPeerId++;
        id_.store(id, std::memory_order_release);
    }
    return id;
}

void BasePeer::SendMessage(IMessage& message, DeliveryMethod deliveryMethod) {
    SendFrame(message.ToBytes(), deliveryMethod);
}

std::int32_t BasePeer::SendMessage(IMessage& message, ResponseCallback callback, int timeoutSecs,
                                   DeliveryMethod deliveryMethod) {
    if (!IsConnected()) {
        // The callback runs at once, inside this call, and no request id is used up.
        if (callback) callback(ResponseStatus::NotConnected, nullptr);
        return -1;
    }
    std::int32_t id;
    {
        std::lock_guard lock(requestsMutex_);
        id = nextRequestId_;
        // After 2147483647 the ids go on from 1, which avoids signed overflow and keeps them apart
        // from the -1 returned for an unsent request.
        nextRequestId_ = nextRequestId_ == std::numeric_limits<std::int32_t>::max() ? 1 : nextRequestId_ + 1;
        if (callback) {
            // The extra tick makes up for the current one being partly over: at tick 100 with a
            // timeout of 5 the expiry is 106, and OnTick ends the request at the first tick of 106
            // or later.
            pending_[id] = PendingRequest{std::move(callback), STimer::CurrentTick() + timeoutSecs + 1};
        }
    }
    message.SetAckRequestId(id);
    UpdateTickSubscription();
    // Sent last, so that an answer arriving during the send already finds its callback.
    SendMessage(message, deliveryMethod);
    return id;
}

void BasePeer::SetProperty(std::int32_t id, std::any value) { properties_[id] = std::move(value); }

std::any BasePeer::GetProperty(std::int32_t id) const {
    auto it = properties_.find(id);
    return it != properties_.end() ? it->second : std::any{};
}

std::any BasePeer::GetProperty(std::int32_t id, std::any defaultValue) const {
    auto it = properties_.find(id);
    // A property stored as an empty value counts as missing here.
    return it != properties_.end() && it->second.has_value() ? it->second : defaultValue;
}

void BasePeer::StoreExtension(std::type_index type, std::shared_ptr<void> extension) {
    extensions_[type] = std::move(extension);
}

std::shared_ptr<void> BasePeer::FindExtension(std::type_index type) const {
    auto it = extensions_.find(type);
    return it != extensions_.end() ? it->second : nullptr;
}

void BasePeer::HandleDataReceived(std::span<const std::uint8_t> buffer, std::size_t start) {
    // Keeps this peer alive while its callbacks and handlers run, whatever they drop.
    const std::shared_ptr<BasePeer> self = weak_from_this().lock();
    std::string error;
    auto message = MessageHelper::FromBytes(buffer, start, self, error);
    if (!message) {
        // No message and no error text means the data is dropped without a log line.
        if (!error.empty()) LogMalformed(error);
        return;
    }
    try {
        if (const auto requestId = message->AckRequestId()) {
            // The callback leaves the table before it runs, so a repeated answer, or one that
            // comes after the time-out, finds none and is ignored. Such an answer does not reach
            // HandleMessage either.
            ResponseCallback callback = TakeCallback(*requestId);
            // This may drop the timer's ownership of the peer; self above keeps it valid for the
            // rest of the method.
            UpdateTickSubscription();
            if (callback) callback(message->Status(), message);
        } else {
            HandleMessage(message);
        }
    } catch (const std::exception& failure) {
        // Handlers and callbacks may fail while reading the payload, so a serialization error
        // counts as malformed data and other exceptions as handler failures. Neither kind reaches
        // the caller.
        if (dynamic_cast<const SerializationError*>(&failure) != nullptr) {
            LogMalformed(HandlerErrorLine(message->OpCode(), failure, true));
        } else {
            Logs::Error(HandlerErrorLine(message->OpCode(), failure, false));
        }
    }
}

void BasePeer::LogMalformed(const std::string& line) { Logs::Error(line); }

void BasePeer::NotifyDisconnectEvent() {
    const std::shared_ptr<BasePeer> self = weak_from_this().lock();
    // The handlers get a null pointer when the peer is not owned by a shared_ptr.
    disconnected_.Invoke(self);
}

void BasePeer::NotifyMessageEvent(const std::shared_ptr<IIncommingMessage>& message) {
    if (!messageReceived_.Empty()) messageReceived_.Invoke(message);
}

std::size_t BasePeer::PendingRequestCount() const {
    std::lock_guard lock(requestsMutex_);
    return pending_.size();
}

// Finding and erasing under one lock ensures that an answer and a time-out cannot both obtain the
// same callback.
ResponseCallback BasePeer::TakeCallback(std::int32_t requestId) {
    std::lock_guard lock(requestsMutex_);
    auto it = pending_.find(requestId);
    if (it == pending_.end()) return {};
    ResponseCallback callback = std::move(it->second.callback);
    pending_.erase(it);
    return callback;
}

void BasePeer::OnTick(std::int64_t tick) {
    // Expired callbacks are moved out under the lock and called after it is released, since a
    // callback may send a request, which takes the lock itself.
    std::vector<std::pair<std::int32_t, ResponseCallback>> expired;
    {
        std::lock_guard lock(requestsMutex_);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->second.expiryTick <= tick) {
                expired.emplace_back(it->first, std::move(it->second.callback));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Requests end in the order they were made.
    std::sort(expired.begin(), expired.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [id, callback] : expired) {
        LogGuarded([id] { return "Time-out callback of request " + std::to_string(id) + " failed"; },
                   [&] { callback(ResponseStatus::Timeout, MakeTimeoutAnswer()); });
    }
    // Done after the callbacks, as they may have added requests that still need the timer, and as
    // the last step, since it may release the peer.
    UpdateTickSubscription();
}

void BasePeer::UpdateTickSubscription() {
    bool wanted;
    {
        std::lock_guard lock(requestsMutex_);
        wanted = !pending_.empty();
    }
    // Nothing to do when the subscription already agrees with the table.
    if (wanted == tickToken_.has_value()) return;
    auto& onTick = STimer::Instance().OnTick;
    if (wanted) {
        std::shared_ptr<BasePeer> self = weak_from_this().lock();
        // The destructor reads this flag to decide whether it has to unsubscribe.
        tickOwnsPeer_ = self != nullptr;
        if (self) {
            tickToken_ = onTick.Subscribe([self](std::int64_t tick) { self->OnTick(tick); });
        } else {
            tickToken_ = onTick.Subscribe([this](std::int64_t tick) { OnTick(tick); });
        }
    } else {
        // The token is copied and the member cleared first, because Unsubscribe may destroy this
        // object and the member could not be touched afterwards.
        const auto token = *tickToken_;
        tickToken_.reset();
        onTick.Unsubscribe(token);  // may release this peer's last owner: touch nothing after
    }
}

std::shared_ptr<IIncommingMessage> BasePeer::MakeTimeoutAnswer() {
    static constexpr std::string_view text = "Time out";
    // The payload is the eight characters of the text, without a length or terminator, under op
    // code -1.
    auto answer = std::make_shared<IncommingMessage>(
        std::int16_t{-1}, std::vector<std::uint8_t>(text.begin(), text.end()), weak_from_this().lock());
    answer->SetStatus(ResponseStatus::Timeout);
    return answer;
}

}  // namespace zarvo
