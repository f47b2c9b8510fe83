#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "composite/CompositeOutput.h"
#include "composite/CompositeRun.h"
#include "composite/Layout.h"
#include "rundata/Model.h"

// Several runs' camera videos in one picture, each pane in sync with its own run: two side by
// side, three or four in a 2 x 2 grid, in slot order, with the overlay of all runs laid over the
// grid and a label on each pane.

// How the panes are lined up: each at its own run time (the faster run's pane holds its last
// picture until the slowest ends), or by place along the lap (the reference pane in real time,
// every other pane at the moment its car passed the reference's place).
enum class TSideAlign { Time, Place };

inline constexpr int MaxSidePanes = 4;
inline constexpr int DefaultSideWidth = 1920, DefaultSideHeight = 1080;

struct TSideBySideJob {
    // Per slot, in slot order: the camera file ("" for a run drawn in the overlay only) and the
    // camera time at which that run's time 0 happens. Slot 0, the reference, needs a camera.
    struct TCamera {
        TCamera(std::string file = {}, double sync = 0, std::vector<std::string> chapters = {})
            : File(std::move(file)), Sync(sync), Chapters(std::move(chapters)) {}
        std::string File;
        double Sync = 0;
        // The files of a recording in chapters, File first, read as one video; empty for File
        // alone.
        std::vector<std::string> Chapters;
    };
    std::vector<TCamera> Cameras;
    TSideAlign Align = TSideAlign::Time;
    int Width = DefaultSideWidth, Height = DefaultSideHeight;  // even
    // Where the overlay lies over the grid; none: centred at the bottom, 40 % of the width.
    std::optional<TPipLayout> Layout;
    std::string Output;
    TVideoCodec Codec = TVideoCodec::H264;
    int Crf = 18;
    std::string Preset = X26xPreset;
};

struct TSideBySideResult {
    TCompositeFailure Failure = TCompositeFailure::None;
    std::string Message;
    bool Cancelled = false;  // asked to stop: nothing was written, an earlier file stays
    std::int64_t Pictures = 0;
    bool HasAudio = false;     // the reference camera's sound went in
    bool AudioCopied = false;  // as it was (else encoded to AAC)
    std::vector<std::string> Warnings;
    // The files of every camera recording read in chapters, each recording's in order.
    std::vector<std::string> Chapters;
    // The reference run's time of the first picture and the pictures' rate (that of the
    // reference camera): picture i shows run time Start + i / FrameRate.
    double Start = 0;
    AVRational FrameRate{30, 1};
};

// The box of pane `index` (of `count`, 1 to 4) for a picture of pictureWidth x pictureHeight in an
// output of width x height: its cell of the grid, the picture's shape kept, centred, even.
TPipBox SidePaneBox(int index, int count, int width, int height, int pictureWidth,
                    int pictureHeight);

// "WxH", both even, 64 to 7680 by 64 to 4320; nothing, with a message, otherwise.
std::optional<std::pair<int, int>> ParseSideSize(const std::string& text, std::string& error);

class TSideBySideRun {
  public:
    // Each pane's pictures read ahead: this many, and no more bytes than this.
    static constexpr std::size_t ReadQueueCapacity = 6;
    static constexpr std::size_t ReadQueueBytes = 64u << 20;

    // As TCompositeRun::Run: `progress` gets the share done now and then; `stop` ends the run
    // early and removes what was written; the model is copied at the start.
    static TSideBySideResult Run(const TModel& model, const TSideBySideJob& job,
                                 const std::function<void(double share)>& progress = {},
                                 const std::atomic<bool>* stop = nullptr);
};
