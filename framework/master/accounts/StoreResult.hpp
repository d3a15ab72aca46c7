#pragma once
// What a store operation hands its callback: the value it read (T), or the StoreError
// that stopped it. StoreResult<> is the result of a write, which has no value.
#include "framework/master/accounts/StoreError.hpp"

#include <optional>
#include <utility>

namespace zarvo {

template <class T = void>
class StoreResult {
public:
    StoreResult(T value) : value_(std::move(value)) {}
    StoreResult(StoreError error) : error_(std::move(error)) {}

    bool IsOk() const { return !error_; }
    explicit operator bool() const { return IsOk(); }
    // The error; only when not IsOk().
    const StoreError& Error() const { return *error_; }
    // The value; raises the error when there is none, so that a caller that cannot go
    // on without the value fails as it would have on a raised error.
    T& Value() {
        if (error_) throw *error_;
        return value_;
    }

private:
    T value_{};
    std::optional<StoreError> error_;
};

template <>
class StoreResult<void> {
public:
    StoreResult() = default;
    StoreResult(StoreError error) : error_(std::move(error)) {}

    bool IsOk() const { return !error_; }
    explicit operator bool() const { return IsOk(); }
    const StoreError& Error() const { return *error_; }
    // Raises the error, if any.
    void Value() const {
        if (error_) throw *error_;
    }

private:
    std::optional<StoreError> error_;
};

}  // namespace zarvo
