#pragma once
// The start of a benchmark that runs the game's scenes in its own process: it plays the
// given command line (a map server's, say), runs frames as fast as it is asked, keeps the
// logs out of the figures (BENCH_LOG=1 prints them to standard error), installs the frame
// loop and registers every component type the executable registers (a map scene holds its
// interface too).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/registration/ProcessComponents.hpp"
#include "engine/app/Application.hpp"
#include "engine/base/LogConsole.hpp"
#include "framework/hub/FrameworkLoop.hpp"
#include "framework/logging/LogManager.hpp"

namespace bench {

inline void StartHeadlessProcess(std::vector<std::string> commandLine) {
    engine::Application::SetCommandLine(std::move(commandLine));
    engine::Application::Reset();
    engine::Application::SetTargetFrameRate(0);
    engine::LogConsole::SetSink([](engine::LogSeverity s, std::string_view line) {
        if (std::getenv("BENCH_LOG")) std::fprintf(stderr, "%d %.*s\n", int(s), int(line.size()), line.data());
    });
    zarvo::LogManager::Initialize({[](const zarvo::QzLogger&, zarvo::LogLevel, std::string_view) {}},
                                  zarvo::LogLevel::Error);
    zarvo::FrameworkLoop::Install();
    zarvo::RegisterProcessComponents();
}

}  // namespace bench
