#pragma once

// Runs a program in a child process under conditions that make faults happen for real: a limit on
// the size of the files it writes (a full disk), or the rights of the unprivileged user `nobody`
// (the tests run as root, who may write anywhere). Output comes back through pipes, which no
// file-size limit cuts short; they are drained while the child runs, so it never blocks on them.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace reliability {

inline constexpr uid_t NobodyId = 65534;

struct ChildOptions {
    std::optional<rlim_t> FileSizeLimit;  // bytes any one file of the child may reach
    bool AsNobody = false;
};

struct ChildResult {
    int ExitCode = -1;  // -1 when killed by a signal or timed out
    int Signal = 0;
    bool TimedOut = false;
    std::string Output;
    std::string Errors;
};

class Child {
  public:
    // Starts `program` with `args`.
    Child(const std::string& program, const std::vector<std::string>& args,
          const ChildOptions& options = {}) {
        int outPipe[2], errPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return;
        const int out = outPipe[1], err = errPipe[1];
        outFd_ = outPipe[0];
        errFd_ = errPipe[0];
        ::fcntl(outFd_, F_SETFL, O_NONBLOCK);
        ::fcntl(errFd_, F_SETFL, O_NONBLOCK);
        std::vector<std::string> argStrings{program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
            if (options.FileSizeLimit) {
                const rlimit limit{*options.FileSizeLimit, *options.FileSizeLimit};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
            }
            if (options.AsNobody) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 ||
                    ::setuid(NobodyId) != 0)
                    ::_exit(126);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(err);
    }

    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (outFd_ >= 0) ::close(outFd_);
        if (errFd_ >= 0) ::close(errFd_);
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() {
        Drain();
        if (reaped_ || pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            Reaped(status);
            return false;
        }
        return true;
    }

    // Sends `signal` to the running child.
    void Signal(int signal) {
        if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
    }

    // Waits for the child (killing it after `timeout`) and collects what it wrote.
    ChildResult Finish(std::chrono::seconds timeout = std::chrono::seconds(300)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (Running()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                int status = 0;
                ::waitpid(pid_, &status, 0);
                Reaped(status);
                result_.TimedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Drain();
        return result_;
    }

  private:
    void Drain() {
        char buffer[4096];
        for (ssize_t n; outFd_ >= 0 && (n = ::read(outFd_, buffer, sizeof buffer)) > 0;)
            result_.Output.append(buffer, static_cast<std::size_t>(n));
        for (ssize_t n; errFd_ >= 0 && (n = ::read(errFd_, buffer, sizeof buffer)) > 0;)
            result_.Errors.append(buffer, static_cast<std::size_t>(n));
    }

    void Reaped(int status) {
        reaped_ = true;
        if (WIFEXITED(status)) result_.ExitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result_.Signal = WTERMSIG(status);
    }

    int outFd_ = -1, errFd_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    ChildResult result_;
};

inline ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                            const ChildOptions& options = {}) {
    return Child(program, args, options).Finish();
}

// The regular files in a folder, by name (a leftover of a failed export shows up here).
inline std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace reliability
