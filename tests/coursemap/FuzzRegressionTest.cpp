#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/PthInput.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

// Every input the course-map fuzzer kept, replayed with the fuzzer's own checks: the reader
// against the plain line-by-line reading with SplitStr, the file load against the text, the pieces
// of SplitStr, and SafeStrToFloat against strtold in the "C" locale.
TEST(FuzzRegression, PthCorpusKeepsEveryInvariant) {
    const fuzzsupport::TScratch scratch;
    const std::vector<fs::path> files =
        fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "fuzz/corpus/fuzz_pth");
    ASSERT_FALSE(files.empty());
    pthinput::TSummary reached;
    for (const fs::path& file : files) {
        const std::string bytes = testsupport::ReadFile(file);
        try {
            const pthinput::TSummary s = pthinput::RunInput(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), scratch);
            reached.Paths += s.Paths;
            reached.Points += s.Points;
            reached.Numbers += s.Numbers;
            reached.OutOfRange += s.OutOfRange;
        } catch (const fuzzsupport::TBrokenInvariant& e) {
            ADD_FAILURE() << file.filename() << ": " << e.what();
        }
    }
    // The corpus still reaches polylines with points, numbers compared with the C library, and
    // numbers beyond the extended range.
    EXPECT_GT(reached.Paths, 0u);
    EXPECT_GT(reached.Points, 0u);
    EXPECT_GT(reached.Numbers, 0u);
    EXPECT_GT(reached.OutOfRange, 0u);
}
