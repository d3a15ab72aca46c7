#pragma once
// Stored key-value preferences of the device: texts, ints and floats in one JSON file
// ("prefs.json") of a folder. A getter returns its fallback when the key is missing or holds
// another type. Save writes a temporary file and renames it over the old one, so a crash
// never leaves a half-written file. Main thread only.
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Prefs {
public:
    // Reads folder/prefs.json when it exists; a malformed file is logged and ignored.
    explicit Prefs(std::string folder);

    // The device's preferences, in the persistent data folder, read on first use.
    static Prefs& Device();
    // Saves the device's preferences when they were read and changed since the last save.
    static void SaveDevice();

    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    void SetString(std::string_view key, std::string value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // False (and an error line) when the file could not be written.
    bool Save();
    bool Changed() const { return changed_; }
    const std::string& FilePath() const { return file_; }

private:
    using Value = std::variant<std::string, int, float>;

    void Set(std::string_view key, Value value);
    void Read();

    std::map<std::string, Value, std::less<>> values_;
    std::string file_;
    bool changed_ = false;
};

}  // namespace engine
