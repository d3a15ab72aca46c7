#pragma once
// A fresh data folder per test: the game database opens "Database.sqlite" in it at its
// first use. Log lines are captured.
#include "engine/base/LogConsole.hpp"
#include "framework/hub/Kel.hpp"
#include "persistence/Database.hpp"
#include "tests/engine/sql/TempFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace zarvo::test {

class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ZARVO_DATA_DIR", folder_.Path().c_str(), 1);
        Database::ResetForTests();
        Kel::Advanced();  // the hub initialises logging, so log lines reach the console
        engine::LogConsole::SetSink([this](engine::LogSeverity, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }

    void TearDown() override {
        Database::ResetForTests();
        engine::LogConsole::SetSink({});
        ::unsetenv("ZARVO_DATA_DIR");
    }

    std::filesystem::path File() const { return folder_.Path() / "Database.sqlite"; }

    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    int CountLines(std::string_view text) {
        auto lines = Lines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    static std::int64_t Count(std::string_view sql, Database::Params params = {}) {
        return Database::ExecuteScalar(sql, params).AsInt64();
    }

    engine::sql::test::TempFolder folder_;

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zarvo::test
