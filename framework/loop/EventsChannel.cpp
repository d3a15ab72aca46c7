/*
 * Delivers named events to their subscribers synchronously, inside Fire. Each name has a list of
 * shared subscriptions; Fire walks a copy of it, and whatever ends a subscription also clears its
 * active flag, which the copy sees. Channels list themselves while they live, so that a scene
 * unload can reach them. Nothing here locks.
 */
#include "framework/loop/EventsChannel.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "framework/logging/LogGuarded.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace {
// Every live channel, so that a scene unload can reach them all.
std::vector<EventsChannel*>& Channels() {
    static std::vector<EventsChannel*> channels;
    return channels;
}
}  // namespace

void EventsChannel::Promise::Subscribe(std::function<void(Promise&)> callback) {
    if (!callback) return;
    if (finished_) {
        callback(*this);
        return;
    }
    onDone_.push_back(std::move(callback));
}

void EventsChannel::Promise::Finish(std::any result) {
    if (finished_) return;
    // Flag and result are set before the callbacks run, so a callback can read the result, a
    // nested Finish does nothing and a nested Subscribe calls back at once.
    finished_ = true;
    result_ = std::move(result);
    auto callbacks = std::move(onDone_);
    onDone_.clear();
    for (auto& callback : callbacks) callback(*this);
}

EventsChannel::EventsChannel(std::string name, bool catchErrors) : catchErrors_(catchErrors), name_(std::move(name)) {
    Channels().push_back(this);
}

EventsChannel::~EventsChannel() { std::erase(Channels(), this); }

bool EventsChannel::Fire(std::string_view name, const std::any& first, const std::any& second) {
    auto it = handlers_.find(name);
    // Unsubscribe can leave an empty list under a name, which counts as no handler.
    if (it == handlers_.end() || it->second.empty()) return false;
    // A copy, so that handlers may subscribe and unsubscribe while the event runs.
    const List snapshot = it->second;
    // A handler subscribed during the event is not in the copy and first hears the next Fire.
    for (const auto& subscription : snapshot) {
        if (!subscription->active) continue;
        if (!catchErrors_) {
            subscription->handler(first, second);
            continue;
        }
        LogGuarded([&] { return "Handler of event " + std::string(name) + " failed"; },
                   [&] { subscription->handler(first, second); });
    }
    return true;
}

std::shared_ptr<EventsChannel::Promise> EventsChannel::FireWithPromise(std::string_view name, const std::any& second) {
    auto promise = std::make_shared<Promise>(promiseCounter_);
    // Unsigned arithmetic avoids signed overflow: after 2147483647 the id wraps to -2147483648.
    promiseCounter_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(promiseCounter_) + 1u);
    // The std::any holds a std::shared_ptr<Promise>, the exact type a handler must cast to. A
    // handler may finish it before this returns; the caller's later Subscribe then calls back at
    // once.
    Fire(name, promise, second);
    return promise;
}

EventsChannel::Token EventsChannel::Subscribe(std::string_view name, EventHandler handler) {
    return Add(name, std::move(handler), true);
}

EventsChannel::Token EventsChannel::SubscribeManual(std::string_view name, EventHandler handler) {
    return Add(name, std::move(handler), false);
}

EventsChannel::Token EventsChannel::Add(std::string_view name, EventHandler handler, bool endsAtSceneUnload) {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) it = handlers_.emplace(std::string(name), List{}).first;
    // Tokens start at 1 and are shared by all names of the channel.
    const Token token = ++lastToken_;
    it->second.push_back(std::make_shared<Subscription>(Subscription{token, std::move(handler), endsAtSceneUnload}));
    return token;
}

void EventsChannel::Unsubscribe(std::string_view name, Token token) {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return;
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->token == token; });
    if (found == list.end()) return;
    (*found)->active = false;
    list.erase(found);
}

void EventsChannel::Destroy() {
    for (auto& [name, list] : handlers_) {
        // Clearing the flags stops a Fire in progress from calling the handlers still left in its
        // copy.
        for (auto& subscription : list) subscription->active = false;
    }
    handlers_.clear();
}

void EventsChannel::EndSceneSubscriptions() {
    for (auto& [name, list] : handlers_) {
        std::erase_if(list, [](const auto& s) {
            if (!s->endsAtSceneUnload) return false;
            s->active = false;
            return true;
        });
    }
}

void EventsChannel::NotifySceneUnloaded() {
    for (EventsChannel* channel : Channels()) channel->EndSceneSubscriptions();
}

}  // namespace zarvo
