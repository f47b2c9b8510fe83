#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "composite/CompositeOutput.h"
#include "composite/Layout.h"
#include "composite/Sync.h"
#include "rundata/Model.h"

// One composite: the runs laid over a camera video, written as an MP4.
struct TCompositeJob {
    std::string CameraFile;
    // The files of a recording in chapters, CameraFile first, read as one video; empty for
    // CameraFile alone.
    std::vector<std::string> Chapters;
    double Sync = 0;  // camera seconds at which the runs' time 0 happens
    TPipLayout Layout;
    TSpanMode Span = TSpanMode::Runs;
    std::string Output;
    TVideoCodec Codec = TVideoCodec::H264;
    int Crf = 18;
    std::string Preset = X26xPreset;
};

enum class TCompositeFailure {
    None,
    Input,   // the camera file, a sync that misses it, or memory running out ("out of memory")
    Output,  // the file could not be written
};

struct TCompositeResult {
    TCompositeFailure Failure = TCompositeFailure::None;
    std::string Message;
    bool Cancelled = false;     // asked to stop: nothing was written, an earlier file stays
    std::int64_t Pictures = 0;  // pictures written
    bool AudioCopied = false;   // the sound went in as it was (else it was encoded to AAC)
    bool HasAudio = false;
    // What the user should know of a composite that was made, one sentence each (a rotation tag
    // not followed); and whether the camera video ended while the runs went on (both ends, in
    // camera seconds).
    std::vector<std::string> Warnings;
    bool EndsBeforeRuns = false;
    double CameraEnd = 0, RunsEnd = 0;
    std::size_t HeldSoundHighWater = 0;  // packets of sound held before the first picture
    std::size_t ReadQueueHighWater = 0;
    std::size_t WriteQueueHighWater = 0;
};

// The composite, on the calling thread: a reading thread demuxes, decodes and turns the camera
// pictures upright; this thread draws the overlay for each picture's run time (its camera time
// minus the sync, at playback x1) and lays it in; the output's own thread encodes and writes. The
// queues between them are bounded, so memory stays flat over any length of video.
class TCompositeRun {
  public:
    // Pictures read ahead: this many, and no more bytes than this (one 8K picture, eight of 1080p).
    static constexpr std::size_t ReadQueueCapacity = 8;
    static constexpr std::size_t ReadQueueBytes = 64u << 20;
    // Sound read before the first picture is held up to this much; older sound goes (it would
    // be cut off before the picture anyway, unless the file is badly interleaved).
    static constexpr double HeldSoundSeconds = 10;
    static constexpr std::size_t HeldSoundBytes = 16u << 20;

    // `progress` gets the share done (0..1) now and then; `cancel`, when set, ends the run early
    // and removes what it wrote (a video cut short is no video). The model is copied at the
    // start and not touched afterwards.
    static TCompositeResult Run(const TModel& model, const TCompositeJob& job,
                                const std::function<void(double share)>& progress = {},
                                const std::atomic<bool>* cancel = nullptr);
};
