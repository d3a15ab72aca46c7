#pragma once
// The samples' texts with numbered places: every "{0}", "{1}" ... of the text replaced by
// the argument of that index (an argument's own braces are left alone).
#include <string>
#include <vector>

namespace zarvo {

std::string FormatText(std::string text, const std::vector<std::string>& arguments);

}  // namespace zarvo
