// Memory running out while a composite is made is a failure with the memory message (exit 3 on the
// command line, as an input that cannot be read), never an encoder's "Generic error" or an abort:
// a child process makes a small composite with its address space limited to a little more than it
// holds.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "composite/CompositeRun.h"
#include "coursemap/CourseMap.h"
#include "editions/Edition.h"
#include "rundata/RunLoader.h"
#include "support/CameraClips.h"
#include "support/TestSupport.h"

namespace {

const std::string Samples = std::string(K2A_SOURCE_DIR) + "/samples/";

// Bytes of address space the process holds now.
std::size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
    return 0;
}

enum class TOutcome { Made, NoMemory, OtherFailure, Killed };

// Set in the test program started to make a composite under a limit: "EXTRA_BYTES:CAMERA:OUTPUT".
constexpr const char* LimitedRunVariable = "K2A_LIMITED_COMPOSITE";

// Makes the composite in a fresh run of this test program allowed `extra` bytes of address space
// beyond what it holds once the runs are loaded.
[[maybe_unused]] TOutcome CompositeUnderLimit(const std::filesystem::path& camera,
                                              const std::filesystem::path& output,
                                              std::size_t extra, std::string& errors) {
    const testsupport::CommandResult r = testsupport::RunTestAlone(
        LimitedRunVariable, std::to_string(extra) + ":" + camera.string() + ":" + output.string(),
        "CompositeMemory.LimitedRun");
    errors = r.Errors;
    switch (r.ExitCode) {
        case 0:
            return TOutcome::Made;
        case 1:
            return TOutcome::NoMemory;
        case 2:
            return TOutcome::OtherFailure;
        default:
            return TOutcome::Killed;
    }
}

// The composite itself, in the program CompositeUnderLimit starts; it exits with the outcome.
TEST(CompositeMemory, LimitedRun) {
    const char* task = std::getenv(LimitedRunVariable);
    if (!task) GTEST_SKIP() << "run by the test below, in a process of its own";
    const std::string text(task);
    const std::size_t first = text.find(':'), second = text.find(':', first + 1);
    TModel model(EditionHD2);
    for (const char* name : {"lap_fast.dtb", "lap_medium.dtb"})
        if (LoadDtb(model, Samples + name).Status != TLoadStatus::Added) ::_exit(4);
    if (LoadCourseMap(model, Samples + "circuit.pth").Status != TCourseMapStatus::Loaded)
        ::_exit(4);
    TCompositeJob job;
    job.CameraFile = text.substr(first + 1, second - first - 1);
    job.Output = text.substr(second + 1);
    job.Span = TSpanMode::Video;
    job.Layout.Full = true;
    ::malloc_trim(0);
    const rlim_t limit = AddressSpace() + std::stoull(text.substr(0, first));
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(3);
    const TCompositeResult result = TCompositeRun::Run(model, job);
    std::fprintf(stderr, "%s\n", result.Message.c_str());
    if (result.Failure == TCompositeFailure::None) ::_exit(0);
    const bool memory = result.Failure == TCompositeFailure::Input &&
                        result.Message.find("out of memory") != std::string::npos;
    ::_exit(memory ? 1 : 2);
}

TEST(CompositeMemory, RunningOutIsTheMemoryMessageNeverAnEncoderError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#else
    const testsupport::TempDir dir;
    const auto camera = dir / "camera.mp4";
    cliptest::TClipRecipe recipe;
    recipe.Width = 1280;
    recipe.Height = 720;
    recipe.Seconds = 1;
    cliptest::MakeClip(camera, recipe);
    const auto output = dir / "out.mp4";
    // From less than the decoder needs to ample room for the encoder's look-ahead (the threads'
    // stacks count as address space).
    std::vector<TOutcome> outcomes;
    for (const std::size_t megabytes : {16, 64, 128, 192, 256, 384, 512, 768, 4096}) {
        std::string errors;
        outcomes.push_back(CompositeUnderLimit(camera, output, megabytes << 20, errors));
        EXPECT_TRUE(outcomes.back() == TOutcome::Made || outcomes.back() == TOutcome::NoMemory)
            << megabytes << " MB: " << errors;
        if (outcomes.back() != TOutcome::Made) {
            EXPECT_FALSE(std::filesystem::exists(output)) << megabytes << " MB";
        }
        std::filesystem::remove(output);
    }
    EXPECT_EQ(outcomes.front(), TOutcome::NoMemory);
    EXPECT_EQ(outcomes.back(), TOutcome::Made);
#endif
}

}  // namespace
