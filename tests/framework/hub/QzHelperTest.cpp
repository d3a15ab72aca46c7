/*
 * Checks the text helpers of QzHelper and the scene reference SceneField through their public
 * calls alone. The GUID tests look at the form of the text and at its uniqueness, and the random
 * strings are then judged as cut from such a GUID. The colour tests go from colour to hex and
 * back, so that the two directions are held to the same byte values.
 */
#include "framework/hub/QzHelper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "framework/hub/SceneField.hpp"

namespace zarvo {
namespace {

TEST(QzHelperTest, GuidTextsAreRandomVersionFourInTheUsualForm) {
    // The fixed 4 is the version digit and [89ab] holds the variant bits of a random GUID;
    // regex_match must cover the whole text, so braces or upper case fail.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string guid = QzHelper::NewGuidText();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(QzHelperTest, CreateRandomStringTakesThePrefixOfAGuid) {
    EXPECT_EQ(QzHelper::CreateRandomString(0), "");
    const std::string eight = QzHelper::CreateRandomString(8);
    EXPECT_TRUE(std::regex_match(eight, std::regex("[0-9a-f]{8}"))) << eight;
    EXPECT_EQ(QzHelper::CreateRandomString(36).size(), 36u);
    try {
        QzHelper::CreateRandomString(-1);
        FAIL() << "a negative length was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "length cannot be less than zero.");
    }
    // A GUID text has 36 characters, so 37 is the first length that it cannot supply.
    EXPECT_THROW(QzHelper::CreateRandomString(37), std::out_of_range);
}

TEST(QzHelperTest, ColorToHex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels are clamped to 0..1 and rounded to the nearest byte: 0.5 * 255 = 127.5 gives 80,
    // 0.998 * 255 = 254.49 gives FE, and NaN counts as 0.
    const struct {
        engine::Color color;
        const char* hex;
    } cases[] = {
        {{1, 0, 0, 1}, "FF0000FF"},
        {{0, 0, 0, 0}, "00000000"},
        {{0.5f, 0.2f, 1.0f / 255, 0.998f}, "803301FE"},
        {{2.0f, -1.0f, nan, 1.0f}, "FF0000FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(QzHelper::ColorToHex(c.color), c.hex);
}

TEST(QzHelperTest, HexToColorReadsRedGreenBlueWithFullAlpha) {
    EXPECT_EQ(QzHelper::HexToColor("FF8000"), (engine::Color{1.0f, 128.0f / 255, 0.0f, 1.0f}));
    EXPECT_EQ(QzHelper::HexToColor("00ff0000"), (engine::Color{0.0f, 1.0f, 0.0f, 1.0f}));  // alpha ignored
    EXPECT_EQ(QzHelper::ColorToHex(QzHelper::HexToColor("12ABEF")), "12ABEFFF");
    EXPECT_THROW(QzHelper::HexToColor("FF80"), std::invalid_argument);
    EXPECT_THROW(QzHelper::HexToColor("GG0000"), std::invalid_argument);
}

TEST(SceneFieldTest, IsSetOnlyWithAName) {
    EXPECT_FALSE(SceneField().IsSet());
    EXPECT_FALSE(SceneField("").IsSet());
    const SceneField field("Village");
    EXPECT_TRUE(field.IsSet());
    // Binding without a cast needs the implicit conversion to a string.
    const std::string& name = field;
    EXPECT_EQ(name, "Village");
    EXPECT_EQ(field.SceneName(), "Village");
}

}  // namespace
}  // namespace zarvo
