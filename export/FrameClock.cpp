/*
 * Turns frame-rate text into exact fractions and back, and lists the run times at which an export
 * makes its frames. ParseFrameRate tries the NTSC decimals first, then a Num/Den pair, then a
 * decimal, then a whole number, and every path but the first ends in Checked. Times and FrameCount
 * walk the same loop through After, so they agree on the number of frames.
 */
#include "export/FrameClock.h"

#include <charconv>
#include <cmath>
#include <numeric>

#include "export/ExportClock.h"

namespace {

// Text must match exactly, so "29.97" gives 30000/1001 where the decimal path would make 2997/100.
struct TNtscRate {
    const char* Text;
    int Num;
};
// Decimals that editors and cameras show for the 1000/1001 rates.
constexpr TNtscRate NtscRates[] = {
    {"23.976", 24000}, {"29.97", 30000}, {"47.952", 48000}, {"59.94", 60000}, {"119.88", 120000}};
constexpr int NtscDen = 1001;

// Only text that is one integer and nothing more; empty text, trailing characters or an overflow
// give nothing. A leading minus passes, so callers check signs themselves.
std::optional<long long> Whole(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Reduced first, so "50/2" becomes 25/1; the range test multiplies by den instead of dividing,
// which keeps it exact: 1/2 fails because 1 < 1 x 2.
std::optional<TFrameRate> Checked(long long num, long long den) {
    if (num <= 0 || den <= 0) return std::nullopt;
    const long long g = std::gcd(num, den);
    num /= g;
    den /= g;
    // Within 1..240 frames per second, as whole-number fractions.
    if (num < MinFramesPerSecond * den || num > MaxFramesPerSecond * den) return std::nullopt;
    if (num > 1'000'000'000 || den > 1'000'000'000) return std::nullopt;
    return TFrameRate{static_cast<int>(num), static_cast<int>(den)};
}

}  // namespace

std::optional<TFrameRate> ParseFrameRate(const std::string& text) {
    for (const TNtscRate& r : NtscRates)
        if (text == r.Text) return TFrameRate{r.Num, NtscDen};
    if (const auto slash = text.find('/'); slash != std::string::npos) {
        const auto num = Whole(std::string_view(text).substr(0, slash));
        const auto den = Whole(std::string_view(text).substr(slash + 1));
        if (!num || !den) return std::nullopt;
        return Checked(*num, *den);
    }
    // Digits over a power of ten: "12.5" is 125/10, reduced to 25/2; "25." fails because its empty
    // fraction is no integer.
    if (const auto dot = text.find('.'); dot != std::string::npos) {
        const std::string_view digits = std::string_view(text).substr(dot + 1);
        const auto whole = Whole(std::string_view(text).substr(0, dot));
        const auto fraction = Whole(digits);
        if (!whole || !fraction || *whole < 0 || *fraction < 0 || digits.size() > 6)
            return std::nullopt;
        long long scale = 1;
        for (std::size_t i = 0; i < digits.size(); ++i) scale *= 10;
        return Checked(*whole * scale + *fraction, scale);
    }
    const auto whole = Whole(text);
    if (!whole) return std::nullopt;
    return Checked(*whole, 1);
}

std::string FrameRateText(TFrameRate rate) {
    if (rate.Den == 1) return std::to_string(rate.Num);
    return std::to_string(rate.Num) + "/" + std::to_string(rate.Den);
}

TFrameClock::TFrameClock(long double endTime, long double playSpeed, TFrameRate rate)
    : endTime_(endTime), playSpeed_(playSpeed), rate_(rate) {}

// Away from 66 ms, t is unused and frame k+1 falls at (k+1) x Den x playSpeed / Num: at 30000/1001
// and speed 1, frame 1 is at about 0.03337. Only the exact pair 1000/66 takes the first path; a
// parsed "1000/66" is reduced to 500/33.
long double TFrameClock::After(long double t, std::int64_t k) const {
    if (rate_ == Rate66ms) return NextFrameTime(t, endTime_, playSpeed_);
    // Exact up to one rounding: k x Den is a whole number, the factor a power of two.
    const long double next = static_cast<long double>(k + 1) * rate_.Den * playSpeed_ / rate_.Num;
    return next > endTime_ ? endTime_ : next;
}

// Stops after appending endTime itself, which After's clamp reaches exactly; endTime 0 gives {0},
// a negative endTime an empty list.
std::vector<long double> TFrameClock::Times() const {
    std::vector<long double> times;
    long double t = 0;
    for (std::int64_t k = 0; t <= endTime_; ++k) {
        times.push_back(t);
        if (t == endTime_) break;
        t = After(t, k);
    }
    return times;
}

// The same walk as Times without storing it, so it equals Times().size().
std::int64_t TFrameClock::FrameCount() const {
    std::int64_t n = 0;
    long double t = 0;
    for (std::int64_t k = 0; t <= endTime_; ++k) {
        ++n;
        if (t == endTime_) break;
        t = After(t, k);
    }
    return n;
}
