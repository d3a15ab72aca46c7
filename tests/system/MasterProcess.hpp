#pragma once
// The real executable started as the master on a free loopback port, with a fresh
// persistent data folder of its own ($ZARVO_DATA_DIR), removed again at the end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include "tests/support/LoopbackPorts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "tests/support/ChildProcess.hpp"

namespace systemtest {

inline int FreePort() { return testsupport::FreeLoopbackPort(); }

class MasterProcess {
public:
    // `extraArgs` follow the usual ones; with `dataDir` the master uses that folder and
    // leaves it in place (a later master of the same test reads it again).
    explicit MasterProcess(const std::vector<std::string>& extraArgs = {}, std::filesystem::path dataDir = {})
        : ownsData_(dataDir.empty()) {
        if (ownsData_) {
            std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-master-XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) dataDir = pattern;
        }
        dataDir_ = std::move(dataDir);
        EXPECT_FALSE(dataDir_.empty()) << "cannot make a data folder";
        ::setenv("ZARVO_DATA_DIR", dataDir_.c_str(), 1);
        // A port that was free a moment ago may be taken meanwhile (by any process on the
        // machine); the master then refuses to start, and another port is tried.
        for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
            port_ = FreePort();
            std::vector<std::string> args{ZARVO_BINARY, "-batchmode", "-kelStartMaster", "-kelMasterPort",
                                          std::to_string(port_)};
            args.insert(args.end(), extraArgs.begin(), extraArgs.end());
            process_ = std::make_unique<testsupport::ChildProcess>(args);
            started_ = process_->WaitForOutput("Started on port: " + std::to_string(port_));
            if (!started_ && process_->Output().find("Address already in use") == std::string::npos) break;
        }
    }
    ~MasterProcess() {
        process_.reset();  // kills a master that is still running
        std::error_code ec;
        if (ownsData_ && !dataDir_.empty()) std::filesystem::remove_all(dataDir_, ec);
    }
    MasterProcess(const MasterProcess&) = delete;
    MasterProcess& operator=(const MasterProcess&) = delete;

    // Whether the master logged its start on the port it was given.
    bool Started() const { return started_; }
    int Port() const { return port_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    std::filesystem::path DatabaseFile() const { return dataDir_ / "Database.sqlite"; }

    // SIGTERM, then the exit code once the output has ended (-1 on time-out).
    int Stop() {
        process_->Signal(SIGTERM);
        return process_->WaitForExit();
    }
    const std::string& Output() const { return process_->Output(); }
    // Waits for the master's output (its children's included) to show `text`.
    bool WaitForOutput(const std::string& text) { return process_->WaitForOutput(text); }
    // Waits for it to show `text` `count` times.
    bool WaitForOccurrences(const std::string& text, int count) { return process_->WaitForOccurrences(text, count); }

private:
    bool ownsData_ = true;
    std::filesystem::path dataDir_;
    int port_ = 0;
    std::unique_ptr<testsupport::ChildProcess> process_;
    bool started_ = false;
};

}  // namespace systemtest
