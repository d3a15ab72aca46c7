#pragma once
// Shared pieces of the engine tests: a fixture that starts every test from a fresh engine
// on a manual clock with the log captured, a component that writes its callbacks to a
// journal, and a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/base/LogConsole.hpp"
#include "engine/core/Component.hpp"
#include "engine/time/ManualClock.hpp"

namespace enginetest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        clock = &engine::Application::UseManualClock();
        engine::LogConsole::SetSink([this](engine::LogSeverity, std::string_view line) { log.emplace_back(line); });
    }
    void TearDown() override {
        engine::Application::Reset();
        engine::LogConsole::SetSink({});
    }
    // Frames of exactly representable length, so that waits end on a known frame.
    void Frames(int count, double seconds = 0.25) { engine::Application::RunFrames(count, seconds); }
    bool Logged(std::string_view part) const {
        for (const auto& line : log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    engine::ManualClock* clock = nullptr;
    std::vector<std::string> log;
    std::vector<std::string> journal;  // for Probe components; outlives every object
};

// Writes "<name>.<Callback>" to `journal` for every callback.
class Probe : public engine::Component {
public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    int updates = 0;
    int fixedUpdates = 0;

    const std::string& Label() const { return label.empty() ? Name() : label; }

protected:
    void Note(const char* what) {
        if (journal) journal->push_back(Label() + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
};

// A folder removed again when the test ends.
class TempFolder {
public:
    TempFolder() {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                ("zarvo-engine-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& relative, const std::string& text) const {
        auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

}  // namespace enginetest
