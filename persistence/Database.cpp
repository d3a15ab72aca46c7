// The connection, the schema, the statement operations, transactions and hooks of the
// game database. The queries on accounts, codes, guilds and orders are in
// DatabaseAccounts.cpp.
#include "persistence/Database.hpp"

#include "engine/sql/Connection.hpp"
#include "persistence/DataFolder.hpp"
#include "persistence/DatabaseLog.hpp"

#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>

namespace zarvo {
namespace {

using engine::sql::Statement;
using engine::sql::Status;

constexpr const char* kFileName = "Database.sqlite";
// Prepared statements are kept by their text; the queries of the game are a fixed set
// well below this, so the cache is only cleared when something builds texts at will.
constexpr std::size_t kStatementCacheLimit = 128;

// The template's tables and index, in this order. Columns keep their order: some
// queries read rows by position and the inserts write VALUES without column names.
constexpr const char* kTemplateSchema[] = {
    "CREATE TABLE IF NOT EXISTS characters("
    "name TEXT NOT NULL PRIMARY KEY, account TEXT NOT NULL, class TEXT NOT NULL, x REAL NOT NULL, y REAL NOT NULL, "
    "level INTEGER NOT NULL, health INTEGER NOT NULL, mana INTEGER NOT NULL, strength INTEGER NOT NULL, "
    "intelligence INTEGER NOT NULL, experience INTEGER NOT NULL, skillExperience INTEGER NOT NULL, "
    "gold INTEGER NOT NULL, coins INTEGER NOT NULL, pk INTEGER NOT NULL DEFAULT 0, guild TEXT NOT NULL, "
    "guildRank INTEGER NOT NULL, online TEXT NOT NULL, deleted INTEGER NOT NULL)",

    "CREATE INDEX IF NOT EXISTS character_by_guild ON characters (guild)",

    "CREATE TABLE IF NOT EXISTS character_inventory("
    "character TEXT NOT NULL, slot INTEGER NOT NULL, name TEXT NOT NULL, amount INTEGER NOT NULL, "
    "petHealth INTEGER NOT NULL, petLevel INTEGER NOT NULL, petExperience INTEGER NOT NULL, "
    "kanghwa INTEGER NOT NULL DEFAULT 0, jinhwa INTEGER NOT NULL DEFAULT 0, opt1 INTEGER NOT NULL DEFAULT 0, "
    "opt2 INTEGER NOT NULL DEFAULT 0, opt3 INTEGER NOT NULL DEFAULT 0, opt4 INTEGER NOT NULL DEFAULT 0, "
    "magic_id INTEGER NOT NULL DEFAULT -1, PRIMARY KEY(character, slot))",

    "CREATE TABLE IF NOT EXISTS character_equipment("
    "character TEXT NOT NULL, slot INTEGER NOT NULL, name TEXT NOT NULL, amount INTEGER NOT NULL, "
    "kanghwa INTEGER NOT NULL DEFAULT 0, jinhwa INTEGER NOT NULL DEFAULT 0, opt1 INTEGER NOT NULL DEFAULT 0, "
    "opt2 INTEGER NOT NULL DEFAULT 0, opt3 INTEGER NOT NULL DEFAULT 0, opt4 INTEGER NOT NULL DEFAULT 0, "
    "magic_id INTEGER NOT NULL DEFAULT -1, PRIMARY KEY(character, slot))",

    "CREATE TABLE IF NOT EXISTS character_skills("
    "character TEXT NOT NULL, name TEXT NOT NULL, level INTEGER NOT NULL, castTimeEnd REAL NOT NULL, "
    "cooldownEnd REAL NOT NULL, PRIMARY KEY(character, name))",

    "CREATE TABLE IF NOT EXISTS character_buffs("
    "character TEXT NOT NULL, name TEXT NOT NULL, level INTEGER NOT NULL, buffTimeEnd REAL NOT NULL, "
    "PRIMARY KEY(character, name))",

    "CREATE TABLE IF NOT EXISTS character_quests("
    "character TEXT NOT NULL, name TEXT NOT NULL, killed INTEGER NOT NULL, completed INTEGER NOT NULL, "
    "PRIMARY KEY(character, name))",

    "CREATE TABLE IF NOT EXISTS character_orders("
    "orderid INTEGER PRIMARY KEY, character TEXT NOT NULL, coins INTEGER NOT NULL, processed INTEGER NOT NULL)",

    "CREATE TABLE IF NOT EXISTS guild_info(name TEXT NOT NULL PRIMARY KEY, notice TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS accounts(name TEXT NOT NULL PRIMARY KEY, password TEXT NOT NULL, "
    "banned INTEGER NOT NULL)",
};

// The zone add-on's tables, in this order.
constexpr const char* kAddOnSchema[] = {
    "CREATE TABLE IF NOT EXISTS character_map(character TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS account_info("
    "name TEXT NOT NULL PRIMARY KEY, selected_character TEXT, email TEXT, token TEXT, "
    "is_admin INTEGER NOT NULL, is_guest INTEGER NOT NULL, is_email_confirm INTEGER NOT NULL)",

    "CREATE TABLE IF NOT EXISTS password_reset_codes(email TEXT NOT NULL PRIMARY KEY, code TEXT)",

    "CREATE TABLE IF NOT EXISTS email_confirmation_codes(email TEXT NOT NULL PRIMARY KEY, code TEXT)",
};

// Version 2: the store purchases granted, one row per store transaction (its id the key,
// so a transaction is granted once), written in the transaction that saves the grant.
constexpr const char* kStoreGrantSchema[] = {
    "CREATE TABLE IF NOT EXISTS store_grants("
    "transaction_id TEXT NOT NULL PRIMARY KEY, product TEXT NOT NULL, account TEXT NOT NULL, "
    "character TEXT NOT NULL, purchased INTEGER NOT NULL, granted TEXT NOT NULL)",
};

// The schema version the file keeps in PRAGMA user_version. kMigrations[v] takes a file
// from version v to v + 1: a new file and one written before versions were kept (0) get
// the template's tables, which leave existing tables and rows as they are.
constexpr std::int64_t kSchemaVersion = 2;
constexpr std::span<const char* const> kMigrations[] = {kTemplateSchema, kStoreGrantSchema};
static_assert(std::size(kMigrations) == kSchemaVersion, "one migration per version");

// User names and e-mail addresses are unique without regard to letter case. SQLite's
// lower() folds ASCII letters only, so other scripts stay case-sensitive.
constexpr const char* kAccountNameIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS account_by_lower_name ON accounts (lower(name))";
constexpr const char* kAccountEmailIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS account_info_by_lower_email ON account_info (lower(email))";

using InitializeHook = void (*)();
struct NamedInitializeHook {
    const char* name;
    InitializeHook hook;
};
constexpr NamedInitializeHook kInitializeHooks[] = {
    {"Initialize_Example", &Database::Initialize_Example},
    {"Initialize_MultipleSceneAddOn", &Database::Initialize_MultipleSceneAddOn},
};

struct NamedPlayerHook {
    std::string name;
    Database::PlayerHook hook;
};

// What all threads share: which file, a remembered failure at opening, the hooks.
struct Shared {
    std::mutex mutex;
    std::optional<std::filesystem::path> path;  // guarded by mutex, as everything below
    std::optional<StoreError> openFailure;
    bool announced = false;
    std::vector<NamedPlayerHook> loadHooks{{"CharacterLoad_Example", &Database::CharacterLoad_Example}};
    std::vector<NamedPlayerHook> saveHooks{{"CharacterSave_Example", &Database::CharacterSave_Example}};
    // Grows whenever the file changes (OpenAt, ResetForTests): a thread's connection of
    // an older generation is closed at its next use.
    std::atomic<std::uint64_t> generation{0};
};

// One thread's connection and its prepared statements.
struct Session {
    std::optional<engine::sql::Connection> connection;
    std::map<std::string, Statement, std::less<>> statements;
    std::uint64_t generation = 0;
};

Shared& Common() {
    // Never destroyed: a thread may still close its connection while the process exits.
    static Shared* shared = new Shared;
    return *shared;
}

Session& ThisThread() {
    thread_local Session session;
    return session;
}

StoreError ErrorOf(const Status& status) { return StoreError(status.Kind(), status.Message()); }

[[noreturn]] void Raise(const Status& status) { throw ErrorOf(status); }

void Close(Session& session) {
    session.statements.clear();  // statements first: they share the connection
    session.connection.reset();
}

std::filesystem::path DefaultPath() { return DataFolder::Path() / kFileName; }

[[noreturn]] void FailOpening(Session& session, const std::filesystem::path& path, const StoreError& error) {
    Close(session);
    {
        Shared& shared = Common();
        std::lock_guard lock(shared.mutex);
        shared.openFailure = error;
    }
    DatabaseLog::Error("cannot open database " + path.string() + ": " + error.what());
    throw error;
}

// A unique index that data already stored may contradict: the file stays usable and
// the conflict is logged, rather than every operation failing.
void CreateUniqueIndex(const char* sql, std::string_view what) {
    try {
        Database::ExecuteNonQuery(sql);
    } catch (const StoreError& error) {
        if (error.Kind() != StoreError::ErrorKind::UniqueViolation) throw;
        DatabaseLog::Error(std::string(what) + " differing only in letter case are stored already; " +
                           "they stay unique only as written: " + error.what());
    }
}

// The first column of the one-row query `sql`.
std::int64_t ReadNumber(engine::sql::Connection& db, std::string_view sql) {
    auto statement = db.Prepare(sql);
    if (!statement) Raise(statement.Error());
    auto row = statement->Step();
    if (!row) Raise(row.Error());
    return *row ? statement->GetInt64(0) : 0;
}

std::int64_t StoredVersion(engine::sql::Connection& db) { return ReadNumber(db, "PRAGMA user_version"); }

void RefuseNewer(std::int64_t version) {
    if (version <= kSchemaVersion) return;
    throw StoreError(engine::sql::ErrorKind::Other,
                     "the file has schema version " + std::to_string(version) + ", newer than this program's " +
                         std::to_string(kSchemaVersion) + ": run a newer zarvo, or restore a backup");
}

// Applies the migrations from the stored version in one transaction, so that a failure
// leaves the file as it was. Another process or thread may migrate meanwhile: the
// version is read again under the write lock.
void Migrate(engine::sql::Connection& db) {
    std::int64_t version = StoredVersion(db);
    RefuseNewer(version);
    if (version == kSchemaVersion) return;
    auto transaction = db.Begin(engine::sql::TransactionMode::Immediate);
    if (!transaction) Raise(transaction.Error());
    version = StoredVersion(db);
    RefuseNewer(version);
    if (version == kSchemaVersion) return;
    const std::int64_t from = version;
    const bool created = ReadNumber(db, "SELECT Count(*) FROM sqlite_schema") == 0;
    for (; version < kSchemaVersion; ++version)
        for (const char* sql : kMigrations[version])
            if (Status status = db.Exec(sql); !status) Raise(status);
    if (Status status = db.Exec("PRAGMA user_version = " + std::to_string(kSchemaVersion)); !status) Raise(status);
    if (Status status = transaction->Commit(); !status) Raise(status);
    if (!created)
        DatabaseLog::Info("schema version " + std::to_string(from) + " migrated to " + std::to_string(kSchemaVersion));
}

void Open(Session& session, const std::filesystem::path& path) {
    auto opened = engine::sql::Connection::Open(path);
    if (!opened) FailOpening(session, path, ErrorOf(opened.Error()));
    session.connection = std::move(*opened);
    try {
        Migrate(*session.connection);
        CreateUniqueIndex(kAccountNameIndex, "user names");
        for (const auto& entry : kInitializeHooks) entry.hook();
    } catch (const StoreError& error) {
        FailOpening(session, path, error);
    }
    bool first = false;
    {
        Shared& shared = Common();
        std::lock_guard lock(shared.mutex);
        first = !std::exchange(shared.announced, true);
    }
    if (first) DatabaseLog::Info("connected to database");
}

engine::sql::Connection& ThreadConnection() {
    Session& session = ThisThread();
    Shared& shared = Common();
    if (session.connection && session.generation == shared.generation.load()) return *session.connection;
    Close(session);
    std::filesystem::path path;
    {
        std::lock_guard lock(shared.mutex);
        if (shared.openFailure) throw *shared.openFailure;
        if (!shared.path) shared.path = DefaultPath();
        path = *shared.path;
        session.generation = shared.generation.load();
    }
    Open(session, path);
    return *session.connection;
}

Statement& Prepared(std::string_view sql) {
    engine::sql::Connection& db = ThreadConnection();
    auto& cache = ThisThread().statements;
    if (auto it = cache.find(sql); it != cache.end()) return it->second;
    auto prepared = db.Prepare(sql);
    if (!prepared) Raise(prepared.Error());
    if (cache.size() >= kStatementCacheLimit) cache.clear();
    return cache.emplace(std::string(sql), std::move(*prepared)).first->second;
}

// Leaves a cached statement ready for its next use however the current one ends: no
// read lock held by an unfinished statement, no value of this call left bound.
class Rewind {
public:
    explicit Rewind(Statement& statement) : statement_(statement) {}
    ~Rewind() {
        statement_.Reset();
        statement_.ClearBindings();
    }
    Rewind(const Rewind&) = delete;
    Rewind& operator=(const Rewind&) = delete;

private:
    Statement& statement_;
};

Status BindOne(Statement& statement, const DbParam& param) {
    const auto& value = param.value.Get();
    if (const auto* i = std::get_if<std::int64_t>(&value)) return statement.BindInt64(param.name, *i);
    if (const auto* d = std::get_if<double>(&value)) return statement.BindDouble(param.name, *d);
    if (const auto* s = std::get_if<std::string>(&value)) return statement.BindText(param.name, *s);
    return statement.BindNull(param.name);
}

void Bind(Statement& statement, std::span<const DbParam> params) {
    for (const DbParam& param : params) {
        if (Status status = BindOne(statement, param); !status) Raise(status);
    }
}

DbValue Column(const Statement& statement, int column) {
    switch (statement.Type(column)) {
        case engine::sql::ColumnType::Integer:
            return statement.GetInt64(column);
        case engine::sql::ColumnType::Float:
            return statement.GetDouble(column);
        case engine::sql::ColumnType::Text:
            return statement.GetTextView(column);
        case engine::sql::ColumnType::Blob: {
            auto blob = statement.GetBlob(column);
            return std::string(blob.begin(), blob.end());
        }
        case engine::sql::ColumnType::Null:
            break;
    }
    return {};
}

// The hooks are copied first: one may add hooks or run on another thread meanwhile.
void RunHooks(std::vector<NamedPlayerHook> Shared::*list, Player& player) {
    std::vector<NamedPlayerHook> hooks;
    {
        Shared& shared = Common();
        std::lock_guard lock(shared.mutex);
        hooks = shared.*list;
    }
    for (const auto& entry : hooks) {
        try {
            entry.hook(player);
        } catch (const std::exception& error) {
            DatabaseLog::Error(entry.name + " failed: " + error.what());
            throw;
        }
    }
}

}  // namespace

// --- File and connection ---

std::filesystem::path Database::Path() {
    Shared& shared = Common();
    std::lock_guard lock(shared.mutex);
    return shared.path ? *shared.path : DefaultPath();
}

void Database::OpenAt(const std::filesystem::path& file) {
    {
        Shared& shared = Common();
        std::lock_guard lock(shared.mutex);
        shared.openFailure.reset();
        shared.path = file;
        ++shared.generation;
    }
    ThreadConnection();
}

void Database::ResetForTests() {
    {
        Shared& shared = Common();
        std::lock_guard lock(shared.mutex);
        shared.openFailure.reset();
        shared.path.reset();
        shared.announced = false;
        ++shared.generation;
    }
    CloseThisThread();
}

void Database::CloseThisThread() { Close(ThisThread()); }

// --- Statements ---

std::int64_t Database::ExecuteNonQuery(std::string_view sql, Params params) {
    return ExecuteNonQuery(sql, std::span<const DbParam>(params.begin(), params.size()));
}

std::int64_t Database::ExecuteNonQuery(std::string_view sql, std::span<const DbParam> params) {
    Statement& statement = Prepared(sql);
    Rewind rewind(statement);
    Bind(statement, params);
    if (Status status = statement.Run(); !status) Raise(status);
    return ThreadConnection().Changes();
}

DbValue Database::ExecuteScalar(std::string_view sql, Params params) {
    return ExecuteScalar(sql, std::span<const DbParam>(params.begin(), params.size()));
}

DbValue Database::ExecuteScalar(std::string_view sql, std::span<const DbParam> params) {
    Statement& statement = Prepared(sql);
    Rewind rewind(statement);
    Bind(statement, params);
    auto row = statement.Step();
    if (!row) Raise(row.Error());
    return *row ? Column(statement, 0) : DbValue();
}

Database::Rows Database::ExecuteReader(std::string_view sql, Params params) {
    return ExecuteReader(sql, std::span<const DbParam>(params.begin(), params.size()));
}

Database::Rows Database::ExecuteReader(std::string_view sql, std::span<const DbParam> params) {
    Statement& statement = Prepared(sql);
    Rewind rewind(statement);
    Bind(statement, params);
    Rows rows;
    const int columns = statement.ColumnCount();
    for (;;) {
        auto row = statement.Step();
        if (!row) Raise(row.Error());
        if (!*row) break;
        std::vector<DbValue> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) values.push_back(Column(statement, column));
        rows.emplace_back(std::move(values));
    }
    return rows;
}

// --- Transactions ---

void Database::RunInTransaction(const std::function<void()>& body) {
    engine::sql::Connection& db = ThreadConnection();
    if (db.InTransaction()) {
        body();
        return;
    }
    auto transaction = db.Begin(engine::sql::TransactionMode::Immediate);
    if (!transaction) {
        DatabaseLog::Error("cannot begin a transaction: " + transaction.Error().Message());
        Raise(transaction.Error());
    }
    try {
        body();
    } catch (const std::exception& error) {
        transaction->Rollback();
        DatabaseLog::Error(std::string("transaction rolled back: ") + error.what());
        throw;
    } catch (...) {
        transaction->Rollback();
        DatabaseLog::Error("transaction rolled back");
        throw;
    }
    if (Status status = transaction->Commit(); !status) {
        DatabaseLog::Error("transaction rolled back: " + status.Message());
        Raise(status);
    }
}

bool Database::InTransaction() { return ThreadConnection().InTransaction(); }

// --- Hooks ---

void Database::Initialize_Example() {}

void Database::Initialize_MultipleSceneAddOn() {
    for (const char* sql : kAddOnSchema) ExecuteNonQuery(sql);
    CreateUniqueIndex(kAccountEmailIndex, "e-mail addresses");
}

void Database::CharacterLoad_Example(Player&) {}
void Database::CharacterSave_Example(Player&) {}

void Database::AddCharacterLoadHook(std::string name, PlayerHook hook) {
    Shared& shared = Common();
    std::lock_guard lock(shared.mutex);
    shared.loadHooks.push_back({std::move(name), std::move(hook)});
}

void Database::AddCharacterSaveHook(std::string name, PlayerHook hook) {
    Shared& shared = Common();
    std::lock_guard lock(shared.mutex);
    shared.saveHooks.push_back({std::move(name), std::move(hook)});
}

void Database::RunCharacterLoadHooks(Player& player) { RunHooks(&Shared::loadHooks, player); }
void Database::RunCharacterSaveHooks(Player& player) { RunHooks(&Shared::saveHooks, player); }

}  // namespace zarvo
