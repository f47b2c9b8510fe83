/*
 * Helpers for the tests: a unique temporary folder deleted on destruction, running programs
 * through QProcess without a shell, whole-file reads and writes, and ffprobe queries parsed from
 * its text output. They also run a body in a forked child under a file-size limit and rerun one
 * test of this program in a fresh process. RunCommand underlies the ffprobe helpers and
 * RunTestAlone.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    // The counter is shared by every TempDir in the process, and together with the pid it makes
    // names unique. create_directory returns false when the folder already exists, for instance
    // one left by an earlier process with the same pid, so the loop moves on to the next number.
    static std::atomic<int> counter{0};
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate =
            base / ("k2a-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind; give write access back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                         int timeoutMs) {
    QProcess process;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    process.start(QString::fromStdString(program), list);
    CommandResult result;
    // If the program cannot start within 10 s, ExitCode stays -1 and Errors holds the message.
    if (!process.waitForStarted(10000)) {
        result.Errors = "could not start " + program;
        return result;
    }
    // Closing standard input means a program that reads it sees end of input instead of waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // On timeout the process is killed and waited for before QProcess is destroyed, and any
        // output is dropped.
        process.kill();
        process.waitForFinished();
        result.Errors = "timed out: " + program;
        return result;
    }
    result.Output = process.readAllStandardOutput().toStdString();
    result.Errors = process.readAllStandardError().toStdString();
    // A crash gives -1, so only a normal exit can report code 0.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int FfprobeFrames(const std::filesystem::path& file) {
    const auto r = RunCommand(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=nb_read_frames", "-of", "csv=p=0", file.string()});
    // The result is -1 when ffprobe fails or prints nothing. csv=p=0 prints the bare count, which
    // atoi reads.
    if (r.ExitCode != 0 || r.Output.empty()) return -1;
    return std::atoi(r.Output.c_str());
}

std::map<std::string, std::string> FfprobeVideo(const std::filesystem::path& file) {
    const auto r = RunCommand(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,codec_tag_string,pix_fmt,width,height,avg_frame_rate,"
                    "r_frame_rate,nb_read_frames,color_space,color_primaries,color_transfer,"
                    "color_range:stream_tags:format=format_name",
                    "-of", "default=noprint_wrappers=1", file.string()});
    std::map<std::string, std::string> values;
    if (r.ExitCode != 0) return values;
    std::istringstream lines(r.Output);
    // Each line is split at its first '=', so a value that contains '=' stays whole. Tags arrive
    // as "TAG:name", and for a repeated key the last value wins.
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

std::string RunWithFileSizeLimit(unsigned long limit, const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of killing
        // the child. Both the soft and the hard limit are set.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        // The child returns the body's text through the pipe. _exit then ends it without running
        // the atexit handlers and static destructors it copied from the parent.
        const std::string message = body();
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[512];
    // The parent has already closed its write end, so read returns 0 once the child exits and
    // closes its own end.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashes or exits nonzero is reported as a test failure, and its message may be
    // partial.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return message;
}

// The folder comes from the K2A_BIN_DIR macro.
std::string ProgramPath(const std::string& name) { return std::string(K2A_BIN_DIR) + "/" + name; }

// The variable is set before starting so the child inherits it, and unset afterwards so later
// tests in this process do not see it. The program reruns its own executable through the Linux
// /proc/self/exe link, filtered to the one test.
CommandResult RunTestAlone(const char* variable, const std::string& task, const std::string& test) {
    ::setenv(variable, task.c_str(), 1);
    CommandResult r = RunCommand(std::filesystem::read_symlink("/proc/self/exe").string(),
                                 {"--gtest_filter=" + test});
    ::unsetenv(variable);
    return r;
}

}  // namespace testsupport
