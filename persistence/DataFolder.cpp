#include "persistence/DataFolder.hpp"

#include <cstdlib>
#include <system_error>

namespace zarvo {
namespace {

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::filesystem::path DataFolder::Path() {
    if (const char* dir = Variable("ZARVO_DATA_DIR")) return dir;
    // Relative values are invalid for XDG_DATA_HOME and are ignored.
    if (const char* xdg = Variable("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "zarvo";
    }
    if (const char* home = Variable("HOME")) return std::filesystem::path(home) / ".local" / "share" / "zarvo";
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return (ec ? std::filesystem::path(".") : cwd) / ".zarvo";
}

}  // namespace zarvo
