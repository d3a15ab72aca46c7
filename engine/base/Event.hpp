#pragma once
// A multicast event: handlers are called in subscription order. Subscribe returns a
// token for Unsubscribe. A handler may subscribe or unsubscribe handlers while the
// event is raised; those changes take effect from the next Invoke.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Subscribe(Handler handler) {
        Token token = ++lastToken_;
        handlers_.push_back({token, std::move(handler)});
        return token;
    }

    void Unsubscribe(Token token) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->token == token) {
                handlers_.erase(it);
                return;
            }
        }
    }

    void Clear() { handlers_.clear(); }
    bool Empty() const { return handlers_.empty(); }
    std::size_t Count() const { return handlers_.size(); }

    // Calls a snapshot of the handlers, so changes made by a handler cannot
    // invalidate the iteration.
    void Invoke(Args... args) const {
        auto snapshot = handlers_;
        for (auto& entry : snapshot) entry.handler(args...);
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token lastToken_ = 0;
};

}  // namespace engine
