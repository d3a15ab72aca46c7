#pragma once
// A bus of named in-process events with up to two arguments of any type, used by the
// screens to ask for a dialog or a loading indicator without knowing who shows it.
// Handlers run in subscription order. Main loop only.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

class EventsChannel {
public:
    // (first argument, second argument); a missing argument is an empty std::any.
    using EventHandler = std::function<void(const std::any& first, const std::any& second)>;
    // Identifies one subscription, for Unsubscribe.
    using Token = std::uint64_t;

    // Handed as the first argument by FireWithPromise; the party doing the work
    // finishes it, and those waiting subscribe to it.
    class Promise {
    public:
        explicit Promise(std::int32_t eventId) : eventId_(eventId) {}
        Promise(const Promise&) = delete;
        Promise& operator=(const Promise&) = delete;

        std::int32_t EventId() const { return eventId_; }
        bool IsFinished() const { return finished_; }
        const std::any& Result() const { return result_; }

        // Calls the callback when the promise finishes, or at once when it has.
        void Subscribe(std::function<void(Promise&)> callback);
        // The first call stores the result and calls the waiting callbacks once;
        // later calls do nothing.
        void Finish(std::any result = {});

    private:
        bool finished_ = false;
        std::any result_;
        std::int32_t eventId_;
        std::vector<std::function<void(Promise&)>> onDone_;
    };

    // With catchErrors, a handler that throws is logged at Error on the default logger
    // and the remaining handlers still run; without it the error reaches the caller of
    // Fire and the remaining handlers do not run.
    EventsChannel(std::string name, bool catchErrors);
    ~EventsChannel();
    EventsChannel(const EventsChannel&) = delete;
    EventsChannel& operator=(const EventsChannel&) = delete;

    // Calls the name's handlers; false when it has none.
    bool Fire(std::string_view name, const std::any& first = {}, const std::any& second = {});
    // Fires with a new promise (EventId 0, 1, 2, ... per channel) as first argument
    // and returns it.
    std::shared_ptr<Promise> FireWithPromise(std::string_view name, const std::any& second = {});

    // As SubscribeManual, and the subscription ends at the next scene unload.
    Token Subscribe(std::string_view name, EventHandler handler);
    // Appends the handler; the same handler subscribed twice is called twice.
    Token SubscribeManual(std::string_view name, EventHandler handler);
    // Ends one subscription; an unknown name or token does nothing. A handler ended
    // while the event is being fired is not called afterwards.
    void Unsubscribe(std::string_view name, Token token);
    // Removes every handler of every name.
    void Destroy();

    const std::string& Name() const { return name_; }

    // Ends every subscription made with Subscribe on every channel; the scene manager
    // calls it whenever a scene is unloaded.
    static void NotifySceneUnloaded();

private:
    struct Subscription {
        Token token;
        EventHandler handler;
        bool endsAtSceneUnload;
        bool active = true;
    };
    using List = std::vector<std::shared_ptr<Subscription>>;

    Token Add(std::string_view name, EventHandler handler, bool endsAtSceneUnload);
    void EndSceneSubscriptions();

    bool catchErrors_;
    std::int32_t promiseCounter_ = 0;
    std::map<std::string, List, std::less<>> handlers_;
    std::string name_;
    Token lastToken_ = 0;
};

}  // namespace zarvo
