#include "framework/logging/LogManager.hpp"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace zarvo {
namespace {

struct PooledEntry {
    LogLevel level;
    const QzLogger* logger;
    std::string message;
};

// One lock guards the structure (loggers, handler lists, appenders, pool) and the
// handler calls. It is recursive so that a handler may itself log; it costs little
// more than the console's own lock, which serialises the lines anyway.
struct State {
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<const LogHandler>> appenders;
    std::unordered_map<std::string, std::unique_ptr<QzLogger>> loggers;
    std::deque<PooledEntry> pool;
    bool initialized = false;
    std::atomic<LogLevel> globalLevel{LogLevel::All};
    std::atomic<LogLevel> forceLevel{LogLevel::Off};
};

// Never destroyed: worker threads may still log while the process exits.
State& S() {
    static State* state = new State;
    return *state;
}

void PoolEntry(State& s, const QzLogger& logger, LogLevel level, std::string_view message) {
    if (s.pool.size() >= LogManager::InitializationPoolSize) s.pool.pop_front();
    s.pool.push_back({level, &logger, std::string(message)});
}

}  // namespace

QzLogger& LogManager::GetLogger(const std::string& name, bool poolUntilInitialized) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.loggers.find(name);
    if (it == s.loggers.end()) it = s.loggers.emplace(name, CreateLogger(name)).first;
    QzLogger& logger = *it->second;
    if (poolUntilInitialized && !s.initialized) logger.pooling_ = true;
    return logger;
}

std::unique_ptr<QzLogger> LogManager::CreateLogger(std::string name) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto logger = std::make_unique<QzLogger>(std::move(name));
    logger->SetLogLevel(s.globalLevel.load());
    logger->handlers_ = s.appenders;
    return logger;
}

void LogManager::AddAppender(LogHandler appender) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto shared = std::make_shared<const LogHandler>(std::move(appender));
    for (auto& [name, logger] : s.loggers) logger->handlers_.push_back(shared);
    s.appenders.push_back(std::move(shared));
}

void LogManager::Initialize(std::vector<LogHandler> appenders, LogLevel globalLogLevel) {
    State& s = S();
    // Held through the replay, so that the replayed entries come out before any entry
    // that another thread logs meanwhile.
    std::lock_guard lock(s.mutex);
    SetGlobalLogLevel(globalLogLevel);
    for (auto& appender : appenders) AddAppender(std::move(appender));
    s.initialized = true;
    for (auto& [name, logger] : s.loggers) logger->pooling_ = false;
    std::deque<PooledEntry> pooled;
    pooled.swap(s.pool);
    for (const PooledEntry& entry : pooled) entry.logger->Log(entry.level, entry.message);
}

LogLevel LogManager::GlobalLogLevel() { return S().globalLevel.load(std::memory_order_relaxed); }
void LogManager::SetGlobalLogLevel(LogLevel level) { S().globalLevel.store(level, std::memory_order_relaxed); }
LogLevel LogManager::ForceLogLevel() { return S().forceLevel.load(std::memory_order_relaxed); }
void LogManager::SetForceLogLevel(LogLevel level) { S().forceLevel.store(level, std::memory_order_relaxed); }

bool LogManager::IsInitialized() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.initialized;
}

std::vector<LogHandler> LogManager::Appenders() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<LogHandler> out;
    for (const auto& appender : s.appenders) out.push_back(*appender);
    return out;
}

void LogManager::ResetForTests() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.appenders.clear();
    for (auto& [name, logger] : s.loggers) {
        logger->handlers_.clear();
        logger->pooling_ = false;
    }
    s.pool.clear();
    s.initialized = false;
    s.globalLevel = LogLevel::All;
    s.forceLevel = LogLevel::Off;
}

void LogManager::Dispatch(const QzLogger& logger, LogLevel level, std::string_view message) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Logging never fails the caller: a failing handler is skipped. Indexed, because a
    // handler may add handlers (the lock is recursive).
    for (std::size_t i = 0; i < logger.handlers_.size(); ++i) {
        std::shared_ptr<const LogHandler> handler = logger.handlers_[i];
        try {
            (*handler)(logger, level, message);
        } catch (...) {}
    }
    if (logger.pooling_) PoolEntry(s, logger, level, message);
}

void LogManager::AddHandler(QzLogger& logger, LogHandler handler) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    logger.handlers_.push_back(std::make_shared<const LogHandler>(std::move(handler)));
}

}  // namespace zarvo
