#pragma once
// Files and folders that only the user who runs the process may use: the data folder
// and the files in it hold password hashes, tokens and preferences. Folders this makes
// get mode 0700 and files 0600 (the umask may narrow them further, never widen them).
// Folders that exist already keep their mode: they may be shared on purpose.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace engine {

class PrivateFiles {
public:
    // Makes the folder with mode 0700; missing parents are made as ordinary folders.
    static std::error_code CreateFolders(const std::filesystem::path& folder);
    // open(2) of `file` for writing with O_CREAT and O_CLOEXEC added to `flags`, a new
    // file getting mode 0600: the descriptor, or -1 with errno set.
    static int OpenForWriting(const std::filesystem::path& file, int flags);
    // Makes sure `file` exists (empty, mode 0600, when it did not) and that neither its
    // group nor others may use it: an existing file of this user with such rights is
    // narrowed to 0600; another user's file keeps its mode.
    static std::error_code CreateFile(const std::filesystem::path& file);
    // Writes `text` as a new file (mode 0600, O_EXCL: an existing file is never replaced,
    // file_exists then). A file that could not be written whole is removed.
    static std::error_code WriteNew(const std::filesystem::path& file, std::string_view text);
    // Replaces `file` with `text` through a temporary file beside it, synced and renamed
    // over the old one, so a crash leaves the old text or the new one, never a mixture.
    static std::error_code Replace(const std::filesystem::path& file, std::string_view text);

    PrivateFiles() = delete;
};

}  // namespace engine
