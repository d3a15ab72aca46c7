#pragma once
// A transaction that rolls back unless committed: when the object goes away without a
// successful Commit (a statement failed, an early return), the work is undone and the
// connection is free for the next transaction. A failed COMMIT rolls back as well.
//
// Immediate transactions take the write lock at BEGIN, waiting up to the busy time-out:
// use them for every transaction that writes, since a deferred one that reads first
// fails when another process writes in between. Deferred ones suit read-only work.
#include "engine/sql/Status.hpp"

#include <memory>

namespace engine::sql {

enum class TransactionMode { Immediate, Deferred };

class Transaction {
public:
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    ~Transaction();

    Status Commit();
    Status Rollback();
    bool IsActive() const { return active_; }

private:
    friend class Connection;
    explicit Transaction(std::shared_ptr<sqlite3> db) : db_(std::move(db)), active_(true) {}

    std::shared_ptr<sqlite3> db_;
    bool active_ = false;
};

}  // namespace engine::sql
