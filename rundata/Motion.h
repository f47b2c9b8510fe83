#pragma once

#include <vector>

#include "editions/Edition.h"
#include "rundata/LapData.h"
#include "rundata/Model.h"

// Headings derived from positions, the turn analysis, and entering a run into a slot.

inline constexpr long double DeriveMinSpeed = 1.5L;     // km/h: slower samples derive nothing
inline constexpr long double DeviationMinSpeed = 7.0L;  // km/h: slower samples deviate by 0
inline constexpr long double TurnMinSpeed = 15.0L;      // km/h
inline constexpr long double TurnMinDeviation = 10.0L;  // degrees
inline constexpr int TurnMinSamples = 6;                // consecutive qualifying inner samples

// The mean of two headings across the 0/360 seam: 350 and 10 give 360, 300 and 100 give 20.
long double SeamMean(long double prev, long double h);

// Heading of the step from `from` to `to`: north 180, east 270, south 0, west 90. The eastward
// step is scaled by the cosine of the later latitude. False when the positions are equal (or not
// comparable), and `heading` is then unchanged.
bool StepHeading(const TLapDtSample& from, const TLapDtSample& to, long double& heading);

// The heading of the step into sample i from sample i-1, as StepHeading gives it. It reads only
// the two positions, so the steps of a run can be computed in any order, in parallel, before the
// derivation folds them in sequence. Left uninitialised where it is not written: a run's array
// of them is not cleared first.
struct THeadingStep {
    long double Heading;
    bool Moved;  // false: the positions are equal (or not comparable)
};

// Writes steps[i] for every i in [first, last), i >= 1, whose sample is fast enough to derive a
// heading; the derivation reads no other entry. `steps` holds one entry per sample.
void ComputeHeadingSteps(const std::vector<TLapDtSample>& samples, std::size_t first,
                         std::size_t last, THeadingStep* steps);

// The heading derivation as a sequence of steps, so that it can run while samples arrive. Step i
// (from 1) reads samples i-1 and i and writes the target column's entries for both: the smoothed
// heading lands on the earlier sample, and the last sample gets the unsmoothed one. Each entry
// holds the recorded heading until a step writes it.
class THeadingDeriver {
  public:
    explicit THeadingDeriver(TZeroDisplacementRule rule) : rule_(rule) {}

    void Step(int i, bool last, const TLapDtSample& before, const TLapDtSample& at,
              long double& headingBefore, long double& headingAt);
    // The same step with its heading already computed (ComputeHeadingSteps).
    void Apply(int i, bool last, const TLapDtSample& at, const THeadingStep& step,
               long double& headingBefore, long double& headingAt);

  private:
    TZeroDisplacementRule rule_;
    long double prev_ = 0;  // the last derived heading; 0 until the second sample seeds it
};

// The whole pass over the samples' own Heading fields.
void DeriveHeading(std::vector<TLapDtSample>& samples, TZeroDisplacementRule rule);
// The whole pass into the motion records' TrackHeading (one per sample).
void DeriveHeading(const std::vector<TLapDtSample>& samples, std::vector<TLapDtMotion>& motion,
                   TZeroDisplacementRule rule);

// Recorded minus derived heading folded once into -180..180; 0 at speeds not above 7 km/h.
long double HeadingDeviation(long double recorded, long double derived, long double speed);

// Where the track headings of AnalyseMotion come from. A second pass with the repeat-previous
// rule over headings that such a pass already wrote writes the very same values (the pass reads
// only positions and speeds), so the reader of kestr2aviHD2 lets the analysis skip it.
enum class TTrackHeadings {
    Derive,          // derive them from the positions
    AlreadyDerived,  // the samples' headings are already the derived ones (repeat-previous rule)
};

// Fills the run's Motion (one record per sample) with derived headings and their deviations from
// the recorded ones, and sets TurnFlag when more than five consecutive inner samples deviate by
// more than 10 degrees above 15 km/h. Never clears TurnFlag. Deriving, it takes the steps from
// `steps` when given (ComputeHeadingSteps over the whole run).
void AnalyseMotion(TLapDtRec& run, TTrackHeadings track = TTrackHeadings::Derive,
                   const THeadingStep* steps = nullptr);

// The run's duration as a time of day in seconds: rounded to whole milliseconds, whole days
// dropped. A duration that is not finite counts as 0.
long double DurationSeconds(double durationDays);

// Marks `slot` active for run `runIndex` and widens SpeedMin, SpeedMax and EndTime by that run.
// Does nothing when either index is out of range.
void AssignSlotRun(TModel& model, int slot, int runIndex);
