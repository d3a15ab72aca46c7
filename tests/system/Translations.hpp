#pragma once
// The Korean texts the master answers, read from the content's translation table with
// the world's CSV reader, so that the tests follow the table rather than copies of it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "world/CSVReader.hpp"

namespace systemtest {

// The "korean" cell of the row whose "id" is `key`; a test failure when there is none.
inline std::string Korean(const std::string& key) {
    static const zarvo::CSVReader::Table table = [] {
        std::ifstream in(ZARVO_SOURCE_DIR "/content/csv/korean_con.csv", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return zarvo::CSVReader::Parse(text);
    }();
    for (const auto& row : table) {
        const auto id = row.find("id");
        const auto korean = row.find("korean");
        if (id != row.end() && id->second == key && korean != row.end()) return korean->second;
    }
    ADD_FAILURE() << "no translation row for " << key;
    return "<no translation of " + key + ">";
}

}  // namespace systemtest
