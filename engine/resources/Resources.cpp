/*
 * Maps relative resource paths to files under one content root and reads or lists them. The root
 * is worked out on first use and kept until it is set anew. Reading goes through locating, which
 * checks the path's form before touching the disk; listing makes the same check on its folder.
 */
#include "engine/resources/Resources.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/base/Paths.hpp"

namespace engine {
namespace fs = std::filesystem;
namespace {

std::string FindContentRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("ZARVO_CONTENT_DIR"); dir && *dir) return dir;
    std::error_code ec;
    const std::string exe = Paths::ExecutablePath();
    if (!exe.empty()) {
        fs::path dir = fs::path(exe).parent_path();
        // A "content" folder beside the executable is taken as it is; folders found further up
        // must also hold config.json.
        if (fs::is_directory(dir / "content", ec)) return (dir / "content").string();
        for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
            if (fs::is_regular_file(p / "content" / "config.json", ec)) return (p / "content").string();
            // The parent of a filesystem root is the root itself, so without this stop the walk
            // would never end.
            if (p == p.parent_path()) break;
        }
    }
    // Relative, so it is resolved against the working directory.
    return "content";
}

// The search runs once, on the first call, even when that call comes from SetContentRoot; the
// environment is not read again later.
std::string& Root() {
    static std::string root = FindContentRoot();
    return root;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

const std::string& Resources::ContentRoot() { return Root(); }

void Resources::SetContentRoot(std::string root) { Root() = std::move(root); }

bool Resources::IsSafePath(std::string_view path, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (path.empty()) return refuse("empty path");
    if (path.front() == '/') return refuse("absolute path");
    if (path.find('\\') != std::string_view::npos) return refuse("backslash in path");
    if (path.find('\0') != std::string_view::npos) return refuse("NUL in path");
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts
    // at 2, the path's size, and finds an empty component.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty()) return refuse("empty path component");
        if (part == "..") return refuse("'..' in path");
        if (part == ".") return refuse("'.' in path");
        start = end + 1;
    }
    return true;
}

std::optional<std::string> Resources::Locate(std::string_view path, std::string* error) {
    std::string reason;
    if (!IsSafePath(path, &reason)) {
        if (error) *error = "resource path '" + std::string(path) + "' refused: " + reason;
        return std::nullopt;
    }
    const fs::path base = fs::path(ContentRoot()) / std::string(path);
    // The first match wins, so an exact name comes before any added extension, and "x.csv" before
    // "x.json".
    for (const char* extension : {"", ".csv", ".txt", ".json"}) {
        fs::path candidate = base;
        // Appends to the name rather than replacing an extension: "a.b" is tried as "a.b.csv".
        candidate += extension;
        if (IsRegularFile(candidate)) return candidate.string();
    }
    if (error) *error = "resource '" + std::string(path) + "' not found under " + ContentRoot();
    return std::nullopt;
}

std::optional<std::string> Resources::ReadText(std::string_view path, std::string* error) {
    auto file = Locate(path, error);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file sets the failure flag on `text`, not on `in`, so it is read as an empty text
    // and not as an error.
    if (!in || in.bad()) {
        if (error) *error = "resource file " + *file + " could not be read";
        return std::nullopt;
    }
    std::string content = text.str();
    // Editors often save text with a UTF-8 byte order mark; it is no part of the text.
    if (content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
    return content;
}

// A refused or missing folder gives an empty list, with no error reported.
std::vector<std::string> Resources::List(std::string_view folder, std::string_view extension) {
    std::vector<std::string> found;
    if (!IsSafePath(folder)) return found;
    const fs::path root = fs::path(ContentRoot()) / std::string(folder);
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.filename().string().starts_with(".")) {
            // Skipping a hidden folder's own entry is not enough: without this the iterator would
            // still descend into it and list its files.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        // The folder is put back in front with "/" separators, so a result can be passed to
        // ReadText as it stands.
        std::string relative = std::string(folder) + "/" + fs::relative(file, root, ec).generic_string();
        if (!extension.empty() && !relative.ends_with(extension)) continue;
        found.push_back(std::move(relative));
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace engine
