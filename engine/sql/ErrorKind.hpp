#pragma once
// What kind of failure a database operation met, in terms its callers act on without
// knowing the database library: a taken unique key (a user name or e-mail address in
// use), a lock that another connection held past the busy time-out, a damaged file or
// one that is no database, and everything else.
namespace engine::sql {

enum class ErrorKind { None, UniqueViolation, Busy, Corrupt, Other };

// "unique violation", "busy", "corrupt", "other" ("none" for None), for log lines.
const char* ToString(ErrorKind kind);

}  // namespace engine::sql
