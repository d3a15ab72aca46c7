#pragma once
// The hub's helpers.
#include <string>

#include "framework/hub/QzHelper.hpp"

namespace zarvo {

struct KelHelper {
    // The first `length` characters (0 to 36) of a new random GUID's text.
    std::string CreateRandomString(int length) const { return QzHelper::CreateRandomString(length); }
};

}  // namespace zarvo
