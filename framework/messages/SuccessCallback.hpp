#pragma once
// The outcome of a request that answers only success or failure: on failure the
// error text, on success none.
#include <functional>
#include <optional>
#include <string>

namespace zarvo {

using SuccessCallback = std::function<void(bool successful, const std::optional<std::string>& error)>;

}  // namespace zarvo
