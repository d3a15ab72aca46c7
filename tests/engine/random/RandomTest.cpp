// The seeded random source: the same seed gives the same draws, and every draw stays in its
// range.
#include <gtest/gtest.h>

#include "engine/random/Random.hpp"

namespace enginetest {
namespace {

using engine::Random;

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        auto x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        differs |= x != c.NextU64();
    }
    EXPECT_TRUE(differs);
    a.Seed(7);
    b.Seed(7);
    EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(RandomTest, DrawsStayInTheirRanges) {
    Random r(1);
    int seen[5] = {};
    for (int i = 0; i < 20000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        int k = r.Range(-2, 3);  // -2 .. 2
        ASSERT_GE(k, -2);
        ASSERT_LT(k, 3);
        ++seen[k + 2];
        ASSERT_LE(r.InsideUnitCircle().SqrMagnitude(), 1.0f);
        ASSERT_LE(r.InsideUnitSphere().SqrMagnitude(), 1.0f);
    }
    for (int count : seen) EXPECT_GT(count, 3000);  // each of the five about 4000 times
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 1), 5);
    // The widest range does not overflow.
    int wide = r.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace enginetest
