#pragma once

// One input of the GPMF fuzz target: the input is one telemetry payload. Its GPS samples are put
// on a camera timeline, timed by it, and the session is closed as a camera clip's is.
//
// Checked besides the sanitizers: no more samples than the payload's bytes can hold, and a session
// that closes has samples in range with strictly increasing times (SessionInput.h's checks) and
// camera times within the payload's second.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "SessionInput.h"
#include "sessions/Gpmf.h"

namespace gpmfinput {

using fuzzsupport::Check;

// Whether the input's GPS gave a session.
inline bool RunInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TGpmfGps gps = ParseGpmfGps(bytes);
    // A sample has at least five fields of at least one byte each.
    Check(gps.Samples.size() <= size / 5, "no more samples than the bytes hold");
    Check(gps.HasGps || gps.Samples.empty(), "samples only from a GPS stream");
    TSession session;
    session.Format = TSessionFormat::Gpmf;
    TimeGpmfByVideo({AppendGpmfSamples(gps, 10.0, 1.0, session)}, session);
    Check(session.Samples.size() <= gps.Samples.size(), "no sample made up");
    std::string message;
    if (session.Samples.empty() || !CloseSession(session, message)) return false;
    sessioninput::CheckSession(session);
    for (const TSessionSample& s : session.Samples)
        Check(s.CameraTime >= 10.0 && s.CameraTime < 11.0, "camera times within the payload");
    return true;
}

}  // namespace gpmfinput
