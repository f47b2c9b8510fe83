#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "editions/Edition.h"
#include "rundata/Gate.h"
#include "rundata/LapData.h"
#include "rundata/LapDelta.h"
#include "rundata/Units.h"

inline constexpr long double EarthRadius = 6367444.5L;  // metres, radius of the view projection
inline constexpr long double Pi = 3.141592653589793238462643383279502884L;

// An extended value shared between the main thread and the export clock thread. The clock writes
// it between frames while a repaint may read it; a 16-byte long double has no lock-free atomic, so
// a small lock guards it. A copy takes the value as it is at that moment (a model is copied
// whole for a job on another thread).
class TSharedTime {
  public:
    TSharedTime() = default;
    TSharedTime(const TSharedTime& other) : value_(other.Load()) {}
    TSharedTime& operator=(const TSharedTime& other) {
        if (this != &other) Store(other.Load());
        return *this;
    }
    long double Load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void Store(long double v) {
        std::lock_guard lock(mutex_);
        value_ = v;
    }

  private:
    mutable std::mutex mutex_;
    long double value_ = 0;
};

enum class TDeltaReference { Slot0, Best };

// One piece of the course (a stretch of the reference lap) and the slot that was fastest through
// it.
struct TMinisectorPiece {
    std::vector<TPathPoint> Points;
    int Slot = 0;
};

// The program-wide values: the loaded runs, the display slots and their states, the current and
// end times, the speed range, the view values and the course map. One object per window or
// headless export; nothing here is global. A job on another thread works on a copy (the copy
// constructor copies every field; the edition is shared, so a model cannot be assigned).
//
// Invariants whenever no operation is running:
//  1. LapDtCount == LapDtRecs.size() <= MaxSlots.
//  2. Slots 0..LapDtCount-1 are active and slot k shows run k; the other slots are inactive.
//  3. Every run has Count == Samples.size(), and with motion analysis Motion.size() == Count.
//  4. SpeedMin, SpeedMax, EndTime are the least MinSpeed, greatest MaxSpeed and greatest duration
//     in seconds of the loaded runs; 9999.9, 0 and 0 with no run loaded.
//  5. SlotStates[k] is the state of run k at CurTime as last computed.
struct TModel {
    explicit TModel(const TEdition& edition) : Edition(edition), MaxSlots(edition.MaxSlots) {}

    const TEdition& Edition;
    const int MaxSlots;

    std::vector<TLapDtRec> LapDtRecs;
    std::int32_t LapDtCount = 0;
    std::array<TViewSlot, MaxSlotsLimit> Slots{};
    std::array<TLapDtState, MaxSlotsLimit> SlotStates{};

    TSharedTime CurTime;  // seconds
    long double EndTime = 0;
    long double SpeedMin = SpeedMinStart;
    long double SpeedMax = 0;

    // View: centre in degrees and scale in pixels per metre (1 to 16 in steps of 0.25).
    long double ViewLat = 0;
    long double ViewLon = 0;
    long double ViewScale = 1.0L;

    std::vector<TPathRec> PathRecs;  // the course map, polylines in file order
    std::int32_t PathCount = 0;      // always PathRecs.size()

    long double PlaySpeed = 1.0L;  // export speed factor: 0.5, 1, 2, 4 or 8
    bool DecelDisplay = true;      // dotted deceleration segments on the traces
    bool LapDeltaDisplay = false;  // each run's gap to slot 0 after its lap line
    // Where the gaps' searches got to, kept between frames so that a replay costs little; the gaps
    // themselves depend on the time alone, so drawing may update this on a const model.
    mutable TLapDeltas LapDeltas;
    // The run the gaps are measured to: slot 0's, or the fastest loaded lap.
    TDeltaReference DeltaReference = TDeltaReference::Slot0;
    // The unit of the speeds shown (bars, lap lines, plots, report) and of the scale bar.
    TUnits Units = TUnits::Kmh;

    // Sector lines in lap order (from the command line, the session file or the window).
    std::vector<TGate> SectorLines;
    // The minisectors drawn over the traces, each piece of the course in its fastest run's colour;
    // none when they are off. Made by the analysis when the runs or the count change.
    std::vector<TMinisectorPiece> Minisectors;

    std::int32_t SavedCodecIndex = 0;  // compressor list position read from the settings file
    std::string DocumentsDir;          // the user's documents folder, no trailing separator
    std::string DataRootDir;           // DocumentsDir + "/Kestrane/"
    std::string ExeDir;                // the program's folder, with a trailing separator
};
