#pragma once

#include <optional>
#include <string>
#include <vector>

#include "composite/Layout.h"
#include "composite/SideBySide.h"
#include "composite/Sync.h"
#include "export/FrameClock.h"
#include "rundata/Units.h"
#include "sessions/SessionRuns.h"

// What the program was asked to do on its command line.
struct TCommandLine {
    enum class TMode { Window, Export, Frame, ListCompressors, WriteDtb, Analysis, Help, Version };
    TMode Mode = TMode::Window;
    std::string Output;               // --export OUT.avi or --frame OUT.png
    std::vector<std::string> Runs;    // RUN.dtb ..., in slot order
    std::string CourseMap;            // --course MAP.pth
    long double Speed = 1;            // --speed 0.5|1|2|4|8
    std::string Compressor;           // --compressor CODE
    int Quality = 10000;              // --quality 0..10000
    long double Zoom = 1;             // --zoom 1..16 in steps of 0.25
    bool Decel = true;                // --decel on|off
    bool Delta = false;               // --delta on|off
    std::optional<long double> Time;  // --time S
    bool Progress = false;            // --progress
    // Onto a camera video: --export OUT.mp4 --onto CAMERA --sync SECONDS [--pip ...] [--span ...]
    std::string Onto;  // --onto CAMERA
    // --sync SECONDS (camera time of the runs' time 0); none for --sync auto or no --sync: then
    // found from the camera's GPS and the runs' GPS times
    std::optional<double> Sync;
    TPipLayout Pip;                    // --pip CORNER,SHARE,OPACITY|full
    TSpanMode Span = TSpanMode::Runs;  // --span runs|video
    // Two or more --onto, each with the --sync after it: one camera per run in slot order ("" for
    // a run without one), side by side in one picture.
    struct TOntoCamera {
        std::string File;
        std::optional<double> Sync;  // none: auto
    };
    std::vector<TOntoCamera> Cameras;
    TSideAlign Align = TSideAlign::Time;                       // --align time|place
    int Width = DefaultSideWidth, Height = DefaultSideHeight;  // --size WxH
    bool PipGiven = false;
    std::string Codec;              // --codec h264|hevc|qtrle|prores|png|vp9 (.mp4/.mov/.webm)
    std::optional<TFrameRate> Fps;  // --fps RATE (.mp4/.mov/.webm; an AVI keeps 66 ms)
    bool Transparent = false;       // --transparent (with --frame)
    // Session files of other loggers among the runs.
    TLapChoice Laps;            // --laps best|all|N[,N...]
    std::optional<TGate> Gate;  // --gate LAT,LON,BEARING[,WIDTH]
    std::string WriteDtbDir;    // --write-dtb DIR
    std::string Lang;           // --lang ja|en: the window's language for this run
    // --units kmh|mph: speeds and the scale bar (outputs: km/h without it; the window: its choice)
    std::optional<TUnits> Units;
    // Where the time goes (TMode::Analysis when neither --export nor --frame is given).
    int Sectors = 0;                                    // --sectors N (2 to 50)
    std::vector<TGate> Splits;                          // --split LAT,LON,BEARING[,WIDTH] ...
    std::vector<std::string> SplitTexts;                // each --split as given
    std::string Report;                                 // --report OUT.csv|.json|.txt
    std::string Plot;                                   // --plot OUT.png
    int PlotWidth = 1600, PlotHeight = 900;             // --plot-size WxH
    TDeltaReference DeltaRef = TDeltaReference::Slot0;  // --delta-ref slot0|best
    int Minisectors = 0;                                // --minisectors N (0: off)
};

// Parses the arguments after the program name (Qt's own options already taken by the
// application). On bad usage returns nothing and sets `error`.
std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                             std::string& error);

// Whether the arguments ask for something other than the window (an export, a snapshot, the
// compressor list, the help or the version): then no display is needed.
bool WantsNoWindow(const std::vector<std::string>& args);

// The usage text of --help.
std::string UsageText(const std::string& program);
