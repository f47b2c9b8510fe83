#include "rundata/RunLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "rundata/DtbFormat.h"
#include "rundata/LapState.h"
#include "rundata/Motion.h"

namespace {

constexpr std::size_t BlockRecords = 8192;  // 1 MiB per read

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

TLoadResult Refused() { return {TLoadStatus::Refused, {}}; }

TLoadResult Failed(const std::string& path, const std::string& reason) {
    return {TLoadStatus::Failed, path + ": " + reason};
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// kestr2aviHD2 derives headings only for files whose first heading is exactly due south or north.
bool DerivesHeadings(const TEdition& edition, const TLapDtSample& first) {
    if (edition.HeadingRule == THeadingRule::Always) return true;
    return first.Heading == 0 || first.Heading == 180 || first.Heading == 360;
}

}  // namespace

std::string RunNameFromPath(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

TLoadResult ReadDtbRun(const std::string& path, const TEdition& edition, TLapDtRec& out) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return Refused();
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // An empty file holds no last sample to take the duration from: not a run file either.
    if (ec || size == 0 || size % DtbRecordSize != 0) return Refused();
    const std::uintmax_t count = size / DtbRecordSize;
    if (count > static_cast<std::uintmax_t>(MaxDtbSamples))
        return Failed(path, "too many samples for one run (" + std::to_string(count) +
                                ", at most " + std::to_string(MaxDtbSamples) + ")");
    const auto n = static_cast<std::size_t>(count);

    try {
        errno = 0;
        const TFile file(std::fopen(path.c_str(), "rb"));
        if (!file) return Failed(path, ErrnoText(errno));

        TLapDtRec run;
        // Sized once; each sample is built in place as its record is decoded (no zero fill).
        run.Samples.reserve(n);
        std::vector<std::uint8_t> block(std::min(n, BlockRecords) * DtbRecordSize);
        THeadingDeriver deriver(edition.ReaderZeroDisplacement);
        bool derive = false;
        bool ordered = true;
        for (std::size_t first = 0; first < n; first += BlockRecords) {
            const std::size_t want = std::min(BlockRecords, n - first);
            errno = 0;
            const std::size_t got = std::fread(block.data(), DtbRecordSize, want, file.get());
            if (got != want) {
                if (std::ferror(file.get())) return Failed(path, ErrnoText(errno ? errno : EIO));
                return Failed(path, "the file ended early (it was shortened while being read)");
            }
            for (std::size_t j = 0; j < want; ++j) {
                const std::size_t i = first + j;
                TLapDtSample& s = run.Samples.emplace_back();
                DecodeSample(block.data() + j * DtbRecordSize, s);
                if (i == 0) derive = DerivesHeadings(edition, s);
                if (s.Speed > run.MaxSpeed) run.MaxSpeed = s.Speed;
                if (s.Speed < run.MinSpeed) run.MinSpeed = s.Speed;
                if (i > 0) {
                    const TLapDtSample& before = run.Samples[i - 1];
                    if (derive)
                        deriver.Step(static_cast<int>(i), i == n - 1, before, s,
                                     run.Samples[i - 1].Heading, s.Heading);
                    if (!(s.ElapsedSec >= before.ElapsedSec)) ordered = false;  // NaN too
                }
                run.Count = static_cast<std::int32_t>(i + 1);
            }
        }
        run.Duration = run.Samples[n - 1].ElapsedDays;
        run.TimesNonDecreasing = ordered;
        run.Name = RunNameFromPath(path);
        if (edition.MotionAnalysis) {
            const bool alreadyDerived =
                derive && edition.ReaderZeroDisplacement == TZeroDisplacementRule::RepeatPrevious;
            AnalyseMotion(run,
                          alreadyDerived ? TTrackHeadings::AlreadyDerived : TTrackHeadings::Derive);
        }
        out = std::move(run);
        return {TLoadStatus::Added, {}};
    } catch (const std::bad_alloc&) {
        return Failed(path, "not enough memory for " + std::to_string(n) + " samples");
    }
}

TLoadResult LoadDtb(TModel& model, const std::string& path) {
    const int c = model.LapDtCount;
    if (c < 0 || c >= model.MaxSlots || c != static_cast<int>(model.LapDtRecs.size()))
        return Refused();
    TLapDtRec run;
    TLoadResult result = ReadDtbRun(path, model.Edition, run);
    if (result.Status != TLoadStatus::Added) return result;
    try {
        // Room for every slot, so that appending below cannot fail half-way.
        model.LapDtRecs.reserve(static_cast<std::size_t>(model.MaxSlots));
    } catch (const std::bad_alloc&) {
        return Failed(path, "not enough memory");
    }

    if (c == 0) {
        model.SpeedMin = SpeedMinStart;
        model.SpeedMax = 0;
    }
    model.LapDtRecs.push_back(std::move(run));
    AssignSlotRun(model, c, c);
    CalcLapDtState(model.LapDtRecs[c], model.CurTime.Load(), model.SlotStates[c]);
    if (c == 0) {
        model.ViewLat = model.SlotStates[0].Lat;
        model.ViewLon = model.SlotStates[0].Lon;
    }
    model.LapDtCount = c + 1;
    return result;
}
