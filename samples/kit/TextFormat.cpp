/*
 * Fills numbered places by plain search and replace, one index after another.
 */
#include "samples/kit/TextFormat.hpp"

namespace zarvo {

std::string FormatText(std::string text, const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        // Searching resumes behind the inserted text, so an argument holding its own mark cannot
        // loop.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + arguments[i].size()))
            text.replace(at, mark.size(), arguments[i]);
    }
    return text;
}

}  // namespace zarvo
