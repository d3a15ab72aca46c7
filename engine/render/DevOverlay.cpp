/*
 * Keeps a process-wide list of draw callbacks keyed by increasing tokens and calls them in the
 * order they were added.
 */
#include "engine/render/DevOverlay.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {
namespace {
struct Entry {
    int token;
    std::function<void()> draw;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> e;
    return e;
}
int next = 0;
}  // namespace

int DevOverlay::Add(std::function<void()> window) {
    Entries().push_back({++next, std::move(window)});
    return next;
}
void DevOverlay::Remove(int token) {
    auto& e = Entries();
    e.erase(std::remove_if(e.begin(), e.end(), [token](const Entry& x) { return x.token == token; }), e.end());
}
bool DevOverlay::Empty() { return Entries().empty(); }
void DevOverlay::DrawAll() {
    // Iterates over a copy so that a callback may add or remove entries; one removed meanwhile is
    // still called this time.
    const auto copy = Entries();
    for (const auto& e : copy) e.draw();
}
void DevOverlay::Clear() { Entries().clear(); }

}  // namespace engine
