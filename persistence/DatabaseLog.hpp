#pragma once
// The one place where the database code writes its log lines, on the logger named
// "Database" ("[Info | Database] connected to database").
#include <string_view>

namespace zarvo {

class DatabaseLog {
public:
    static void Info(std::string_view message);
    static void Warn(std::string_view message);
    static void Error(std::string_view message);

    DatabaseLog() = delete;
};

}  // namespace zarvo
