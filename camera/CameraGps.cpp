/*
 * Reads a camera recording's GPS through libavformat and treats its numbered chapter files as one
 * continuous timeline. FindChapters works out the later chapters' names from the first file's name
 * and checks them on disk. ReadCameraSession then opens each chapter with Open, collects its
 * telemetry packets with ReadPayloads, parses each payload, and appends its samples at the
 * chapter's offset plus the payload's start. That offset is the sum of the earlier chapters' video
 * durations, so the chapters must be read in order. Alongside, TPayloadTally estimates how many
 * points the damaged payloads lost, using the intact payloads' point rate.
 */
#include "camera/CameraGps.h"

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "export/FfmpegPtr.h"
#include "export/VideoServices.h"
#include "sessions/Gpmf.h"

namespace {

namespace fs = std::filesystem;

// Chapter numbers have two digits, so a recording has at most 99 files.
constexpr int MaxChapters = 99;

// The payloads of a recording, for the points its damaged payloads lost: a damaged payload whose
// GPS could not be read would have held as many points as the intact ones hold for its duration.
// (A GPS record is read whole or not at all, so a damaged payload that yields samples lost none.)
struct TPayloadTally {
    double Seconds = 0;      // of the intact payloads with GPS
    std::size_t Points = 0;  // their samples
    double LostSeconds = 0;  // of the damaged payloads that yielded no sample

    void Add(const TGpmfGps& g, double duration) {
        // Payloads without a finite positive duration count in neither total. A damaged payload
        // that still yielded samples also counts in neither.
        if (!std::isfinite(duration) || duration <= 0) return;
        if (g.Damaged && g.Samples.empty())
            LostSeconds += duration;
        else if (!g.Damaged && g.HasGps) {
            Seconds += duration;
            Points += g.Samples.size();
        }
    }
    std::size_t Lost() const {
        // Unless both totals and the point count are positive, nothing is reported lost.
        if (!(Seconds > 0 && LostSeconds > 0) || Points == 0) return 0;
        // The intact payloads' point rate times the lost seconds: 1800 points over 100 s with 2 s
        // lost gives 36.
        const double lost = LostSeconds * static_cast<double>(Points) / Seconds;
        if (!(lost >= 0)) return 0;
        // Capped at MaxSessionSamples, which also keeps the conversion to size_t in range.
        return lost < static_cast<double>(MaxSessionSamples)
                   ? static_cast<std::size_t>(std::llround(lost))
                   : MaxSessionSamples;
    }
};

bool IsDigits(const std::string& s, std::size_t from, std::size_t count) {
    // False when the string is too short to hold the whole range.
    if (s.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

std::string TwoDigits(int n) {
    // The two decimal digits of n, which must lie in 0..99: 7 gives "07".
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The name of chapter `n` (1 the first) of the recording whose first chapter is `first`; empty
// when the name follows no camera's pattern.
std::string ChapterName(const std::string& first, int n) {
    // The stem ends at the first dot and the extension keeps that dot, so "GX011234.MP4" splits
    // into "GX011234" and ".MP4".
    const std::string stem = first.substr(0, first.find('.'));
    const std::string ext = first.substr(stem.size());
    if (stem.size() != 8) return {};
    const char g = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[0])));
    const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[1])));
    // For GX, GH and GL names the chapter sits in characters 2 and 3, and only a first chapter
    // ("01") qualifies. Chapter 3 of GX011234.MP4 is GX031234.MP4, with the prefix's case kept.
    if (g == 'G' && (k == 'X' || k == 'H' || k == 'L') && IsDigits(stem, 2, 6) &&
        stem.substr(2, 2) == "01")
        return stem.substr(0, 2) + TwoDigits(n) + stem.substr(4) + ext;
    // For GOPR names the first chapter keeps its name and later ones become GP with one less:
    // chapter 2 of GOPR1234.MP4 is GP011234.MP4, in lower case when the name starts with a
    // lower-case g.
    if (g == 'G' && k == 'O' && std::toupper(static_cast<unsigned char>(stem[2])) == 'P' &&
        std::toupper(static_cast<unsigned char>(stem[3])) == 'R' && IsDigits(stem, 4, 4)) {
        if (n == 1) return first;
        const bool lower = stem[0] == 'g';
        return std::string(lower ? "gp" : "GP") + TwoDigits(n - 1) + stem.substr(4) + ext;
    }
    return {};
}

// An opened file with the indices of its first video stream and its telemetry stream, each -1 when
// absent.
struct TInput {
    ff::InputPtr Input;
    int Video = -1;
    int Telemetry = -1;
    double VideoStart = 0;  // file seconds of camera time 0
    double Seconds = 0;     // camera time of the video's end
};

bool Open(const std::string& path, TInput& in, std::string& error) {
    struct stat info {};
    // Checked before libavformat so that a directory or a missing path gets a plain message.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": not a file";
        return false;
    }
    AVFormatContext* raw = nullptr;
    // "file:" keeps a name with a colon from being read as another protocol.
    const int r = avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr);
    if (r < 0) {
        error = path + ": not a video file this program can read (" + FfmpegErrorText(r) + ")";
        return false;
    }
    in.Input.reset(raw);
    // The first video stream that is not an attached picture becomes the video. The first stream
    // tagged gpmd or carrying that handler name becomes the telemetry.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        const AVStream* s = raw->streams[i];
        const AVDictionaryEntry* handler = av_dict_get(s->metadata, "handler_name", nullptr, 0);
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && in.Video < 0 &&
            !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            in.Video = static_cast<int>(i);
        else if (in.Telemetry < 0 && (s->codecpar->codec_tag == MKTAG('g', 'p', 'm', 'd') ||
                                      (handler && std::strcmp(handler->value, "GoPro MET") == 0)))
            in.Telemetry = static_cast<int>(i);
    }
    if (in.Video < 0) {
        error = path + ": holds no video stream";
        return false;
    }
    const AVStream* vs = raw->streams[in.Video];
    const double tb = av_q2d(vs->time_base);
    // Without a start time, the video is taken to start at file second 0.
    in.VideoStart = vs->start_time != AV_NOPTS_VALUE ? static_cast<double>(vs->start_time) * tb : 0;
    // The stream's duration is used first, then the container's; with neither, Seconds stays 0.
    if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
        in.Seconds = static_cast<double>(vs->duration) * tb;
    else if (raw->duration != AV_NOPTS_VALUE && raw->duration > 0)
        in.Seconds = static_cast<double>(raw->duration) / AV_TIME_BASE;
    return true;
}

struct TPayload {
    std::string Bytes;
    double Start = 0;     // camera seconds
    double Duration = 0;  // seconds; 0 where the file gives none
};

// Every telemetry payload of the file with its camera time and duration.
bool ReadPayloads(TInput& in, std::vector<TPayload>& payloads, const std::string& path,
                  std::string& error) {
    AVFormatContext* fmt = in.Input.get();
    // Needs in.Telemetry to be a valid stream index. Every other stream is discarded, so the
    // demuxer returns only telemetry packets.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard =
            static_cast<int>(i) == in.Telemetry ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream* ts = fmt->streams[in.Telemetry];
    const double tb = av_q2d(ts->time_base);
    ff::PacketPtr packet = ff::NewPacket();
    for (;;) {
        const int r = av_read_frame(fmt, packet.get());
        if (r == AVERROR_EOF) break;
        if (r < 0) {
            if (payloads.empty()) {
                error = path + ": cannot read the telemetry (" + FfmpegErrorText(r) + ")";
                return false;
            }
            break;  // a file cut short: what was read stands
        }
        if (packet->stream_index == in.Telemetry && packet->size > 0) {
            // Packets with neither pts nor dts cannot be placed in time and are skipped.
            const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (pts != AV_NOPTS_VALUE) {
                TPayload p;
                p.Bytes.assign(reinterpret_cast<const char*>(packet->data),
                               static_cast<std::size_t>(packet->size));
                // Shifted by the video's start: a payload at file second 1.5, with the video
                // starting at 0.5, lies at camera second 1.0.
                p.Start = static_cast<double>(pts) * tb - in.VideoStart;
                p.Duration = packet->duration > 0 ? static_cast<double>(packet->duration) * tb : 0;
                payloads.push_back(std::move(p));
            }
        }
        // Released each pass so the same packet can take the next read.
        av_packet_unref(packet.get());
    }
    // A payload without a duration lasts until the next one starts, the last as long as the one
    // before it.
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        if (payloads[i].Duration > 0) continue;
        // Starts of 0, 1.01 and 2.02 with no durations give 1.01 each, the last copying the one
        // before. A lone payload without a duration keeps 0, which TPayloadTally ignores.
        if (i + 1 < payloads.size())
            payloads[i].Duration = std::max(0.0, payloads[i + 1].Start - payloads[i].Start);
        else if (i > 0)
            payloads[i].Duration = payloads[i - 1].Duration;
    }
    return true;
}

bool StartsLikeIsoMedia(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream file(path, std::ios::binary);
    std::array<char, 8> head{};
    // A file shorter than 8 bytes is not camera media.
    if (!file.read(head.data(), head.size())) return false;
    // Bytes 4 to 7 hold the first box's type; the size in bytes 0 to 3 is not checked.
    const std::string box(head.data() + 4, 4);
    return box == "ftyp" || box == "moov" || box == "mdat" || box == "wide" || box == "free" ||
           box == "skip";
}

}  // namespace

bool FindChapters(const std::string& path, std::vector<std::string>& chapters, std::string& error) {
    chapters = {path};
    const fs::path file(path);
    const std::string first = file.filename().string();
    // A name outside the patterns makes a recording of one file.
    if (ChapterName(first, 2).empty()) return true;
    int missing = 0;
    // Every number up to 99 is tried, so missing numbers after the last present chapter are fine:
    // the recording just ended there. Only a gap followed by a present chapter is an error.
    for (int n = 2; n <= MaxChapters; ++n) {
        const fs::path next = file.parent_path() / ChapterName(first, n);
        std::error_code ec;
        // An existence check that fails counts as a missing file.
        if (!fs::exists(next, ec)) {
            if (missing == 0) missing = n;
            continue;
        }
        if (missing != 0) {
            // The chapters found before the gap stay in `chapters`, and RecordingFiles returns
            // them as they are.
            error = path + ": chapter " + ChapterName(first, missing) +
                    " of the recording is missing (" + next.filename().string() + " is there)";
            return false;
        }
        chapters.push_back(next.string());
    }
    return true;
}

bool CameraFileSeconds(const std::string& path, double& seconds, std::string& error) {
    TInput in;
    // Opens the whole container just to read its duration.
    if (!Open(path, in, error)) return false;
    seconds = in.Seconds;
    return true;
}

bool IsCameraFile(const std::string& path) { return StartsLikeIsoMedia(path); }

std::vector<std::string> RecordingFiles(const std::string& path) {
    // A non-camera file stands alone. For a camera file the chapter error is ignored and the
    // chapters before the gap are returned.
    if (!IsCameraFile(path)) return {path};
    std::vector<std::string> chapters;
    std::string ignored;
    FindChapters(path, chapters, ignored);
    return chapters;
}

TSessionRead ReadCameraSession(const std::string& path) {
    TSessionRead r;
    std::vector<std::string> chapters;
    if (!FindChapters(path, chapters, r.Message)) return r;
    TSession& session = r.Session;
    session.Format = TSessionFormat::Gpmf;
    std::error_code ec;
    session.Recording = fs::weakly_canonical(path, ec).string();
    // Falls back on the path as given when no canonical form can be found.
    if (ec) session.Recording = path;
    bool track = false, gps = false;
    double offset = 0;  // camera time of the chapter's start on the recording's timeline
    std::vector<long double> clocks;  // the UTC of camera time 0 by each payload's GPS clock
    TPayloadTally tally;
    try {
        for (const std::string& chapter : chapters) {
            TInput in;
            // A chapter that fails to open ends the whole read with Open's message.
            if (!Open(chapter, in, r.Message)) return r;
            session.Chapters.push_back(fs::path(chapter).filename().string());
            // A chapter without telemetry still adds its duration to the offset below.
            if (in.Telemetry >= 0) {
                track = true;
                std::vector<TPayload> payloads;
                if (!ReadPayloads(in, payloads, chapter, r.Message)) return r;
                for (const TPayload& p : payloads) {
                    const TGpmfGps g = ParseGpmfGps(p.Bytes);
                    // gps notes whether any payload had a GPS stream at all, even without a fix,
                    // and so tells apart the two failure messages below.
                    gps = gps || g.HasGps;
                    tally.Add(g, p.Duration);
                    // A payload that would push the session past MaxSessionSamples is dropped
                    // whole and counted. A later, smaller payload can still fit.
                    if (session.Samples.size() + g.Samples.size() > MaxSessionSamples) {
                        session.Repairs.BeyondLimitDropped += g.Samples.size();
                        continue;
                    }
                    clocks.push_back(AppendGpmfSamples(g, offset + p.Start, p.Duration, session));
                }
            }
            // The next chapter's camera times continue after this one's video: after a 600 s first
            // chapter, a payload 2 s into the second lies at camera second 602.
            offset += in.Seconds;
        }
        if (!track || !gps) {
            r.Message = path + ": the video holds no GPS" +
                        (track ? " (its telemetry has no GPS stream)" : " (no telemetry track)");
            return r;
        }
        if (session.Samples.empty()) {
            r.Message = path + ": the camera's GPS never got a fix in this video";
            return r;
        }
        // Called only after every chapter has been read, with the clocks of all payloads together.
        TimeGpmfByVideo(clocks, session);
        session.Repairs.DamagedTelemetryLost = tally.Lost();
        std::string message;
        // CloseSession can still reject the session; its message gets the path in front.
        if (!CloseSession(session, message)) {
            r.Message = path + ": " + message;
            return r;
        }
    } catch (const std::bad_alloc&) {
        r.Message = path + ": not enough memory";
        return r;
    }
    // Ok is set only here, after every check has passed.
    r.Ok = true;
    return r;
}

bool IsSessionOrCameraFile(const std::string& path) {
    return IsCameraFile(path) || IsSessionFile(path);
}

TSessionRead ReadSessionOrCameraFile(const std::string& path) {
    // Camera files are recognised by their first box and read as such; anything else goes to the
    // session-file reader.
    return IsCameraFile(path) ? ReadCameraSession(path) : ReadSessionFile(path);
}
