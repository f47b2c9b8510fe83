#pragma once

// Helpers shared by the fuzz targets and by the tests that replay their corpus: a private scratch
// folder for the files the readers need, equality of extended values, and the check of an
// invariant. A broken invariant throws: uncaught in a fuzz target it aborts the run like a crash
// and libFuzzer keeps the input; a test reports it.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rundata/Model.h"

namespace fuzzsupport {

struct TBrokenInvariant : std::logic_error {
    using std::logic_error::logic_error;
};

inline void Check(bool ok, const char* what) {
    if (!ok) throw TBrokenInvariant(std::string("invariant broken: ") + what);
}

// Equal values, or both NaN: the two sides of a differential check may disagree on nothing else.
inline bool SameValue(long double a, long double b) {
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// One folder per fuzzing process (parallel jobs must not share files), in memory where the
// system has a RAM disk, removed when the process ends.
class TScratch {
  public:
    TScratch() {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "k2a-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder under " + base.string());
        dir_ = pattern;
    }
    ~TScratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

    // Writes `bytes` to the scratch file `name` and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const {
        const std::string path = (dir_ / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        Check(f != nullptr, "scratch file opens");
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        Check(std::fclose(f) == 0 && written, "scratch file is written");
        return path;
    }

  private:
    std::filesystem::path dir_;
};

// The inputs kept in a corpus folder, in name order (tests replay them).
inline std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The model's invariants whenever no operation is running.
inline void CheckModel(const TModel& model) {
    Check(model.LapDtCount >= 0 && model.LapDtCount <= model.MaxSlots, "LapDtCount in range");
    Check(static_cast<std::size_t>(model.LapDtCount) == model.LapDtRecs.size(),
          "LapDtCount equals the number of runs");
    for (int k = 0; k < MaxSlotsLimit; ++k) {
        const bool shouldBeActive = k < model.LapDtCount;
        Check(model.Slots[k].Active == shouldBeActive, "the first LapDtCount slots are active");
        if (shouldBeActive) Check(model.Slots[k].LapIndex == k, "slot k shows run k");
    }
    for (const TLapDtRec& run : model.LapDtRecs) {
        Check(run.Count > 0 && static_cast<std::size_t>(run.Count) == run.Samples.size(),
              "Count equals the number of samples");
        if (model.Edition.MotionAnalysis)
            Check(run.Motion.size() == run.Samples.size(), "one motion record per sample");
    }
    Check(static_cast<std::size_t>(model.PathCount) == model.PathRecs.size(),
          "PathCount equals the number of polylines");
    for (const TPathRec& path : model.PathRecs)
        Check(static_cast<std::size_t>(path.Count) == path.Points.size(),
              "polyline Count equals its points");
    if (model.LapDtCount == 0) {
        Check(model.SpeedMin == SpeedMinStart && model.SpeedMax == 0 && model.EndTime == 0,
              "start values with no run");
    }
}

}  // namespace fuzzsupport
