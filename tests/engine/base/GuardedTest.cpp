/*
 * Checks that an exception thrown by guarded work comes back as a result instead of escaping.
 * Guarded answers false and hands one line to a log callable, while Catching and Failure keep what
 * was thrown for the caller to word. Throwing a std exception and a plain int takes both routes,
 * since only the former has a what().
 */
#include "engine/base/Guarded.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Lines {
    std::vector<std::string> lines;
    // The returned lambda holds this, so the Lines object must outlive it and stay where it is.
    auto Sink() {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

TEST(Guarded, LogsOneLineInTheWordingOfTheCallSite) {
    // The wording's first text joins context and what(); the second stands in when there is no
    // what(). With {": ", ""} and a thrown int, nothing follows the context, leaving "Update
    // failed".
    const struct {
        GuardWording wording;
        bool standard;
        const char* expected;
    } cases[] = {
        {kFailedWording, true, "Update failed: boom"},
        {kFailedWording, false, "Update failed: unknown error"},
        {kThrewWording, true, "Update failed threw: boom"},
        {kThrewWording, false, "Update failed threw an unknown exception"},
        {{": ", ""}, false, "Update failed"},
    };
    for (const auto& c : cases) {
        Lines log;
        const bool returned = Guarded(
            log.Sink(), "Update failed",
            [&] {
                if (c.standard) throw std::runtime_error("boom");
                throw 7;
            },
            c.wording);
        EXPECT_FALSE(returned);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.expected});
    }
}

TEST(Guarded, AContextCallableRunsOnlyOnFailure) {
    Lines log;
    int made = 0;
    auto context = [&] {
        ++made;
        return std::string("late context");
    };
    EXPECT_TRUE(Guarded(log.Sink(), context, [] {}));
    EXPECT_EQ(made, 0);
    // The count goes from 0 to 1 only here, so a costly context costs nothing on success.
    EXPECT_FALSE(Guarded(log.Sink(), context, [] { throw std::logic_error("x"); }));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"late context: x"});
}

TEST(Guarded, AThrowingLogDoesNotEscape) {
    EXPECT_FALSE(Guarded([](std::string_view) { throw std::runtime_error("log down"); }, "ctx",
                         [] { throw std::runtime_error("x"); }));
}

TEST(Catching, HandsBackWhatWasThrown) {
    EXPECT_FALSE(Catching([] {}));
    const auto standard = Catching([] { throw std::runtime_error(""); });
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->what, std::string());  // an empty what() is still a failure
    const auto other = Catching([] { throw 1; });
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Text("unknown exception"), "unknown exception");
    EXPECT_EQ(Failure::Of(std::make_exception_ptr(std::out_of_range("range"))).Text(), "range");
}

}  // namespace
}  // namespace engine
