// The translation table and the reading of table resources: lookups, rows that are left
// out, a table read once, a missing resource, and the game's own rows.
#include "world/tables/csLanguageTrans.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/LogCapture.hpp"
#include "world/tables/CSVReader.hpp"

namespace zarvo {
namespace {

class csLanguageTransTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        savedRoot = engine::Resources::ContentRoot();
    }
    void TearDown() override {
        engine::Resources::SetContentRoot(savedRoot);
        engine::Application::Reset();
    }
    // A content root holding only this translation file.
    void UseTable(const std::string& text) {
        content.Write("csv/korean_con.csv", text);
        engine::Resources::SetContentRoot(content.Path().string());
    }
    csLanguageTrans& MakeTable() { return engine::GameObject::Create("GameConfig").AddComponent<csLanguageTrans>(); }

    test::LogCapture logs;
    enginetest::TempFolder content;
    std::string savedRoot;
};

TEST_F(csLanguageTransTest, LooksKeysUpExactlyAndFirstRowWins) {
    UseTable("id,korean\nREGIST_ERROR,첫째\nREGIST_ERROR,둘째\nVILLIGE,마을\n");
    auto& table = MakeTable();
    EXPECT_EQ(table.GetTransLang("REGIST_ERROR"), "첫째");
    EXPECT_EQ(table.GetTransLang("VILLIGE"), "마을");
    EXPECT_EQ(table.GetTransLang("villige"), "");  // case-sensitive
    EXPECT_EQ(table.GetTransLang("NO_SUCH_KEY"), "");
    EXPECT_EQ(table.GetTransLang(""), "");
}

TEST_F(csLanguageTransTest, RowsWithoutIdOrKoreanAreLeftOutWithAWarning) {
    // The second line has no korean cell; the column order of the file does not matter.
    UseTable("korean,id\n없음\n이름,NAME\n");
    auto& table = MakeTable();
    EXPECT_EQ(table.GetTransLang("NAME"), "이름");
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Warn).size(), 1u);

    UseTable("id,text\nNAME,이름\n");  // no korean column at all
    auto& other = engine::GameObject::Create("Other").AddComponent<csLanguageTrans>();
    EXPECT_EQ(other.GetTransLang("NAME"), "");
}

TEST_F(csLanguageTransTest, TheTableIsReadOnceWhenTheComponentStarts) {
    UseTable("id,korean\nKEY,처음\n");
    auto& table = MakeTable();
    EXPECT_FALSE(table.IsLoaded());
    engine::Application::RunFrame();  // Start
    EXPECT_TRUE(table.IsLoaded());
    content.Write("csv/korean_con.csv", "id,korean\nKEY,나중\n");
    EXPECT_EQ(table.GetTransLang("KEY"), "처음");
}

TEST_F(csLanguageTransTest, AMissingResourceIsAnErrorTheCallerSees) {
    engine::Resources::SetContentRoot(content.Path().string());
    auto& table = MakeTable();
    EXPECT_THROW(table.GetTransLang("KEY"), CSVReadError);
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_THROW(CSVReader::Read("csv/nothing_here"), CSVReadError);
    const auto errors = logs.Messages("Logs", LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("csv/nothing_here"), std::string::npos) << errors[1];

    // Once the file is there, the next lookup reads it.
    content.Write("csv/korean_con.csv", "id,korean\nKEY,값\n");
    EXPECT_EQ(table.GetTransLang("KEY"), "값");
}

TEST_F(csLanguageTransTest, TheGameHasKoreanTextsForTheAccountRefusals) {
    auto& table = MakeTable();  // the content folder of the repository
    for (const char* key :
         {"REGIST_ERROR", "ALREADY_LOGIN", "ID_ERROR2", "ID_ERROR3", "EMAIL_ERROR2", "ALREADY_REGISTER"}) {
        const std::string text = table.GetTransLang(key);
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_EQ(text.find('"'), std::string::npos) << key;  // a quoted cell would keep its quotes
        EXPECT_GE(static_cast<unsigned char>(text[0]), 0xE0u) << key << ": " << text;  // Hangul, not a placeholder
    }
}

}  // namespace
}  // namespace zarvo
