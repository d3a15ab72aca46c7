#pragma once
// The content: data files under one root folder, found by relative resource paths such as
// "csv/korean_con" or "scenes/MainDemo.json". A resource path is relative, uses "/" and
// has no empty, "." or ".." component; any other path is refused, so content lookups
// never leave the content folder.
//
// The root is $ZARVO_CONTENT_DIR when set, else "content" next to the executable, else
// the first "content" folder holding config.json found walking up from the executable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources {
public:
    static const std::string& ContentRoot();
    static void SetContentRoot(std::string root);

    static bool IsSafePath(std::string_view path, std::string* reason = nullptr);
    // The file of a resource: the path as given, else with ".csv", ".txt" or ".json" added.
    static std::optional<std::string> Locate(std::string_view path, std::string* error = nullptr);
    // The text of a resource, without a leading UTF-8 byte order mark.
    static std::optional<std::string> ReadText(std::string_view path, std::string* error = nullptr);
    // The resource paths (with their extension) of every file below `folder`, subfolders
    // included, sorted; only those ending in `extension` when it is given. Hidden files are
    // left out.
    static std::vector<std::string> List(std::string_view folder, std::string_view extension = {});
};

}  // namespace engine
