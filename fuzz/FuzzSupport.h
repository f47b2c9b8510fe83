#pragma once

// Helpers shared by the fuzz targets: a private scratch folder for the files the readers need,
// bit-level equality of extended values, and a check that stops the run on a broken invariant.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "rundata/Model.h"

namespace fuzzsupport {

// A broken invariant is a finding like a crash: report it and abort so libFuzzer keeps the input.
inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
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
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "k2a-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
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
