#include "rundata/RunLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "rundata/DtbFormat.h"
#include "rundata/FastPaths.h"
#include "rundata/LapState.h"
#include "rundata/Motion.h"
#include "rundata/SystemFiles.h"

namespace {

constexpr std::size_t BlockRecords = 2048;  // 256 KiB per read: the block stays in the cache
// A run is read in parallel ranges of at least this many samples each, one per processor.
constexpr std::size_t MinRangeRecords = 8192;
constexpr unsigned MaxRanges = 8;

TLoadResult Refused() { return {TLoadStatus::Refused, {}}; }

TLoadResult Failed(const std::string& path, const std::string& reason) {
    return {TLoadStatus::Failed, path + ": " + reason};
}

constexpr int EndedEarly = -1;  // a read error of its own: the file ended before its size

std::string ReadErrorText(int error) {
    return error == EndedEarly ? "the file ended early (it was shortened while being read)"
                               : SystemErrorText(error);
}

// kestr2aviHD2 derives headings only for files whose first heading is exactly due south or north.
bool DerivesHeadings(const TEdition& edition, const TLapDtSample& first) {
    if (edition.HeadingRule == THeadingRule::Always) return true;
    return first.Heading == 0 || first.Heading == 180 || first.Heading == 360;
}

// Reads exactly `size` bytes at `offset`. Returns 0, an errno value, or EndedEarly.
int ReadAt(int fd, std::uint8_t* to, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, size, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno ? errno : EIO;
        }
        if (got == 0) return EndedEarly;
        to += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return 0;
}

// One range of records, read and decoded by one thread into the presized sample array.
struct TRange {
    std::size_t First = 0, Last = 0;  // samples [First, Last)
    std::vector<std::uint8_t> Block;  // the range's read buffer, allocated before it starts
    int Error = 0;                    // as ReadAt returns it
    long double MaxSpeed = 0, MinSpeed = SpeedMinStart;
    bool Ordered = true;  // within the range

    // Decodes the range; with `steps`, also the heading steps into its samples but the first
    // (whose predecessor belongs to the range before).
    void Read(int fd, std::vector<TLapDtSample>& samples, THeadingStep* steps) {
        for (std::size_t first = First; first < Last; first += BlockRecords) {
            const std::size_t want = std::min(BlockRecords, Last - first);
            Error = ReadAt(fd, Block.data(), want * DtbRecordSize,
                           static_cast<std::uint64_t>(first) * DtbRecordSize);
            if (Error != 0) return;
            for (std::size_t j = 0; j < want; ++j) {
                const std::size_t i = first + j;
                TLapDtSample& s = samples[i];
                DecodeSample(Block.data() + j * DtbRecordSize, s);
                if (s.Speed > MaxSpeed) MaxSpeed = s.Speed;
                if (s.Speed < MinSpeed) MinSpeed = s.Speed;
                if (i > First && !(s.ElapsedSec >= samples[i - 1].ElapsedSec)) Ordered = false;
            }
            if (steps)
                ComputeHeadingSteps(samples, std::max(first, First + 1), first + want, steps);
        }
    }
};

}  // namespace

std::size_t ReaderRangeCount(std::size_t n) {
    unsigned most = MaxRanges;  // forced fast: as many as the run allows, whatever the machine
    if (PathChoice() == TPathChoice::Plain) most = 1;
    if (PathChoice() == TPathChoice::Machine)
        most = std::clamp(std::thread::hardware_concurrency(), 1u, MaxRanges);
    return std::clamp<std::size_t>(n / MinRangeRecords, 1, most);
}

std::string RunNameFromPath(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

TLoadResult ReadDtbRun(const std::string& path, const TEdition& edition, TLapDtRec& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, ec)) || ec)
        return Refused();
    // Not blocking, so that a file swapped for a named pipe meanwhile cannot hang the open; the
    // file's own status below refuses it.
    const TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen()) return Failed(path, SystemErrorText(errno));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return Failed(path, SystemErrorText(errno));
    // An empty file holds no last sample to take the duration from: not a run file either.
    if (!S_ISREG(info.st_mode) || info.st_size <= 0) return Refused();
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size % DtbRecordSize != 0) return Refused();
    const std::uint64_t count = size / DtbRecordSize;
    if (count > static_cast<std::uint64_t>(MaxDtbSamples))
        return Failed(path, "too many samples for one run (" + std::to_string(count) +
                                ", at most " + std::to_string(MaxDtbSamples) + ")");
    const auto n = static_cast<std::size_t>(count);

    try {
        // The first record decides whether headings are derived while reading.
        std::uint8_t firstRecord[DtbRecordSize];
        if (const int error = ReadAt(file.Get(), firstRecord, DtbRecordSize, 0); error != 0)
            return Failed(path, ReadErrorText(error));
        const bool derive = DerivesHeadings(edition, DecodeSample(firstRecord));
        const bool alreadyDerived =
            derive && edition.ReaderZeroDisplacement == TZeroDisplacementRule::RepeatPrevious;
        const bool analyse = edition.MotionAnalysis;

        TLapDtRec run;
        run.Samples.resize(n);
        // The heading steps are the costly part of a derivation: computed by the ranges' threads.
        std::unique_ptr<THeadingStep[]> steps;
        if (derive || (analyse && !alreadyDerived)) steps.reset(new THeadingStep[n]);

        const std::size_t ranges = ReaderRangeCount(n);
        std::vector<TRange> range(ranges);
        for (std::size_t r = 0; r < ranges; ++r) {
            range[r].First = n * r / ranges;
            range[r].Last = n * (r + 1) / ranges;
            range[r].Block.resize(std::min(BlockRecords, range[r].Last - range[r].First) *
                                  DtbRecordSize);
        }
        {
            std::vector<std::thread> helpers;
            helpers.reserve(ranges - 1);
            for (std::size_t r = 1; r < ranges; ++r) {
                try {
                    helpers.emplace_back(
                        [&, r] { range[r].Read(file.Get(), run.Samples, steps.get()); });
                } catch (...) {  // no thread could be started: read the range here
                    range[r].Read(file.Get(), run.Samples, steps.get());
                }
            }
            range[0].Read(file.Get(), run.Samples, steps.get());
            for (std::thread& t : helpers) t.join();
        }

        bool ordered = true;
        for (const TRange& r : range) {
            if (r.Error != 0) return Failed(path, ReadErrorText(r.Error));
            run.MaxSpeed = std::max(run.MaxSpeed, r.MaxSpeed);
            run.MinSpeed = std::min(run.MinSpeed, r.MinSpeed);
            ordered = ordered && r.Ordered;
            if (r.First > 0) {  // the step across the seam between two ranges
                ordered = ordered &&
                          run.Samples[r.First].ElapsedSec >= run.Samples[r.First - 1].ElapsedSec;
                if (steps) ComputeHeadingSteps(run.Samples, r.First, r.First + 1, steps.get());
            }
        }
        run.Count = static_cast<std::int32_t>(n);
        if (derive) {
            THeadingDeriver deriver(edition.ReaderZeroDisplacement);
            for (std::size_t i = 1; i < n; ++i)
                deriver.Apply(static_cast<int>(i), i == n - 1, run.Samples[i], steps[i],
                              run.Samples[i - 1].Heading, run.Samples[i].Heading);
        }
        run.Duration = run.Samples[n - 1].ElapsedDays;
        run.TimesNonDecreasing = ordered;
        run.Name = RunNameFromPath(path);
        if (analyse) {
            if (alreadyDerived)
                AnalyseMotion(run, TTrackHeadings::AlreadyDerived);
            else
                AnalyseMotion(run, TTrackHeadings::Derive, steps.get());
        }
        out = std::move(run);
        return {TLoadStatus::Added, {}};
    } catch (const std::bad_alloc&) {
        return Failed(path, "not enough memory for " + std::to_string(n) + " samples");
    }
}

TLoadResult MakeRunFromSamples(std::vector<TLapDtSample> samples, const TEdition& edition,
                               std::string name, TLapDtRec& out) {
    if (samples.empty() || samples.size() > static_cast<std::size_t>(MaxDtbSamples))
        return Refused();
    try {
        TLapDtRec run;
        run.Samples = std::move(samples);
        const std::size_t n = run.Samples.size();
        const bool derive = DerivesHeadings(edition, run.Samples[0]);
        bool ordered = true;
        for (std::size_t i = 0; i < n; ++i) {
            const TLapDtSample& s = run.Samples[i];
            if (s.Speed > run.MaxSpeed) run.MaxSpeed = s.Speed;
            if (s.Speed < run.MinSpeed) run.MinSpeed = s.Speed;
            if (i > 0 && !(s.ElapsedSec >= run.Samples[i - 1].ElapsedSec)) ordered = false;
        }
        run.Count = static_cast<std::int32_t>(n);
        if (derive) DeriveHeading(run.Samples, edition.ReaderZeroDisplacement);
        run.Duration = run.Samples[n - 1].ElapsedDays;
        run.TimesNonDecreasing = ordered;
        if (edition.MotionAnalysis)
            AnalyseMotion(run, derive && edition.ReaderZeroDisplacement ==
                                             TZeroDisplacementRule::RepeatPrevious
                                   ? TTrackHeadings::AlreadyDerived
                                   : TTrackHeadings::Derive);
        run.Name = std::move(name);
        out = std::move(run);
        return {TLoadStatus::Added, {}};
    } catch (const std::bad_alloc&) {
        return {TLoadStatus::Failed, name + ": not enough memory"};
    }
}

TLoadResult AddRun(TModel& model, TLapDtRec run) {
    const int c = model.LapDtCount;
    if (c < 0 || c >= model.MaxSlots || c != static_cast<int>(model.LapDtRecs.size()) ||
        run.Samples.empty())
        return Refused();
    try {
        // Room for every slot, so that appending below cannot fail half-way.
        model.LapDtRecs.reserve(static_cast<std::size_t>(model.MaxSlots));
    } catch (const std::bad_alloc&) {
        return Failed(run.Name, "not enough memory");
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
    return {TLoadStatus::Added, {}};
}

TLoadResult LoadDtb(TModel& model, const std::string& path) {
    const int c = model.LapDtCount;
    if (c < 0 || c >= model.MaxSlots || c != static_cast<int>(model.LapDtRecs.size()))
        return Refused();
    TLapDtRec run;
    TLoadResult result = ReadDtbRun(path, model.Edition, run);
    if (result.Status != TLoadStatus::Added) return result;
    TLoadResult added = AddRun(model, std::move(run));
    if (added.Status == TLoadStatus::Failed) added.Message = path + ": not enough memory";
    return added;
}
