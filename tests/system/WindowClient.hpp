#pragma once
// The real client as a person runs it: a window on the test's X display (Xvfb in CI), the
// software renderer, driven by a -kelUiScript script whose screenshots land in a folder of
// its own, removed again at the end (kept with ZARVO_KEEP_SHOTS=1). Screenshots compare with reference images in
// tests/system/reference within a small tolerance; ZARVO_UPDATE_REFERENCE=1 writes them anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/PngFile.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/system/SpawningMaster.hpp"

namespace systemtest {

inline bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

// Whether a client's shown-text listing (a shot's .txt) holds `line` as a whole line.
inline bool Shows(const std::string& shown, const std::string& line) {
    return shown.find(line + "\n") != std::string::npos;
}

// The error lines of a process's output, one per line.
inline std::string ErrorLines(const std::string& output) {
    std::string errors;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("[Error") != std::string::npos) errors += line + "\n";
    return errors;
}

class WindowClient {
public:
    // Starts the client with `script`; `args` follow the script's own arguments. Its data
    // folder is a fresh one of its own unless `dataFolder` names one (a client that starts
    // again on the same device).
    WindowClient(const std::string& script, const std::vector<std::string>& args,
                 const std::filesystem::path& dataFolder = {})
        : folder_(MakeTempFolder("zarvo-client")) {
        EXPECT_FALSE(folder_.empty()) << "cannot make a folder";
        std::ofstream(folder_ / "play.script", std::ios::binary) << script;
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        ::setenv("ZARVO_DATA_DIR", (dataFolder.empty() ? folder_ / "data" : dataFolder).c_str(), 1);
        std::vector<std::string> all{ZARVO_BINARY, "-kelUiScript", (folder_ / "play.script").string(), "-kelShots",
                                     (folder_ / "shots").string()};
        all.insert(all.end(), args.begin(), args.end());
        process_ = std::make_unique<testsupport::ChildProcess>(all);
    }
    ~WindowClient() {
        process_.reset();
        std::error_code ec;
        if (!folder_.empty() && !std::getenv("ZARVO_KEEP_SHOTS")) std::filesystem::remove_all(folder_, ec);
    }

    testsupport::ChildProcess& Process() { return *process_; }
    const std::string& Output() const { return process_->Output(); }
    std::filesystem::path ShotPath(const std::string& name) const { return folder_ / "shots" / (name + ".png"); }

    // The screenshot NAME, empty when it was not written.
    engine::Screenshot Shot(const std::string& name) const {
        engine::Screenshot shot;
        engine::PngFile::Load(ShotPath(name).string(), shot);
        return shot;
    }
    // What the screenshot NAME showed: its "path<TAB>kind<TAB>text" lines.
    std::string Shown(const std::string& name) const {
        std::ifstream in(folder_ / "shots" / (name + ".txt"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<testsupport::ChildProcess> process_;
};

// The tolerance: one pixel in 500 (glyph edges may differ between font builds).
inline int AllowedDifference(const engine::Screenshot& shot) { return shot.width * shot.height / 500; }

// Pixels of `shot` differing from the reference image `name` by more than 8 in a colour
// channel, outside the `ignored` areas (what changes from run to run, a progress bar) and,
// when `only` names areas, inside them alone; -1 when the sizes differ or the reference
// is missing.
inline int DifferingPixels(const engine::Screenshot& shot, const std::string& name,
                           const std::vector<engine::RectF>& ignored = {},
                           const std::vector<engine::RectF>& only = {}) {
    const std::string reference = std::string(ZARVO_SOURCE_DIR) + "/tests/system/reference/" + name + ".png";
    if (std::getenv("ZARVO_UPDATE_REFERENCE")) {
        std::filesystem::create_directories(std::filesystem::path(reference).parent_path());
        engine::PngFile::Save(shot, reference);
    }
    engine::Screenshot expected;
    if (!engine::PngFile::Load(reference, expected) || expected.width != shot.width || expected.height != shot.height)
        return -1;
    const auto inside = [](const std::vector<engine::RectF>& areas, engine::Vector2 at) {
        return std::any_of(areas.begin(), areas.end(), [&](const engine::RectF& r) { return r.Contains(at); });
    };
    int off = 0;
    for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        const engine::Vector2 at{float(i / 4 % shot.width), float(i / 4 / shot.width)};
        if (inside(ignored, at) || (!only.empty() && !inside(only, at))) continue;
        bool same = true;
        for (int c = 0; c < 3; ++c) same = same && std::abs(int(shot.rgba[i + c]) - int(expected.rgba[i + c])) <= 8;
        off += !same;
    }
    return off;
}

}  // namespace systemtest
