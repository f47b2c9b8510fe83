#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace {
bool ParseNumber(const std::string& text, long double& value) {
    double v = 0;  // from_chars is locale-free; double is plenty for a command-line value
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
    value = v;
    return true;
}
}  // namespace

std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    TCommandLine cl;
    bool modeSet = false;
    auto setMode = [&](TCommandLine::TMode mode) {
        if (modeSet && cl.Mode != mode) {
            error = "choose one of --export, --frame and --list-compressors";
            return false;
        }
        cl.Mode = mode;
        modeSet = true;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            cl.Mode = TCommandLine::TMode::Help;
            return cl;
        } else if (a == "--version") {
            cl.Mode = TCommandLine::TMode::Version;
            return cl;
        } else if (a == "--export" || a == "--frame") {
            if (!setMode(a == "--export" ? TCommandLine::TMode::Export : TCommandLine::TMode::Frame) ||
                !value(cl.Output))
                return std::nullopt;
        } else if (a == "--list-compressors") {
            if (!setMode(TCommandLine::TMode::ListCompressors)) return std::nullopt;
        } else if (a == "--course") {
            if (!value(cl.CourseMap)) return std::nullopt;
        } else if (a == "--speed") {
            if (!value(v)) return std::nullopt;
            long double s = 0;
            if (!ParseNumber(v, s) || (s != 0.5L && s != 1 && s != 2 && s != 4 && s != 8)) {
                error = "--speed must be 0.5, 1, 2, 4 or 8";
                return std::nullopt;
            }
            cl.Speed = s;
        } else if (a == "--compressor") {
            if (!value(cl.Compressor)) return std::nullopt;
        } else if (a == "--quality") {
            if (!value(v)) return std::nullopt;
            long double q = 0;
            if (!ParseNumber(v, q) || q != std::floor(q) || q < 0 || q > 10000) {
                error = "--quality must be a whole number from 0 to 10000";
                return std::nullopt;
            }
            cl.Quality = static_cast<int>(q);
        } else if (a == "--zoom") {
            if (!value(v)) return std::nullopt;
            long double z = 0;
            if (!ParseNumber(v, z) || z < 1 || z > 16 || z * 4 != std::floor(z * 4)) {
                error = "--zoom must be from 1 to 16 in steps of 0.25";
                return std::nullopt;
            }
            cl.Zoom = z;
        } else if (a == "--decel") {
            if (!value(v)) return std::nullopt;
            if (v != "on" && v != "off") {
                error = "--decel must be on or off";
                return std::nullopt;
            }
            cl.Decel = v == "on";
        } else if (a == "--time") {
            if (!value(v)) return std::nullopt;
            long double t = 0;
            if (!ParseNumber(v, t) || t < 0) {
                error = "--time must be a number of seconds, 0 or more";
                return std::nullopt;
            }
            cl.Time = t;
        } else if (a == "--progress") {
            cl.Progress = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            cl.Runs.push_back(a);
        }
    }
    const bool headless = cl.Mode == TCommandLine::TMode::Export || cl.Mode == TCommandLine::TMode::Frame;
    if (headless && cl.Runs.empty() && cl.Mode == TCommandLine::TMode::Export) {
        error = "--export needs at least one RUN.dtb";
        return std::nullopt;
    }
    if (cl.Time && cl.Mode != TCommandLine::TMode::Frame) {
        error = "--time goes with --frame";
        return std::nullopt;
    }
    return cl;
}

std::string UsageText(const std::string& p) {
    return "Usage:\n"
           "  " + p + " [RUN.dtb ...] [--course MAP.pth]          open the window with these runs\n"
           "  " + p + " --export OUT.avi [options] RUN.dtb ...     write the video without a window\n"
           "  " + p + " --frame OUT.png [--time S] [options] RUN.dtb ...   write one view frame\n"
           "  " + p + " --list-compressors                          list the compressors\n"
           "Options:\n"
           "  --course MAP.pth     course map drawn under the runs\n"
           "  --speed S            playback factor: 0.5, 1, 2, 4 or 8 (default 1)\n"
           "  --compressor CODE    four-character compressor code (default: no compression)\n"
           "  --quality Q          0 to 10000 (default 10000)\n"
           "  --zoom Z             1 to 16 pixels per metre in steps of 0.25 (default 1)\n"
           "  --decel on|off       dotted deceleration segments (default on)\n"
           "  --time S             the moment the frame shows, in seconds (default 0)\n"
           "  --progress           show a progress bar on the terminal\n"
           "  -h, --help           this text\n"
           "  --version            the program's version\n"
           "Exit status: 0 done; 2 bad usage; 3 an input could not be read; 4 the output could not be written.\n";
}
