// Memory running out while a session file is read is a refusal with a message, never an abort: a
// child process reads the file with its address space limited to a little more than it holds.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sessions/SessionReaders.h"
#include "support/TestSupport.h"
#include "tools/SessionWriters.h"
#include "tools/StadiumSession.h"

namespace {

// Bytes of address space the process holds now.
std::size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
    return 0;
}

enum class TOutcome { Read, NoMemory, OtherRefusal, Killed };

// Set in the test program started to read a file under a limit: "EXTRA_BYTES:PATH".
constexpr const char* LimitedReadVariable = "K2A_LIMITED_READ";

// Reads the file in a fresh run of this test program allowed `extra` bytes of address space
// beyond what it holds when it starts reading (a fresh process: no room other tests left behind).
[[maybe_unused]] TOutcome ReadUnderLimit(const std::string& path, std::size_t extra) {
    const testsupport::CommandResult r = testsupport::RunTestAlone(
        LimitedReadVariable, std::to_string(extra) + ":" + path, "SessionMemory.LimitedRead");
    switch (r.ExitCode) {
        case 0:
            return TOutcome::Read;
        case 1:
            return TOutcome::NoMemory;
        case 2:
            return TOutcome::OtherRefusal;
        default:
            return TOutcome::Killed;
    }
}

// The read itself, in the program ReadUnderLimit starts; it exits with the outcome.
TEST(SessionMemory, LimitedRead) {
    const char* task = std::getenv(LimitedReadVariable);
    if (!task) GTEST_SKIP() << "run by the test below, in a process of its own";
    const std::string text(task);
    const std::size_t colon = text.find(':');
    ::malloc_trim(0);
    const rlim_t limit = AddressSpace() + std::stoull(text.substr(0, colon));
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(3);
    const TSessionRead read = ReadSessionFile(text.substr(colon + 1));
    ::_exit(read.Ok ? 0 : read.Message.find(NoMemoryMessage) != std::string::npos ? 1 : 2);
}

TEST(SessionMemory, RunningOutWhileReadingIsAMessageNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#else
    // Half an hour at 25 Hz: large enough to be read in parts on threads.
    const stadium::TTrack track;
    const std::vector<double> speeds(48, 27.0);
    const stadium::TSession s = stadium::Make(track, speeds, 25, 1777770728.3L);
    const testsupport::TempDir dir;
    struct TFile {
        const char* Name;
        std::string Text;
    };
    const std::vector<TFile> files = {{"long.gpx", sessionwriters::GpxText(s.Points)},
                                      {"long.nmea", sessionwriters::NmeaText(s.Points)},
                                      {"long.csv", sessionwriters::RaceChronoText(s.Points)}};
    for (const TFile& f : files) {
        SCOPED_TRACE(f.Name);
        const std::string path = (dir / f.Name).string();
        testsupport::WriteFile(path, f.Text);
        ASSERT_GT(f.Text.size(), std::size_t{4} << 20);
        std::vector<TOutcome> outcomes;
        // From less than the file itself to ample room (threads' stacks count as address space).
        for (const double times : {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 16.0})
            outcomes.push_back(ReadUnderLimit(
                path, static_cast<std::size_t>(times * static_cast<double>(f.Text.size()))));
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            EXPECT_TRUE(outcomes[i] == TOutcome::Read || outcomes[i] == TOutcome::NoMemory) << i;
        EXPECT_EQ(outcomes.front(), TOutcome::NoMemory);
        EXPECT_EQ(outcomes.back(), TOutcome::Read);
    }
#endif
}

}  // namespace
