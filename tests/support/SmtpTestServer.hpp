#pragma once
// A real SMTP server on loopback for tests: aiosmtpd run by a Python that has it, keeping
// every mail it accepts in a Maildir of its own, and the mails read back with their
// headers and Base64 body decoded. Tests skip with a clear message where no Python can
// import aiosmtpd (scripts/install-deps installs python3-aiosmtpd).
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/crypto/Base64.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/LoopbackPorts.hpp"

namespace testsupport {

// The first Python that imports aiosmtpd (Debian's own first: a pyenv shim on PATH may lack
// it), or none.
inline std::optional<std::string> SmtpServerPython() {
    static const std::optional<std::string> found = []() -> std::optional<std::string> {
        for (const char* python : {"/usr/bin/python3", "/usr/local/bin/python3"}) {
            if (!std::filesystem::exists(python)) continue;
            ChildProcess check({python, "-c", "import aiosmtpd"});
            if (check.WaitForExit() == 0) return python;
        }
        return std::nullopt;
    }();
    return found;
}
inline constexpr const char* kNoSmtpServer =
    "no Python here can import aiosmtpd (python3 -m aiosmtpd); install python3-aiosmtpd to run this test";

// One mail as the server stored it.
struct ReceivedMail {
    std::string raw;
    std::string Header(const std::string& name) const {
        std::istringstream lines(raw);
        for (std::string line; std::getline(lines, line) && line != "\r" && !line.empty();) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':')
                return line.substr(line.find_first_not_of(' ', name.size() + 1));
        }
        return {};
    }
    // A header's text with its one UTF-8 encoded word decoded.
    std::string DecodedHeader(const std::string& name) const {
        const std::string value = Header(name);
        const std::string prefix = "=?UTF-8?B?";
        if (value.rfind(prefix, 0) != 0 || value.size() < prefix.size() + 2) return value;
        return Decode(value.substr(prefix.size(), value.size() - prefix.size() - 2));
    }
    // The Base64 body decoded.
    std::string Body() const {
        auto start = raw.find("\n\n");
        const auto crlf = raw.find("\r\n\r\n");
        if (crlf != std::string::npos && crlf < start) start = crlf;
        return start == std::string::npos ? std::string() : Decode(raw.substr(start));
    }
    static std::string Decode(std::string text) {
        std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
        const auto bytes = engine::crypto::Base64::Decode(text);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<not Base64>";
    }
};

class SmtpTestServer {
public:
    // `options` go to aiosmtpd before the handler (e.g. --tlscert FILE --tlskey FILE).
    explicit SmtpTestServer(const std::string& python, std::vector<std::string> options = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-smtp-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        port_ = FreeLoopbackPort();
        std::vector<std::string> args = {
            python, "-m", "aiosmtpd", "-n", "-d", "-l", "127.0.0.1:" + std::to_string(port_)};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-c", "aiosmtpd.handlers.Mailbox", (folder_ / "box").string()});
        process_ = std::make_unique<ChildProcess>(args);
        started_ = process_->WaitForOutput("Server is listening on");
    }
    ~SmtpTestServer() {
        process_.reset();
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    bool Started() const { return started_; }
    int Port() const { return port_; }
    const std::filesystem::path& Folder() const { return folder_; }
    const std::string& Output() const { return process_->Output(); }
    // Ends the server: later sends find no one listening.
    void Stop() { process_.reset(); }

    // The mails accepted so far, oldest first. The server stores a mail before it answers
    // the end of its data, so a send reported done is here.
    std::vector<ReceivedMail> Mails() const {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "box" / "new", ec))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
        });
        std::vector<ReceivedMail> mails;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            mails.push_back({std::string(std::istreambuf_iterator<char>(in), {})});
        }
        return mails;
    }

private:
    std::filesystem::path folder_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
    bool started_ = false;
};

// A test CA and a server certificate for localhost and 127.0.0.1 signed by it, made in
// `folder` with the openssl program: ca.pem, server.pem, server.key. False when it failed.
inline bool MakeTestCertificates(const std::filesystem::path& folder) {
    const std::string openssl = "/usr/bin/openssl";
    if (!std::filesystem::exists(openssl)) return false;
    { std::ofstream(folder / "ext.cnf") << "subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"; }
    const auto in = [&](const char* name) { return (folder / name).string(); };
    const std::vector<std::vector<std::string>> steps = {
        {openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA", "-keyout",
         in("ca.key"), "-out", in("ca.pem"), "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {openssl, "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", in("server.key"), "-out",
         in("server.csr")},
        {openssl, "x509", "-req", "-in", in("server.csr"), "-CA", in("ca.pem"), "-CAkey", in("ca.key"),
         "-CAcreateserial", "-days", "2", "-extfile", in("ext.cnf"), "-out", in("server.pem")},
    };
    for (const auto& step : steps) {
        ChildProcess run(step);
        if (run.WaitForExit() != 0) return false;
    }
    return true;
}

}  // namespace testsupport
