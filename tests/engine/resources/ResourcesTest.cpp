// Content resources: path checks, extension lookup, listing a kind, JSON with errors.
#include <gtest/gtest.h>

#include "engine/resources/ContentConfig.hpp"
#include "engine/resources/JsonResources.hpp"
#include "engine/resources/Resources.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::Resources;

class ResourcesTest : public ::testing::Test {
protected:
    // The content root is static state shared by the whole process, so the old value is saved
    // before the switch and put back in TearDown; otherwise later tests would read from this
    // test's folder.
    void SetUp() override {
        previous = Resources::ContentRoot();
        content.Write("csv/korean_con.csv", "id,korean\nKANGHWA,강화\n");
        content.Write("csv/grade.txt", "name\n");
        content.Write("templates/items/Sword.json", R"({"name": "Sword"})");
        content.Write("templates/items/potions/Red.json", R"({"name": "Red"})");
        // Cut off after the colon, so the file can be found and read but fails in the JSON step.
        content.Write("templates/items/Broken.json", R"({"name": )");
        // The hidden file and the Markdown file below exist for the listing test: the first must
        // not show up at all, the second only when no extension is asked for.
        content.Write("templates/items/.hidden.json", "{}");
        content.Write("templates/items/notes.md", "not a template");
        content.Write("config.json", R"({"firstScene": "Title"})");
        Resources::SetContentRoot(content.Path().string());
    }
    void TearDown() override { Resources::SetContentRoot(previous); }
    TempFolder content;
    std::string previous;
};

// The rule is about the form of the path, not about where it ends up: "csv/./korean_con" and
// "csv//grade" would resolve to files that exist, yet they are refused like the paths that climb
// out.
TEST_F(ResourcesTest, PathsThatCouldLeaveTheContentFolderAreRefused) {
    // This makes "../outside" a real hit for the extension lookup, so the refusal cannot be
    // mistaken for a file that is simply absent.
    content.Write("../outside.txt", "secret");  // beside the content folder
    for (const char* bad : {"", "/etc/passwd", "../outside", "csv/../../outside", "csv/./korean_con", "csv//grade",
                            "csv/", "csv\\korean_con"}) {
        std::string error;
        EXPECT_FALSE(Resources::ReadText(bad, &error)) << bad;
        // Checking the wording separates a refused path from a missing one, which reports "not
        // found" instead.
        EXPECT_NE(error.find("refused"), std::string::npos) << bad << ": " << error;
    }
    // The file lies beside content.Path(), so removing that folder would not take it along.
    std::filesystem::remove(content.Path().parent_path() / "outside.txt");
}

TEST_F(ResourcesTest, TextIsFoundWithOrWithoutItsExtension) {
    EXPECT_EQ(Resources::ReadText("csv/korean_con"), "id,korean\nKANGHWA,강화\n");
    EXPECT_EQ(Resources::ReadText("csv/korean_con.csv"), "id,korean\nKANGHWA,강화\n");
    EXPECT_EQ(Resources::ReadText("csv/grade"), "name\n");
    std::string error;
    // A well-formed path with no file behind it passes the path check and fails later, in the
    // lookup.
    EXPECT_FALSE(Resources::ReadText("csv/Item_Option", &error));
    EXPECT_NE(error.find("not found"), std::string::npos);
    EXPECT_FALSE(Resources::ReadText("csv", &error));  // a folder is not a resource
}

TEST_F(ResourcesTest, ALeadingByteOrderMarkIsNoPartOfTheText) {
    // The escape \xBF ends only because "i" is no hex digit; a header starting with a digit or a
    // letter from a to f would be swallowed by it and would need a split literal.
    content.Write("csv/marked.csv", "\xEF\xBB\xBFid,korean\nA,가\n");
    content.Write("templates/marked.json", "\xEF\xBB\xBF{\"name\": \"x\"}");
    EXPECT_EQ(engine::Resources::ReadText("csv/marked"), "id,korean\nA,가\n");
    auto json = engine::JsonResources::Read("templates/marked");
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["name"], "x");
}

TEST_F(ResourcesTest, ListingAndJson) {
    // The listing goes into subfolders, and its order is by byte: "B" and "S" come before the
    // lower-case "p" of potions.
    EXPECT_EQ(Resources::List("templates/items", ".json"),
              (std::vector<std::string>{"templates/items/Broken.json", "templates/items/Sword.json",
                                        "templates/items/potions/Red.json"}));
    // Without an extension filter the count is Broken, Sword, Red and notes.md; .hidden.json stays
    // out.
    EXPECT_EQ(Resources::List("templates/items").size(), 4u);
    EXPECT_TRUE(Resources::List("templates/nothing").empty());
    // A refused path gives the same empty list as a folder that does not exist, so callers of List
    // cannot tell the two apart.
    EXPECT_TRUE(Resources::List("../").empty());

    auto sword = engine::JsonResources::Read("templates/items/Sword");
    ASSERT_TRUE(sword);
    EXPECT_EQ((*sword)["name"], "Sword");
    std::string error;
    EXPECT_FALSE(engine::JsonResources::Read("templates/items/Broken", &error));
    // The message names the file with the extension that the lookup added, although the caller
    // asked for "templates/items/Broken".
    EXPECT_NE(error.find("templates/items/Broken.json: invalid JSON"), std::string::npos) << error;

    auto config = engine::ContentConfig::Load(&error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->firstScene, "Title");
}

}  // namespace
}  // namespace enginetest
