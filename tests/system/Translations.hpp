#pragma once
// The Korean texts the master answers, read from the content's translation table with
// the world's CSV reader, so that the tests follow the table rather than copies of it.
#include <gtest/gtest.h>

#include <string>

#include "world/tables/CSVReader.hpp"

namespace systemtest {

// The "korean" cell of the first row whose "id" is `key`, from the content's table
// "csv/korean_con"; a test failure when there is none.
inline std::string Korean(const std::string& key) {
    static const zarvo::CSVReader::Table table = [] {
        try {
            return zarvo::CSVReader::Read("csv/korean_con");
        } catch (const zarvo::CSVReadError& error) {
            ADD_FAILURE() << error.what();
            return zarvo::CSVReader::Table{};
        }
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
