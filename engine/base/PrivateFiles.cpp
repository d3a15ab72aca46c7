/*
 * Creates files and folders with their narrow mode given in the creating system call itself, so a
 * new one never exists with wider rights. The file operations share OpenForWriting, and those that
 * carry text pass it through WriteAndClose. Errors come from errno by way of LastError, which has
 * to run before another call can change errno.
 */
#include "engine/base/PrivateFiles.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::error_code LastError() { return {errno, std::generic_category()}; }

// write may take only part of the text, so the part taken is dropped and the rest tried again; an
// interrupted call is simply repeated.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes the whole text to a descriptor opened by OpenForWriting, synced, and closes it.
std::error_code WriteAndClose(int fd, std::string_view text) {
    std::error_code error;
    // Synced before the close, so that Replace renames only a file whose text has been flushed.
    // The descriptor is closed on failure too, and the first error is the one reported.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) error = LastError();
    if (::close(fd) != 0 && !error) error = LastError();
    return error;
}

}  // namespace

std::error_code PrivateFiles::CreateFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return {};
    // Parents are ordinary folders (they may hold other programs' data); the folder
    // itself is the private one.
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        std::filesystem::create_directories(folder.parent_path(), ec);
        if (ec) return ec;
    }
    if (::mkdir(folder.c_str(), kFolderMode) == 0) return {};
    const std::error_code error = LastError();
    // Another process may have made it meanwhile.
    if (error == std::errc::file_exists && std::filesystem::is_directory(folder, ec)) return {};
    return error;
}

int PrivateFiles::OpenForWriting(const std::filesystem::path& file, int flags) {
    int fd;
    do {
        fd = ::open(file.c_str(), flags | O_CREAT | O_CLOEXEC, kFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::error_code PrivateFiles::CreateFile(const std::filesystem::path& file) {
    const int fd = OpenForWriting(file, O_RDWR);
    if (fd < 0) return LastError();
    std::error_code result;
    struct stat info {};
    // The mode passed to open applies only to a file it creates, so an existing one is checked
    // here: 0644 & 077 leaves 044, and its owner narrows it to 0600.
    if (::fstat(fd, &info) != 0) {
        result = LastError();
    } else if ((info.st_mode & 077) != 0 && info.st_uid == ::geteuid() && ::fchmod(fd, kFileMode) != 0) {
        result = LastError();
    }
    ::close(fd);
    return result;
}

std::error_code PrivateFiles::WriteNew(const std::filesystem::path& file, std::string_view text) {
    const int fd = OpenForWriting(file, O_WRONLY | O_EXCL);
    if (fd < 0) return LastError();
    const std::error_code error = WriteAndClose(fd, text);
    // O_EXCL succeeded above, so the file removed here is the one this call made.
    if (error) ::unlink(file.c_str());
    return error;
}

std::error_code PrivateFiles::Replace(const std::filesystem::path& file, std::string_view text) {
    // Kept in the target's own folder because rename cannot cross file systems. O_TRUNC clears
    // anything an interrupted run left under this name.
    const std::filesystem::path temp = file.string() + ".tmp";
    const int fd = OpenForWriting(temp, O_WRONLY | O_TRUNC);
    if (fd < 0) return LastError();
    std::error_code error = WriteAndClose(fd, text);
    if (!error && ::rename(temp.c_str(), file.c_str()) != 0) error = LastError();
    if (error) ::unlink(temp.c_str());
    return error;
}

}  // namespace engine
