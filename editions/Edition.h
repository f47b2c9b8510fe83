#pragma once

#include <string_view>

// Everything in which the three programs differ. Code reads these values at run time; there is
// no compile-time switch per edition.

// When the reader replaces the recorded headings by headings derived from positions.
enum class THeadingRule {
    WhenFirstHeadingCardinal,  // only when sample 0's heading is exactly 0, 180 or 360
    Always,
};

// What the heading derivation does when two consecutive positions are equal.
enum class TZeroDisplacementRule {
    RepeatPrevious,  // the previous derived heading is repeated
    UseRecorded,     // the sample's recorded heading is used and the smoothing restarts from it
};

struct TEdition {
    std::string_view ProgramName;       // program file name
    std::string_view Caption;           // main window caption
    std::string_view ApplicationTitle;  // application title
    std::string_view SettingsFileName;  // in the program's folder
    int FrameWidth;                     // view and video frame size
    int FrameHeight;
    int MaxSlots;  // display slots
    // Window layout.
    int ClientWidth;
    int ClientHeight;
    int Panel1Height;
    int LowerRowTop;      // top of the lower button row
    int RightColumnLeft;  // left edge of ComboBox1, ButtonSetup, ButtonGo
    int ProgressRight;    // right edge of LabelProgress
    bool HasMaximizeButton;
    // Driving data.
    THeadingRule HeadingRule;
    TZeroDisplacementRule ReaderZeroDisplacement;  // the rule inside the .dtb reader
    bool MotionAnalysis;                           // AnalyseMotion, TurnFlag and the arrow marker
    bool LabelColourFromSlot;                      // a loaded run colours its slot label
};

inline constexpr TEdition EditionHD2{
    .ProgramName = "kestr2aviHD2",
    .Caption = "Kestrane to AVI HD Ver0.3",
    .ApplicationTitle = "Kestr2Avi",
    .SettingsFileName = "Kestr2AviHD2.ini",
    .FrameWidth = 1280,
    .FrameHeight = 720,
    .MaxSlots = 6,
    .ClientWidth = 722,
    .ClientHeight = 589,
    .Panel1Height = 143,
    .LowerRowTop = 115,
    .RightColumnLeft = 568,
    .ProgressRight = 561,
    .HasMaximizeButton = true,
    .HeadingRule = THeadingRule::WhenFirstHeadingCardinal,
    .ReaderZeroDisplacement = TZeroDisplacementRule::RepeatPrevious,
    .MotionAnalysis = true,
    .LabelColourFromSlot = true,
};

inline constexpr TEdition EditionHD{
    .ProgramName = "kestr2aviHD",
    .Caption = "Kestrane to AVI HD Ver0.1",
    .ApplicationTitle = "Kestr2Avi",
    .SettingsFileName = "Kestr2AviHD.ini",
    .FrameWidth = 1280,
    .FrameHeight = 720,
    .MaxSlots = 4,
    .ClientWidth = 722,
    .ClientHeight = 589,
    .Panel1Height = 107,
    .LowerRowTop = 76,
    .RightColumnLeft = 568,
    .ProgressRight = 561,
    .HasMaximizeButton = true,
    .HeadingRule = THeadingRule::Always,
    .ReaderZeroDisplacement = TZeroDisplacementRule::UseRecorded,
    .MotionAnalysis = false,
    .LabelColourFromSlot = false,
};

inline constexpr TEdition EditionSD{
    .ProgramName = "kestr2avi",
    .Caption = "Kestrane to AVI Ver0.4",
    .ApplicationTitle = "Kestr2Avi",
    .SettingsFileName = "Kestr2Avi.ini",
    .FrameWidth = 720,
    .FrameHeight = 480,
    .MaxSlots = 4,
    .ClientWidth = 730,
    .ClientHeight = 596,
    .Panel1Height = 107,
    .LowerRowTop = 76,
    .RightColumnLeft = 576,
    .ProgressRight = 569,
    .HasMaximizeButton = false,
    .HeadingRule = THeadingRule::Always,
    .ReaderZeroDisplacement = TZeroDisplacementRule::UseRecorded,
    .MotionAnalysis = false,
    .LabelColourFromSlot = false,
};

inline constexpr const TEdition* AllEditions[] = {&EditionHD2, &EditionHD, &EditionSD};

// The edition whose program file is `name`, or nullptr.
const TEdition* FindEdition(std::string_view programName);
