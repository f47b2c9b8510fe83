#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/DtbInput.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

// Every input the run-file fuzzer kept, replayed through the reader and the states at its times
// with the fuzzer's own checks: the model's invariants after each load and removal, the slot states
// equal to the run's state at the time, bisection agreeing with the scan, sample times as decoded.
TEST(FuzzRegression, DtbCorpusKeepsEveryInvariant) {
    const fuzzsupport::TScratch scratch;
    const std::vector<fs::path> files =
        fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "fuzz/corpus/fuzz_dtb");
    ASSERT_FALSE(files.empty());
    dtbinput::TSummary reached;
    for (const fs::path& file : files) {
        const std::string bytes = testsupport::ReadFile(file);
        try {
            const dtbinput::TSummary s = dtbinput::RunInput(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), scratch);
            reached.Loaded += s.Loaded;
            reached.Refused += s.Refused;
            reached.TurnFlag |= s.TurnFlag;
            reached.Unordered |= s.Unordered;
            reached.NaNTime |= s.NaNTime;
        } catch (const fuzzsupport::TBrokenInvariant& e) {
            ADD_FAILURE() << file.filename() << ": " << e.what();
        }
    }
    // The corpus still reaches the paths that matter: runs and refusals, turning runs, times out
    // of order, and states asked at a time that is not a number.
    EXPECT_GT(reached.Loaded, 0);
    EXPECT_GT(reached.Refused, 0);
    EXPECT_TRUE(reached.TurnFlag);
    EXPECT_TRUE(reached.Unordered);
    EXPECT_TRUE(reached.NaNTime);
}
