// An X server of a test's own: Xvfb on a display it picks itself (-displayfd tells which once it
// accepts connections), local connections only. Stopped when the owner goes.
#pragma once

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xtest {

class CXvfb {
public:
    // screen: "WxHxD". Null with *why set when it could not start; *missing when Xvfb is not installed.
    static std::unique_ptr<CXvfb> Start(const std::string& screen, std::string* why, bool* missing) {
        *missing = !Installed();
        if (*missing) {
            *why = "Xvfb is not installed (Debian package xvfb; scripts/setup.sh installs it)";
            return nullptr;
        }
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            *why = "no pipe for Xvfb";
            return nullptr;
        }
        pid_t pid = fork();
        if (pid == 0) {
            // A test that crashes takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int fd = dup(ready[1]); // without close-on-exec: Xvfb writes the display number there
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::string fdText = std::to_string(fd);
            execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-nolisten", "tcp", "-screen", "0",
                   screen.c_str(), "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::unique_ptr<CXvfb> server(new CXvfb(pid));
        std::string number;
        for (;;) {
            pollfd p{ready[0], POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0)
                break;
            char c = 0;
            if (read(ready[0], &c, 1) != 1 || c == '\n')
                break;
            number.push_back(c);
        }
        close(ready[0]);
        if (number.empty()) {
            *why = "Xvfb did not tell its display within 30 s";
            return nullptr;
        }
        server->m_display = ":" + number;
        return server;
    }

    ~CXvfb() { Stop(); }
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;

    const std::string& Display() const { return m_display; }

    // Ends the server at once (a display that goes away under its clients).
    void Kill() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    void Stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    static bool Installed() {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= folders.size()) {
            size_t end = folders.find(':', start);
            std::string folder =
                folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!folder.empty() && access((folder + "/Xvfb").c_str(), X_OK) == 0)
                return true;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return false;
    }

    // CI must run the X tests: there a missing server fails instead of skipping.
    static bool Required() {
        const char* ci = std::getenv("CI");
        return ci && std::string(ci) == "true";
    }

private:
    explicit CXvfb(pid_t pid) : m_pid(pid) {}
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace xtest

// Starts an Xvfb into the unique_ptr `server`, or skips the test (fails it where CI=true).
#define XTEST_START_XVFB(server, screen)                                                                     \
    do {                                                                                                     \
        std::string why_;                                                                                    \
        bool missing_ = false;                                                                               \
        server = xtest::CXvfb::Start(screen, &why_, &missing_);                                              \
        if (!server) {                                                                                       \
            if (missing_ && !xtest::CXvfb::Required())                                                       \
                GTEST_SKIP() << why_;                                                                        \
            FAIL() << why_;                                                                                  \
        }                                                                                                    \
    } while (false)
