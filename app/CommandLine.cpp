/*
 * Turns the program's arguments into a TCommandLine or an error message. ParseCommandLine
 * registers OptionDefs with QCommandLineParser, settles on at most one mode, reads each option's
 * value (the last of a repeated one counts), passes --onto and the analysis options to ParseOnto
 * and ParseAnalysisOptions, and ends with the rules that tie options to modes and runs. Pairing
 * each side-by-side --onto with its --sync needs the arguments' order, which the parser does not
 * keep, so OptionsInOrder rescans the raw arguments against the same table. WantsNoWindow answers
 * from the raw arguments alone whether a windowless mode is asked for, and UsageText builds the
 * help text with the zoom limits taken from the view's constants.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "app/AnalysisCommand.h"
#include "app/Units.h"
#include "coursemap/ViewControls.h"
#include "export/MediaWriter.h"

namespace {
// A limit as the usage text shows it ("1", "16", "0.25"), the same in every locale.
std::string LimitText(long double v) { return QString::number(double(v)).toStdString(); }

// The zoom range of the view's own controls.
const std::string ZoomRangeText = LimitText(ViewScaleMin) + " to " + LimitText(ViewScaleMax) +
                                  " in steps of " + LimitText(ViewScaleStep);

// The whole text must be the number: trailing characters ("1x"), an empty text, infinity and NaN
// are refused; from_chars also takes no leading '+' or space.
bool ParseNumber(const QString& text, long double& value) {
    const std::string s = text.toStdString();
    double v = 0;  // from_chars is locale-free; double is plenty for a command-line value
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// --sync: a number of seconds within the reach of any camera video, either way. A text that is
// no number, or one out of reach, is named as given.
bool ParseSync(const QString& text, long double& sync, std::string& error) {
    constexpr int SyncLimit = 1'000'000;  // seconds: far beyond any one recording
    const std::string given = text.toStdString();
    double v = 0;
    const char* end = given.data() + given.size();
    const auto [ptr, ec] = std::from_chars(given.data(), end, v);
    // An out-of-range result is not a syntax error here, so "1e400" is reported as too large, not
    // as no number; "nan" parses but is refused as no number.
    if (given.empty() || ptr != end ||
        (ec != std::errc() && ec != std::errc::result_out_of_range) || std::isnan(v)) {
        error = "--sync " + given + ": not a number (seconds, as 12.5 or -3)";
        return false;
    }
    // Written as !(fabs(v) <= limit) so an infinite value fails too: "-3" passes, "2000000" and
    // "inf" are too large.
    if (ec == std::errc::result_out_of_range || !(std::fabs(v) <= SyncLimit)) {
        error = "--sync " + given + ": too large (at most " + std::to_string(SyncLimit) +
                " seconds either way)";
        return false;
    }
    sync = v;
    return true;
}

// The options of the command line, by their long names (one letter: also the short name).
struct TOptionDef {
    QStringList names;
    QString valueName;  // empty: a switch
};
// An empty value name makes a switch; any other takes a value. OptionsInOrder reads this table to
// know which options consume the next argument.
const TOptionDef OptionDefs[] = {
    {{"h", "help"}, {}},
    {{"version"}, {}},
    {{"export"}, "OUT"},
    {{"frame"}, "OUT"},
    {{"list-compressors"}, {}},
    {{"course"}, "MAP"},
    {{"speed"}, "S"},
    {{"compressor"}, "CODE"},
    {{"quality"}, "Q"},
    {{"zoom"}, "Z"},
    {{"decel"}, "on|off"},
    {{"time"}, "S"},
    {{"progress"}, {}},
    {{"laps"}, "best|all|N"},
    {{"gate"}, "LAT,LON,BEARING"},
    {{"write-dtb"}, "DIR"},
    {{"delta"}, "on|off"},
    {{"codec"}, "NAME"},
    {{"fps"}, "RATE"},
    {{"transparent"}, {}},
    {{"onto"}, "CAMERA"},
    {{"sync"}, "SECONDS"},
    {{"pip"}, "LAYOUT"},
    {{"span"}, "runs|video"},
    {{"align"}, "time|place"},
    {{"size"}, "WxH"},
    {{"sectors"}, "N"},
    {{"split"}, "LAT,LON,BEARING"},
    {{"report"}, "OUT"},
    {{"plot"}, "OUT"},
    {{"plot-size"}, "WxH"},
    {{"delta-ref"}, "slot0|best"},
    {{"minisectors"}, "N"},
    {{"lang"}, "ja|en"},
    {{"units"}, "kmh|mph"},
};

// An export's file: .avi (or no extension, which becomes .avi) for the AVI writer, .mp4, .mov or
// .webm for the media writer with a codec that fits; anything else is refused.
bool CheckExportFormat(const TCommandLine& cl, std::string& error) {
    // MediaContainerFor gives nothing for a name that is not a media container, which leads to the
    // AVI checks.
    const std::filesystem::path path(cl.Output);
    const auto container = MediaContainerFor(cl.Output);
    if (!container) {
        // The extension is lowercased so ".AVI" passes; an empty extension passes as well.
        std::string extension = path.extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!extension.empty() && extension != ".avi") {
            error = UnknownFormatMessage(cl.Output);
            return false;
        }
        if (!cl.Codec.empty()) {
            error = "--codec goes with .mp4, .mov and .webm files; an AVI takes --compressor";
            return false;
        }
        if (cl.Fps) {
            error = "--fps goes with .mp4, .mov and .webm files; an AVI keeps 66 ms a frame";
            return false;
        }
        return true;
    }
    if (!cl.Compressor.empty()) {
        error =
            "--compressor goes with .avi files; choose the codec of " + cl.Output + " with --codec";
        return false;
    }
    // MediaCodecByName cannot fail here: ParseCommandLine only keeps a codec that it recognised.
    if (!cl.Codec.empty() && !CodecFits(*MediaCodecByName(cl.Codec), *container)) {
        error = "--codec " + cl.Codec + " cannot be written into " + cl.Output + " (" +
                CodecNamesFor(*container) + ")";
        return false;
    }
    return true;
}

// --frame's file: a picture format Qt writes, by its extension; a run file named by mistake (an
// output name forgotten) is never written over.
bool CheckFrameFormat(const std::string& output, bool transparent, std::string& error) {
    // Lowercased, so "PNG" passes; a name with no suffix gives an empty one and is refused.
    const QString suffix = QFileInfo(QString::fromStdString(output)).suffix().toLower();
    const bool opaqueFormat = suffix == "jpg" || suffix == "jpeg" || suffix == "bmp";
    if (!opaqueFormat && suffix != "png" && suffix != "webp") {
        error = output + ": --frame writes a picture: .png, .jpg, .jpeg, .bmp or .webp";
        return false;
    }
    // JPEG and BMP keep no alpha, so --transparent needs PNG or WebP.
    if (transparent && opaqueFormat) {
        error = "--transparent needs a .png or .webp picture: " + output + " keeps no transparency";
        return false;
    }
    return true;
}

// The options in the order given, with their values (a switch with none), up to "--".
std::vector<std::pair<std::string, std::string>> OptionsInOrder(
    const std::vector<std::string>& args) {
    std::vector<std::pair<std::string, std::string>> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Stops at "--" as the parser does, so what follows is never taken for an option.
        if (a == "--") break;
        // A lone "-" and positional arguments are skipped; a value consumed below is never
        // rescanned as an option.
        if (a.size() < 2 || a[0] != '-') continue;
        // One dash or two alike, as ParseAsLongOptions lets the parser accept.
        std::string name = a.substr(a[1] == '-' ? 2 : 1);
        std::string value;
        const auto eq = name.find('=');
        const bool inline_ = eq != std::string::npos;
        if (inline_) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        // The next argument becomes the value only for an option that takes one and had no "=":
        // ["--onto", "a.mp4", "--sync=2"] gives (onto, a.mp4) and (sync, 2). Unknown names stay in
        // the list with an empty value.
        for (const TOptionDef& d : OptionDefs)
            if (d.names.contains(QString::fromStdString(name)) && !d.valueName.isEmpty() &&
                !inline_ && i + 1 < args.size())
                value = args[++i];
        given.emplace_back(name, value);
    }
    return given;
}

// Two or more --onto: the runs' cameras side by side, each --onto's own --sync after it.
bool ParseSideBySide(const QCommandLineParser& parser, const std::vector<std::string>& args,
                     TCommandLine& cl, std::string& error) {
    // Each --sync attaches to the latest --onto before it, which only the arguments' own order
    // shows.
    for (const auto& [name, value] : OptionsInOrder(args)) {
        if (name == "onto") {
            cl.Cameras.push_back({value, std::nullopt});
        } else if (name == "sync") {
            // The latest run has no camera file and no sync yet: a sync for it is refused with its
            // own message.
            if (!cl.Cameras.empty() && !cl.Cameras.back().Sync && cl.Cameras.back().File.empty()) {
                error = "--sync " + value + ": a run without a camera (--onto \"\") takes no sync";
                return false;
            }
            // A --sync before any --onto, or a second one for the same --onto, is refused.
            if (cl.Cameras.empty() || cl.Cameras.back().Sync) {
                error = "--sync " + value + ": each --sync follows the --onto it belongs to";
                return false;
            }
            // "auto" leaves that camera's Sync unset.
            if (value == "auto") continue;
            long double sync = 0;
            if (!ParseSync(QString::fromStdString(value), sync, error)) return false;
            cl.Cameras.back().Sync = static_cast<double>(sync);
        }
    }
    // The first run is the reference and must have a camera file.
    if (cl.Cameras.empty() || cl.Cameras.front().File.empty()) {
        error = "--onto \"\": the first run (the reference) needs a camera video";
        return false;
    }
    // Only runs with a camera file count toward MaxSidePanes; "" entries do not.
    if (std::count_if(cl.Cameras.begin(), cl.Cameras.end(),
                      [](const auto& c) { return !c.File.empty(); }) > MaxSidePanes) {
        error = "--onto: at most " + std::to_string(MaxSidePanes) + " camera videos side by side";
        return false;
    }
    if (parser.isSet("span")) {
        error = "--span goes with a single --onto";
        return false;
    }
    if (parser.isSet("align")) {
        // The last --align counts, as elsewhere.
        const QString v = parser.values("align").last();
        if (v != "time" && v != "place") {
            error = "--align must be time or place";
            return false;
        }
        cl.Align = v == "time" ? TSideAlign::Time : TSideAlign::Place;
    }
    if (parser.isSet("size")) {
        const auto size = ParseSideSize(parser.values("size").last().toStdString(), error);
        if (!size) return false;
        std::tie(cl.Width, cl.Height) = *size;
    }
    // Only whether a layout was given; ParseOnto reads the layout itself after this returns.
    cl.PipGiven = parser.isSet("pip");
    return true;
}

// --onto and the options that go with it.
bool ParseOnto(const QCommandLineParser& parser, const std::vector<std::string>& args,
               TCommandLine& cl, std::string& error) {
    auto last = [&](const char* name) { return parser.values(QString::fromLatin1(name)).last(); };
    const bool onto = parser.isSet("onto");
    // Two or more --onto values mean side by side.
    const bool sideBySide = parser.values("onto").size() > 1;
    // --align and --size need side by side, while --sync, --pip and --span need any --onto.
    for (const char* name : {"align", "size"})
        if (parser.isSet(name) && !sideBySide) {
            error = std::string("--") + name + " goes with two or more --onto";
            return false;
        }
    for (const char* name : {"sync", "pip", "span"})
        if (parser.isSet(name) && !onto) {
            error = std::string("--") + name + " goes with --onto";
            return false;
        }
    if (!onto) return true;
    // The last --onto; side by side keeps every one in cl.Cameras.
    cl.Onto = last("onto").toStdString();
    // --onto needs export mode with an .mp4 output, the suffix compared without case.
    if (cl.Mode != TCommandLine::TMode::Export ||
        !QString::fromStdString(cl.Output).endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive)) {
        error = "--onto writes an MP4: give --export OUT.mp4";
        return false;
    }
    if (sideBySide && !ParseSideBySide(parser, args, cl, error)) return false;
    // A single --onto "" is refused, with a message about --sync when one was given.
    if (!sideBySide && cl.Onto.empty()) {
        error = parser.isSet("sync") ? "--sync " + last("sync").toStdString() +
                                           ": a run without a camera (--onto \"\") takes no sync"
                                     : "--onto \"\": the first run (the reference) needs a camera "
                                       "video";
        return false;
    }
    // "auto" or no --sync leaves cl.Sync unset; side by side reads each camera's sync above
    // instead.
    if (!sideBySide && parser.isSet("sync") && last("sync") != QLatin1String("auto")) {
        long double sync = 0;
        if (!ParseSync(last("sync"), sync, error)) return false;
        cl.Sync = static_cast<double>(sync);
    }
    // Fps, Codec and Speed were read before ParseOnto is called, so these checks see the user's
    // values.
    if (cl.Fps) {
        error = "--onto keeps the camera's frame timing: leave out --fps";
        return false;
    }
    if (!cl.Codec.empty() && cl.Codec != "h264" && cl.Codec != "hevc") {
        error = "--onto writes H.264 or HEVC: --codec h264 or hevc";
        return false;
    }
    // An explicit --speed 1 is allowed, as it equals the camera's pace.
    if (parser.isSet("speed") && cl.Speed != 1) {
        error = "--onto plays the runs at the camera's pace: leave out --speed";
        return false;
    }
    if (parser.isSet("pip")) {
        const auto layout = ParsePipLayout(last("pip").toStdString(), error);
        if (!layout) return false;
        cl.Pip = *layout;
    }
    if (parser.isSet("span")) {
        const QString v = last("span");
        if (v != "runs" && v != "video") {
            error = "--span must be runs or video";
            return false;
        }
        cl.Span = v == "runs" ? TSpanMode::Runs : TSpanMode::Video;
    }
    return true;
}
}  // namespace

std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                             std::string& error) {
    QCommandLineParser parser;
    // "-help" and "-h" alike; Qt's own options never reach here (the application takes them first).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Every option is registered without a description: the help shown is UsageText, not the
    // parser's.
    for (const TOptionDef& d : OptionDefs)
        parser.addOption(QCommandLineOption(d.names, {}, d.valueName));
    QStringList list{QStringLiteral("program")};
    for (const std::string& a : args) list << QString::fromStdString(a);
    // An unknown option is named in the message; any other parse error uses the parser's text.
    if (!parser.parse(list)) {
        const QStringList unknown = parser.unknownOptionNames();
        error = unknown.isEmpty() ? parser.errorText().toStdString()
                                  : "unknown option " + unknown.first().toStdString();
        return std::nullopt;
    }
    // The last of a repeated option counts.
    auto last = [&](const char* name) { return parser.values(QString::fromLatin1(name)).last(); };

    TCommandLine cl;
    // Help wins over every other option, and version over all but help; neither validates anything
    // else.
    if (parser.isSet("help")) {
        cl.Mode = TCommandLine::TMode::Help;
        return cl;
    }
    if (parser.isSet("version")) {
        cl.Mode = TCommandLine::TMode::Version;
        return cl;
    }
    // --report and --plot are not among these: ParseAnalysisOptions makes the mode Analysis only
    // when no other mode was chosen.
    const int modes = int(parser.isSet("export")) + int(parser.isSet("frame")) +
                      int(parser.isSet("list-compressors")) + int(parser.isSet("write-dtb"));
    if (modes > 1) {
        error = "choose one of --export, --frame, --list-compressors and --write-dtb";
        return std::nullopt;
    }
    if (parser.isSet("export")) {
        cl.Mode = TCommandLine::TMode::Export;
        cl.Output = last("export").toStdString();
    } else if (parser.isSet("frame")) {
        cl.Mode = TCommandLine::TMode::Frame;
        cl.Output = last("frame").toStdString();
        // The frame's format is checked here because --transparent decides whether an opaque
        // format is refused.
        if (!CheckFrameFormat(cl.Output, parser.isSet("transparent"), error)) return std::nullopt;
    } else if (parser.isSet("list-compressors")) {
        cl.Mode = TCommandLine::TMode::ListCompressors;
    } else if (parser.isSet("write-dtb")) {
        cl.Mode = TCommandLine::TMode::WriteDtb;
        cl.WriteDtbDir = last("write-dtb").toStdString();
    }
    if (parser.isSet("laps") && !ParseLapChoice(last("laps").toStdString(), cl.Laps, error))
        return std::nullopt;
    if (parser.isSet("gate")) {
        TGate gate;
        if (!ParseGateArgument(last("gate").toStdString(), gate, error)) return std::nullopt;
        cl.Gate = gate;
    }
    if (parser.isSet("course")) cl.CourseMap = last("course").toStdString();
    if (parser.isSet("compressor")) cl.Compressor = last("compressor").toStdString();
    cl.Progress = parser.isSet("progress");
    if (parser.isSet("speed")) {
        long double s = 0;
        // Compared exactly after parsing, so "2.0" and "2e0" pass while "3" fails.
        if (!ParseNumber(last("speed"), s) || (s != 0.5L && s != 1 && s != 2 && s != 4 && s != 8)) {
            error = "--speed must be 0.5, 1, 2, 4 or 8";
            return std::nullopt;
        }
        cl.Speed = s;
    }
    if (parser.isSet("quality")) {
        long double q = 0;
        // "100.0" passes as a whole number; "100.5" and "-1" fail.
        if (!ParseNumber(last("quality"), q) || q != std::floor(q) || q < 0 || q > 10000) {
            error = "--quality must be a whole number from 0 to 10000";
            return std::nullopt;
        }
        cl.Quality = static_cast<int>(q);
    }
    if (parser.isSet("zoom")) {
        long double z = 0;
        // z divided by the step must be whole: with a step of 0.25, 1.5 gives 6 and passes while
        // 1.3 gives 5.2 and fails.
        if (!ParseNumber(last("zoom"), z) || z < ViewScaleMin || z > ViewScaleMax ||
            z / ViewScaleStep != std::floor(z / ViewScaleStep)) {
            error = "--zoom must be from " + ZoomRangeText;
            return std::nullopt;
        }
        cl.Zoom = z;
    }
    if (parser.isSet("decel")) {
        const QString v = last("decel");
        if (v != "on" && v != "off") {
            error = "--decel must be on or off";
            return std::nullopt;
        }
        cl.Decel = v == "on";
    }
    if (parser.isSet("delta")) {
        const QString v = last("delta");
        if (v != "on" && v != "off") {
            error = "--delta must be on or off";
            return std::nullopt;
        }
        cl.Delta = v == "on";
    }
    if (parser.isSet("time")) {
        long double t = 0;
        if (!ParseNumber(last("time"), t) || t < 0) {
            error = "--time must be a number of seconds, 0 or more";
            return std::nullopt;
        }
        cl.Time = t;
    }
    if (parser.isSet("codec")) {
        // Lowercased, so "H264" is taken as "h264".
        cl.Codec = last("codec").toLower().toStdString();
        if (!MediaCodecByName(cl.Codec)) {
            error = "--codec must be h264, hevc, qtrle, prores, png or vp9";
            return std::nullopt;
        }
    }
    if (parser.isSet("fps")) {
        cl.Fps = ParseFrameRate(last("fps").toStdString());
        if (!cl.Fps) {
            error = "--fps must be 1 to 240 frames a second, as 25, 29.97 or 30000/1001";
            return std::nullopt;
        }
    }
    if (parser.isSet("lang")) {
        cl.Lang = last("lang").toStdString();
        if (cl.Lang != "ja" && cl.Lang != "en") {
            error = "--lang must be ja or en";
            return std::nullopt;
        }
    }
    if (parser.isSet("units")) {
        cl.Units = UnitsByName(last("units").toStdString());
        if (!cl.Units) {
            error = "--units must be kmh or mph";
            return std::nullopt;
        }
    }
    cl.Transparent = parser.isSet("transparent");
    // ParseOnto relies on Mode, Output, Fps, Codec and Speed being set already;
    // ParseAnalysisOptions may set the mode to Analysis, so the mode checks below come after both.
    if (!ParseOnto(parser, args, cl, error)) return std::nullopt;
    if (!ParseAnalysisOptions(parser, cl, error)) return std::nullopt;
    // Every positional argument is a run, in the order given.
    for (const QString& run : parser.positionalArguments()) cl.Runs.push_back(run.toStdString());

    if (cl.Mode == TCommandLine::TMode::Export && cl.Runs.empty()) {
        error = "--export needs at least one RUN.dtb";
        return std::nullopt;
    }
    if (cl.Mode == TCommandLine::TMode::Analysis && cl.Runs.empty()) {
        error = "--report and --plot need at least one RUN.dtb";
        return std::nullopt;
    }
    if (cl.Mode == TCommandLine::TMode::WriteDtb && cl.Runs.empty()) {
        error = "--write-dtb needs at least one session file";
        return std::nullopt;
    }
    // Time is optional, so any --time, even 0, counts as given.
    if (cl.Time && cl.Mode != TCommandLine::TMode::Frame) {
        error = "--time goes with --frame";
        return std::nullopt;
    }
    if (cl.Transparent && cl.Mode != TCommandLine::TMode::Frame) {
        error = "--transparent goes with --frame (a transparent video is a .mov or .webm export)";
        return std::nullopt;
    }
    if ((!cl.Codec.empty() || cl.Fps) && cl.Mode != TCommandLine::TMode::Export) {
        error = "--codec and --fps go with --export";
        return std::nullopt;
    }
    // Last, once codec, fps and compressor are all known.
    if (cl.Mode == TCommandLine::TMode::Export && !CheckExportFormat(cl, error))
        return std::nullopt;
    return cl;
}

// Decided from the raw arguments without parsing: "-name" or "--name", alone or with "=value", for
// any windowless mode or for help and version; "--" ends the scan.
bool WantsNoWindow(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") break;
        for (const char* name : {"export", "frame", "list-compressors", "write-dtb", "report",
                                 "plot", "h", "help", "version"}) {
            for (const std::string dashes : {"-", "--"}) {
                const std::string option = dashes + name;
                if (a == option || a.rfind(option + "=", 0) == 0) return true;
            }
        }
    }
    return false;
}

// `p` is the program's name, set at the head of each usage line; the zoom limits and default come
// from the view's constants and a default TCommandLine, so the text follows them.
std::string UsageText(const std::string& p) {
    return "Usage:\n"
           "  " +
           p +
           " [RUN.dtb ...] [--course MAP.pth]          open the window with these runs\n"
           "  " +
           p +
           " --export OUT.avi|.mp4|.mov|.webm [options] RUN.dtb ...   write the video without a "
           "window\n"
           "  " +
           p +
           " --frame OUT.png [--time S] [--transparent] [options] RUN.dtb ...   write one view "
           "frame\n"
           "  " +
           p +
           " --list-compressors                          list the compressors\n"
           "  " +
           p +
           " --write-dtb DIR [--laps ...] [--gate ...] SESSION ...   keep laps as .dtb files\n"
           "Every RUN may be a .dtb file or a session of another logger (GPX, NMEA, RaceChrono\n"
           "CSV, VBOX, FIT, TrackAddict or RaceRender CSV), recognised by its content and cut\n"
           "into laps at its start/finish line.\n"
           " --export OUT.mp4 --onto CAMERA [--sync S] [options] RUN.dtb ...   the runs over a "
           "camera video\n"
           "A RUN may also be a camera video with GPS (GoPro MP4/MOV/LRV): its laps are cut from\n"
           "the camera's own GPS, its chapters (GX01nnnn.MP4, GX02nnnn.MP4 ...) read as one.\n"
           "  " +
           p +
           " --report OUT.csv|.json|.txt [--plot OUT.png] [options] RUN.dtb ...   sector times "
           "and plots\n"
           "Options:\n"
           "  --course MAP.pth     course map drawn under the runs\n"
           "  --speed S            playback factor: 0.5, 1, 2, 4 or 8 (default 1)\n"
           "  --compressor CODE    four-character compressor code (default: no compression)\n"
           "                       Without one the video is uncompressed and split into\n"
           "                       OUT.avi, OUT-2.avi, OUT-3.avi ...: each part ends after the\n"
           "                       frame that carries it to 2,000,000,000 bytes. The new video\n"
           "                       replaces only this program's parts of an earlier video like\n"
           "                       it, and removes those beyond its own last part; any other\n"
           "                       file of a part's name stays and is named.\n"
           "  --quality Q          0 to 10000 (default 10000)\n"
           "  --zoom Z             " +
           LimitText(ViewScaleMin) + " to " + LimitText(ViewScaleMax) +
           " pixels per metre in steps of " + LimitText(ViewScaleStep) + " (default " +
           LimitText(TCommandLine().Zoom) +
           ")\n"
           "  --decel on|off       dotted deceleration segments (default on)\n"
           "  --delta on|off       each run's gap to the first run after its lap line (default "
           "off)\n"
           "  --time S             the moment the frame shows, in seconds (default 0)\n"
           "  --progress           show a progress bar on the terminal\n"
           "  --laps best|all|N[,N...]   which laps of each session file (default best)\n"
           "  --gate LAT,LON,BEARING[,WIDTH]   start/finish line across the track at that point,\n"
           "                       BEARING the direction of travel in compass degrees, WIDTH in\n"
           "                       metres (default 30); used where the file gives no laps\n"
           "  --write-dtb DIR      write each chosen lap as DIR/<file>-L<n>.dtb and exit\n"
           "  --codec NAME         .mp4: h264 (default) or hevc; .mov (transparent): qtrle\n"
           "                       (QuickTime Animation, default), prores (ProRes 4444) or png;\n"
           "                       .webm (transparent): vp9\n"
           "  --fps RATE           frames a second of an .mp4, .mov or .webm, as 25, 29.97 or\n"
           "                       30000/1001 (default: 30000/1001; an AVI keeps 66 ms a frame)\n"
           "  --transparent        the frame's background left transparent (with --frame)\n"
           "  --onto CAMERA        lay the runs over this camera video (MP4, MOV, MKV); needs\n"
           "                       --export OUT.mp4; --codec h264 (default) or hevc\n"
           "  --sync SECONDS|auto  camera time at which the runs' time 0 happens (may be\n"
           "                       negative); auto (the default) finds it: exact for runs cut\n"
           "                       from the camera's own GPS, else the runs' and the camera's\n"
           "                       GPS clocks refined by matching their speeds; runs without\n"
           "                       GPS time (.dtb files) need SECONDS\n"
           "  --pip LAYOUT         CORNER,SHARE,OPACITY: corner tl|tr|bl|br, width in % of the\n"
           "                       picture, opacity of the white background in % (default\n"
           "                       br,40,60); or full: the whole picture, background transparent\n"
           "  --span runs|video    the runs with 3 s before and after (default), or the whole "
           "video\n"
           "  --onto CAMERA [--sync S|auto] --onto CAMERA [--sync S|auto] ...   two to four\n"
           "                       cameras side by side (a 2 x 2 grid for 3 or 4), one --onto\n"
           "                       per run in slot order, each followed by its own --sync; \"\"\n"
           "                       for a run without a camera (drawn in the overlay only); the\n"
           "                       first run's camera gives the sound and the frame rate, the\n"
           "                       overlay lies centred at the bottom unless --pip places it\n"
           "  --align time|place   side by side: each pane at its own lap time from its start\n"
           "                       (default), or every pane where its car passed the first\n"
           "                       run's place along the lap\n"
           "  --size WxH           side by side: the picture's size (default 1920x1080)\n"
           "  --sectors N          cut the lap into N sectors of equal distance along the first\n"
           "                       run's lap (2 to 50)\n"
           "  --split LAT,LON,BEARING[,WIDTH]   a sector line across the track at that point\n"
           "                       (repeatable, in lap order; default: the session file's)\n"
           "  --report OUT         the sector report: .csv, .json or .txt; alone it is written\n"
           "                       and the program ends, with --export or --frame both are made\n"
           "                       (alone it takes any number of runs: --laps all of a session)\n"
           "  --plot OUT.png       the gap and speed plots along the lap, with a legend of the\n"
           "                       runs\n"
           "  --plot-size WxH      size of the plots' picture (default 1600x900)\n"
           "  --delta-ref slot0|best   the gaps' reference: the first run (default) or the\n"
           "                       fastest loaded lap\n"
           "  --minisectors N      the lap cut into N pieces, each drawn over the traces in the\n"
           "                       colour of the run fastest through it (2 to 200)\n"
           "  --lang ja|en         the window's language for this run (default: the one chosen\n"
           "                       in the window, else Japanese for a Japanese or C locale and\n"
           "                       English for any other); the --plot picture's too (default:\n"
           "                       by the locale alone)\n"
           "  --units kmh|mph      speeds in km/h with the scale bar in metres, or in mph with\n"
           "                       it in feet and miles, in every frame, video, report and plot\n"
           "                       (default kmh; in the window: the one chosen there)\n"
           "  -h, --help           this text\n"
           "  --version            the program's version\n"
           "Outputs: --export takes .avi, .mp4, .mov or .webm (no extension: .avi), --frame .png,\n"
           "  .jpg, .jpeg, .bmp or .webp; an output that is one of the inputs is refused. Every "
           "file\n"
           "  is written under a temporary name beside it and replaces an earlier file of its "
           "name\n"
           "  only when complete: a failure, Ctrl+C (exit 130) or a stop (143) leaves the earlier\n"
           "  file. A folder, a FIFO or a file the user may not write is never replaced.\n"
           "Exit status: 0 done; 2 bad usage; 3 an input could not be read; 4 the output could not "
           "be written.\n";
}
