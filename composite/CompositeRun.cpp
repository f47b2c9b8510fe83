/*
 * Lays the runs' overlay over a span of the camera video and writes the result as MP4. A reading
 * thread pulls camera items, drops pictures outside the span, filters sound through TSoundStart
 * and pushes into a bounded queue. The main loop holds sound until the first picture opens the
 * output, using that picture's time as origin. It then blends the overlay into each picture,
 * rebases its pts to 0 and hands it to TCompositeOutput. After the loop, cancellation, read
 * errors, a missing picture and a cut-short file are checked before Finish; memory failures are
 * reported as input failures.
 */
#include "composite/CompositeRun.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "composite/Blend.h"
#include "composite/CameraReader.h"
#include "composite/PictureCopies.h"
#include "export/BoundedQueue.h"

extern "C" {
#include <libavutil/timecode.h>
}

namespace {

// A stamp this close before the first picture still counts as its moment.
constexpr double StampTolerance = 0.0005;
// A camera file whose pictures stop this much before its stated end was cut short.
constexpr double EarlyEndTolerance = 1.0;
// The sound packet before a moment starts at most this long before it (1024 samples at 8 kHz).
constexpr double SoundLead = 0.25;

// Three decimals: 12.3456 gives "12.346".
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

// Runs that end this little after the camera video's stated end are not said to go on past it.
constexpr double EndTolerance = 0.05;

// The timecode `seconds` after a picture of timecode `start`; the start itself when it cannot be
// counted on.
std::string TimecodeAfter(const std::string& start, AVRational rate, double seconds) {
    constexpr double MaxFrames = 1e9;
    if (start.empty() || rate.num <= 0 || rate.den <= 0 || !std::isfinite(seconds)) return start;
    // For example, 10.5 s at 30/1 gives 315 frames. A count of 0 (a first picture at the camera's
    // start) keeps the start timecode.
    const double frames = std::round(seconds * av_q2d(rate));
    AVTimecode tc{};
    if (frames <= 0 || frames > MaxFrames ||
        av_timecode_init_from_string(&tc, rate, start.c_str(), nullptr) < 0)
        return start;
    char text[AV_TIMECODE_STR_SIZE];
    return av_timecode_make_string(&tc, text, static_cast<int>(frames));
}

// Filled by the reading thread and read by the main thread only after it is joined.
struct TReadOutcome {
    bool Failed = false;
    std::string Error;
    double LastPictureTime = -1;
    bool ReachedEnd = false;  // the file ended before the span did
};

}  // namespace

TCompositeResult TCompositeRun::Run(const TModel& model, const TCompositeJob& job,
                                    const std::function<void(double)>& progress,
                                    const std::atomic<bool>* cancel) {
    TCompositeResult result;
    // Returns the result itself so each caller can write return failInput(...).
    const auto failInput = [&](const std::string& message) {
        result.Failure = TCompositeFailure::Input;
        result.Message = message;
        return result;
    };
    TCameraReader reader;
    std::string error;
    // Chapters, when given, are read as one video; otherwise the single camera file.
    if (!reader.Open(job.Chapters.empty() ? std::vector<std::string>{job.CameraFile} : job.Chapters,
                     error))
        return failInput(error);
    const TCameraInfo info = reader.Info();
    if (model.LapDtCount <= 0) return failInput("no runs to lay over the camera video");
    const auto span = CompositeSpan(job.Span, job.Sync, model.EndTime, info.Duration);
    if (!span)
        return failInput(job.CameraFile + ": the runs (from " + Seconds(job.Sync) + " s for " +
                         Seconds(static_cast<double>(model.EndTime)) +
                         " s) lie entirely outside the camera video (0 to " +
                         Seconds(info.Duration) + " s); check --sync");
    const double spanStart = span->Start;
    // The last pictures may stamp past the container's stated duration: a span up to the end of
    // the video takes them all.
    const double spanEnd = (job.Span == TSpanMode::Video || span->End >= info.Duration - 1e-6)
                               ? std::numeric_limits<double>::infinity()
                               : span->End;
    result.HasAudio = info.HasAudio;
    reader.SetAudioWanted(info.HasAudio);
    // Sound copied as it is keeps the packet before its start (see TSoundStart).
    const bool copySound = info.HasAudio && reader.AudioStream() != nullptr &&
                           Mp4CarriesAudio(reader.AudioStream()->codecpar->codec_id);
    // The sound's packet before the span is read too (see TSoundStart).
    if (spanStart > 0 &&
        !reader.Seek(std::max(0.0, spanStart - (copySound ? SoundLead : 0.0)), error))
        return failInput(error);

    TBoundedQueue<TCameraItem> read(ReadQueueCapacity, ReadQueueBytes, CameraItemBytes);
    std::atomic<bool> abandon{false};
    TReadOutcome outcome;
    // Runs on the reading thread until both streams pass the span's end, the file ends, a read
    // fails or abandon is set.
    const auto readAll = [&] {
        TSoundStart soundFrom(spanStart, copySound);
        bool videoDone = false, audioDone = !info.HasAudio;
        while (!(videoDone && audioDone) && !abandon) {
            TCameraItem item;
            std::string readError;
            const TReadStatus st = reader.Next(item, readError);
            if (st == TReadStatus::End) {
                outcome.ReachedEnd = !videoDone;
                break;
            }
            if (st == TReadStatus::Error) {
                outcome.Failed = true;
                outcome.Error = readError;
                break;
            }
            const bool picture = item.Kind == TCameraItem::TKind::Picture;
            bool& done = picture ? videoDone : audioDone;
            // Only pictures are cut at the span's start here; sound is left to TSoundStart, which
            // keeps the packet just before it.
            if (done || (picture && item.Time < spanStart - StampTolerance)) continue;
            // A stream's first item at or past the span's end marks that stream done; later items
            // of it are skipped.
            if (item.Time >= spanEnd) {
                done = true;
                continue;
            }
            if (picture) outcome.LastPictureTime = item.Time;
            bool pushed = true;
            if (picture)
                pushed = read.Push(std::move(item));
            else
                for (TCameraItem& sound : soundFrom.Take(std::move(item)))
                    if (!(pushed = read.Push(std::move(sound)))) break;
            // Push fails once the main thread abandons the queue, so reading stops.
            if (!pushed) break;
        }
        // Closing lets the main loop pop what is left, then end.
        read.Close();
    };
    std::thread reading;
    try {
        reading = std::thread(readAll);
    } catch (const std::system_error&) {  // no room for the thread's stack
        return failInput(OutOfMemoryText);
    }

    TOverlayFrames overlay(model, job.Layout);
    const TPipBox box =
        PipBox(job.Layout, info.Width, info.Height, overlay.Width(), overlay.Height());
    TOverlayBlender blender(box, info);
    TPictureCopies copies;
    TCompositeOutput output;
    bool opened = false;
    double originTime = 0;
    std::int64_t originPts = 0;
    // The first picture may arrive after sound near it, so sound read before it is kept. The
    // oldest is dropped past HeldSoundBytes or HeldSoundSeconds, but at least one is always kept.
    std::deque<TCameraItem> heldAudio;     // sound read before the first picture
    std::optional<TSoundStart> soundFrom;  // from the first picture on
    std::size_t heldBytes = 0;
    // -1 forces SetOverlay on the first picture.
    long double shownRunTime = -1;
    const double progressSpan =
        std::isfinite(spanEnd) ? spanEnd - spanStart : std::max(1e-3, info.Duration - spanStart);

    // Sets the flag and abandons the queue so the reader stops whether it is reading or waiting to
    // push, then joins it.
    const auto finishReading = [&] {
        abandon = true;
        read.Abandon();
        reading.join();
    };
    const auto cancelled = [&] { return cancel != nullptr && *cancel; };
    // Memory running out is told as an input that cannot be read is (the file is not at fault).
    const auto failOutput = [&](const std::string& message) {
        finishReading();
        const bool memory = output.OutOfMemory();
        output.Discard();
        result.Failure = memory ? TCompositeFailure::Input : TCompositeFailure::Output;
        result.Message = message;
        return result;
    };
    const auto failMemory = [&] {
        finishReading();
        output.Discard();
        result.Failure = TCompositeFailure::Input;
        result.Message = OutOfMemoryText;
        return result;
    };

    while (auto item = read.Pop()) {
        // Leaving the loop here still reaches finishReading below, before the cancellation is
        // reported.
        if (cancelled()) break;
        if (item->Kind == TCameraItem::TKind::Audio) {
            if (!opened) {
                heldBytes += static_cast<std::size_t>(item->Audio->size);
                heldAudio.push_back(std::move(*item));
                while (heldAudio.size() > 1 &&
                       (heldBytes > HeldSoundBytes ||
                        heldAudio.back().Time - heldAudio.front().Time > HeldSoundSeconds)) {
                    heldBytes -= static_cast<std::size_t>(heldAudio.front().Audio->size);
                    heldAudio.pop_front();
                }
                result.HeldSoundHighWater = std::max(result.HeldSoundHighWater, heldAudio.size());
                continue;
            }
            // This second filter starts at the first picture's time, not at spanStart, so sound
            // lines up with the output's origin.
            for (TCameraItem& sound : soundFrom->Take(std::move(*item)))
                if (!output.Write(std::move(sound), error)) return failOutput(error);
            continue;
        }
        AVFrame& picture = *item->Picture;
        if (!opened) {
            // The first picture fixes the origin: its pts becomes 0 and its time starts the
            // creation time and timecode.
            originTime = item->Time;
            originPts = picture.pts;
            TCompositeOutputSettings settings;
            settings.FileName = job.Output;
            settings.Codec = job.Codec;
            settings.Crf = job.Crf;
            settings.Preset = job.Preset;
            settings.Width = info.Width;
            settings.Height = info.Height;
            settings.TimeBase = info.TimeBase;
            settings.FrameRate = info.FrameRate;
            settings.ColorSpace = info.ColorSpace;
            settings.Primaries = info.Primaries;
            settings.Transfer = info.Transfer;
            settings.PixelFormat = info.PictureFormat;
            settings.CreationTime = CreationTimeAfter(info.CreationTimeText, originTime);
            settings.Timecode = TimecodeAfter(info.Timecode, info.FrameRate, originTime);
            settings.Audio = reader.AudioStream();
            // Audio stamps are in the file's own time, so the camera's stream start is added to
            // the picture's time.
            settings.OriginSeconds = info.StreamStart + originTime;
            if (!output.Open(settings, error)) return failOutput(error);
            opened = true;
            soundFrom.emplace(originTime, copySound);
            for (TCameraItem& held : heldAudio)
                for (TCameraItem& sound : soundFrom->Take(std::move(held)))
                    if (!output.Write(std::move(sound), error)) return failOutput(error);
            heldAudio.clear();
        }
        const long double runTime = RunTimeAt(item->Time, job.Sync, model.EndTime);
        // Skips SetOverlay when runTime repeats, for example on pictures held before the runs'
        // start or after their end.
        if (runTime != shownRunTime) {  // held before the start and after the end
            blender.SetOverlay(overlay.At(runTime));
            shownRunTime = runTime;
        }
        // The picture is made writable before blending draws into it.
        if (!copies.MakeWritable(picture)) return failMemory();
        blender.Blend(picture);
        picture.pts -= originPts;
        // Measured before the item is moved into the output.
        const double done = item->Time - spanStart;
        if (!output.Write(std::move(*item), error)) return failOutput(error);
        if (progress) progress(std::clamp(done / progressSpan, 0.0, 1.0));
    }
    // The reader is joined before outcome is read.
    finishReading();
    result.ReadQueueHighWater = read.HighWater();
    result.WriteQueueHighWater = output.QueueHighWater();

    if (cancelled()) {
        output.Discard();
        result.Cancelled = true;
        return result;
    }
    if (outcome.Failed) {
        output.Discard();
        return failInput(outcome.Error);
    }
    if (!opened) {
        output.Discard();
        return failInput(job.CameraFile + ": the camera video holds no pictures" +
                         (spanStart > 0 ? " in the span of the runs" : ""));
    }
    const double expectedEnd = std::min(span->End, info.Duration);
    // For example, with an expected end of 60 s and a last picture at 55 s, 56 < 60, so the file
    // is refused as cut short.
    if (outcome.ReachedEnd && outcome.LastPictureTime + EarlyEndTolerance < expectedEnd) {
        output.Discard();
        return failInput(job.CameraFile + ": the camera video ends early, at " +
                         Seconds(outcome.LastPictureTime) + " s of " + Seconds(info.Duration) +
                         " s (cut short or removed while it was read)");
    }
    result.AudioCopied = output.AudioCopied();
    // On failure Finish has already removed its temporary.
    if (!output.Finish(error)) {
        result.Failure =
            output.OutOfMemory() ? TCompositeFailure::Input : TCompositeFailure::Output;
        result.Message = error;
        return result;
    }
    result.Pictures = output.PicturesWritten();
    result.Warnings = info.Warnings;
    const double runsEnd = job.Sync + static_cast<double>(model.EndTime);
    // Runs ending more than EndTolerance past the camera's stated duration are reported, not
    // refused: 60.04 against 60 passes unflagged.
    if (runsEnd > info.Duration + EndTolerance) {
        result.EndsBeforeRuns = true;
        result.CameraEnd = info.Duration;
        result.RunsEnd = runsEnd;
    }
    if (progress) progress(1.0);
    return result;
}
