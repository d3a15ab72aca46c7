/*
 * Holds preferences in memory and keeps them in a JSON file. The constructor reads the file once;
 * after that getters and setters work on the map alone, and nothing reaches the disk until Save.
 * Setters and deletions mark the map as changed, which SaveDevice uses to skip needless writes of
 * the shared device instance.
 */
#include "engine/prefs/Prefs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Paths.hpp"
#include "engine/base/PrivateFiles.hpp"

namespace engine {
namespace {

constexpr const char* kFileName = "prefs.json";

// Shared by Device and SaveDevice, so that SaveDevice can see an instance that was never created
// and leave it so.
std::unique_ptr<Prefs>& DeviceInstance() {
    static std::unique_ptr<Prefs> device;
    return device;
}

// A write may take only part of the data: if 4 of 10 bytes go out, the next turn sends the other
// 6. An interrupted call is repeated; other errors, or no progress, end in false.
bool WriteAll(int fd, const std::string& data) {
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Prefs::Prefs(std::string folder) : file_((std::filesystem::path(folder) / kFileName).string()) { Read(); }

Prefs& Prefs::Device() {
    auto& device = DeviceInstance();
    if (!device) device = std::make_unique<Prefs>(Paths::PersistentDataPath());
    return *device;
}

void Prefs::SaveDevice() {
    auto& device = DeviceInstance();
    if (device && device->Changed()) device->Save();
}

void Prefs::Read() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;  // no preferences yet
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions switched off, bad JSON comes back as a discarded value.
    auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        EngineLog::Warn("Preferences file " + file_ + " is malformed; starting with none");
        return;
    }
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) {
            values_.emplace(key, value.get<std::string>());
        } else if (value.is_number_integer()) {
            // An unsigned 18446744073709551615 turns into -1 here and would pass the range test,
            // hence the separate unsigned check. Integers outside int's range are skipped.
            auto v = value.get<std::int64_t>();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() &&
                !(value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<int>::max()))
                values_.emplace(key, static_cast<int>(v));
        } else if (value.is_number_float()) {
            values_.emplace(key, static_cast<float>(value.get<double>()));
        }
    }
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(fallback);
}

int Prefs::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

void Prefs::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    // Set even when the new value equals the old one.
    changed_ = true;
}

void Prefs::SetString(std::string_view key, std::string value) { Set(key, std::move(value)); }
void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, value); }

bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // Deleting a missing key does not count as a change.
    if (it == values_.end()) return;
    values_.erase(it);
    changed_ = true;
}

bool Prefs::Save() {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : values_) std::visit([&](const auto& v) { json[key] = v; }, value);
    // Texts set by the game may hold anything: invalid UTF-8 is replaced, never thrown on.
    const std::string text = json.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";

    // Map servers of one data folder save at the same exit: each writes its own temporary file,
    // so one process's rename never takes (or misses) another's.
    const std::string temp = file_ + "." + std::to_string(::getpid()) + ".tmp";
    auto fail = [&](const char* what) {
        // The message is made before unlink, which could overwrite errno.
        EngineLog::Error("Preferences not saved to " + file_ + ": " + what + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    };
    int fd = PrivateFiles::OpenForWriting(temp, O_WRONLY | O_TRUNC);
    if (fd < 0) return fail("open");
    // The data is forced to disk before the rename, so the final name never refers to unwritten
    // contents.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // close stands first in the condition, so the descriptor is closed even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok) return fail("write");
    if (::rename(temp.c_str(), file_.c_str()) != 0) return fail("rename");
    // Reached only on success; after a failure the changes still count as unsaved and a later
    // SaveDevice tries again.
    changed_ = false;
    return true;
}

}  // namespace engine
