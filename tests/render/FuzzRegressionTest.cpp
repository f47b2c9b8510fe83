#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FrameInput.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

// Every input the frame fuzzer kept, replayed: runs and a course map from its bytes, the view and
// two export frames on one kept canvas, with the model's invariants and the frame sizes checked.
TEST(FuzzRegression, FrameCorpusKeepsEveryInvariant) {
    const fuzzsupport::TScratch scratch;
    const std::vector<fs::path> files =
        fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "fuzz/corpus/fuzz_frame");
    ASSERT_FALSE(files.empty());
    frameinput::TSummary reached;
    for (const fs::path& file : files) {
        const std::string bytes = testsupport::ReadFile(file);
        try {
            const frameinput::TSummary s = frameinput::RunInput(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), scratch);
            reached.Runs = std::max(reached.Runs, s.Runs);
            reached.CourseMap |= s.CourseMap;
            reached.FullSize |= s.FullSize;
            reached.TurnFlag |= s.TurnFlag;
        } catch (const fuzzsupport::TBrokenInvariant& e) {
            ADD_FAILURE() << file.filename() << ": " << e.what();
        }
    }
    // The corpus still reaches two runs at once, a course map under them, the full frame size and
    // the arrow marker.
    EXPECT_EQ(reached.Runs, 2);
    EXPECT_TRUE(reached.CourseMap);
    EXPECT_TRUE(reached.FullSize);
    EXPECT_TRUE(reached.TurnFlag);
}
