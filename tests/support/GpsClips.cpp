/*
 * Builds GPS-carrying test recordings. For each chapter, MakeGpsClip has cliptest::MakeClip write
 * a small temporary video and Payloads build one GPMF payload per second of that chapter's camera
 * time from the recipe's FixAt. Mux then copies the video's streams into the chapter file and
 * appends a "gpmd" data track carrying those payloads at one-second timestamps, after which the
 * temporary video is deleted. ChapterPaths names the later chapters by putting the chapter number
 * in the third and fourth characters of the first name. Failures in ffmpeg or libavformat are
 * reported as gtest failures.
 */
#include "support/GpsClips.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/CameraClips.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace gpsclip {

namespace {

// Two decimal digits with a leading zero: 7 gives "07" and 12 gives "12".
std::string TwoDigits(int n) { return std::string{char('0' + n / 10), char('0' + n % 10)}; }

// The payloads of the chapter from camera time `from` to `to`, one a second.
std::vector<std::string> Payloads(const TGpsClipRecipe& recipe, double from, double to) {
    std::vector<std::string> out;
    // Steps through one-second windows of the chapter. The 1e-9 keeps rounding from adding an
    // empty window. For example, from=4 and to=6.5 gives starts 0, 1 and 2 with lengths 1, 1 and
    // 0.5.
    for (double start = 0; start < to - from - 1e-9; start += 1.0) {
        const double length = std::min(1.0, to - from - start);
        // The samples in a window are the GpsRate ticks that fall inside it, with at least one. At
        // 18.17 the window 0–1 gets floor(18.17)-0=18 samples, while 5–6 gets
        // floor(109.02)-floor(90.85)=19, so the mean stays at the rate. The ticks count from the
        // chapter's start, not the recording's.
        const auto first = static_cast<long>(std::floor(start * recipe.GpsRate));
        const auto last = static_cast<long>(std::floor((start + length) * recipe.GpsRate));
        const long n = std::max(1L, last - first);
        std::vector<gpmfwriter::TFix> fixes;
        for (long i = 0; i < n; ++i) {
            // The fixes are spread evenly across the window in recording time, which is why `from`
            // is added.
            const double t = from + start + length * static_cast<double>(i) / n;
            fixes.push_back(recipe.FixAt(t));
            // The test uses the payload's start, so a whole payload is shifted or none of it is.
            if (recipe.ClockJumpAt >= 0 && from + start >= recipe.ClockJumpAt - 1e-9)
                fixes.back().Utc += recipe.ClockJump;
        }
        if (recipe.Gps) {
            const std::string payload = gpmfwriter::Payload(fixes, recipe.Kind);
            // Only the one payload whose start matches DamagedAt within 1e-6 is damaged.
            const bool damaged =
                recipe.DamagedAt >= 0 && std::fabs(from + start - recipe.DamagedAt) < 1e-6;
            out.push_back(damaged ? gpmfwriter::Damaged(payload) : payload);
        } else {
            // An accelerometer stream only, as a camera without GPS writes.
            std::string accl = gpmfwriter::Record("STNM", 'c', 1, 4, "ACCL") +
                               gpmfwriter::Record("ACCL", 's', 6, 1, std::string(6, '\1'));
            // DEVC's size is the accelerometer records plus 8 for the STRM record's own header.
            out.push_back(gpmfwriter::Record(
                "DEVC", '\0', 1, static_cast<int>(accl.size() + 8),
                gpmfwriter::Record("STRM", '\0', 1, static_cast<int>(accl.size()), accl)));
        }
    }
    return out;
}

// The video of `video` with a telemetry track of the payloads (one a second) into `out`.
void Mux(const std::filesystem::path& video, const std::vector<std::string>& payloads,
         double seconds, const std::filesystem::path& out) {
    AVFormatContext* in = nullptr;
    ASSERT_EQ(avformat_open_input(&in, video.c_str(), nullptr, nullptr), 0);
    // Reading the stream info fills each input codecpar before it is copied.
    ASSERT_GE(avformat_find_stream_info(in, nullptr), 0);
    AVFormatContext* o = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&o, nullptr, "mp4", out.c_str()), 0);
    // The video and the sound as they are, then the telemetry.
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        AVStream* s = avformat_new_stream(o, nullptr);
        avcodec_parameters_copy(s->codecpar, in->streams[i]->codecpar);
        // A zero tag lets the MP4 muxer choose its own tag instead of keeping the input's.
        s->codecpar->codec_tag = 0;
        // This is only a hint, because avformat_write_header may change the time base. That is why
        // packets are rescaled to o->streams[i]->time_base after the header is written.
        s->time_base = in->streams[i]->time_base;
    }
    // The data stream is appended after all copied streams, so its index equals their count.
    const int data = static_cast<int>(in->nb_streams);
    // Without payloads (Telemetry off), the file gets no data track and is a plain remux.
    if (!payloads.empty()) {
        AVStream* ds = avformat_new_stream(o, nullptr);
        ds->codecpar->codec_type = AVMEDIA_TYPE_DATA;
        ds->codecpar->codec_id = AV_CODEC_ID_BIN_DATA;
        ds->codecpar->codec_tag = MKTAG('g', 'p', 'm', 'd');
        // With a millisecond time base, payload i starts at i*1000.
        ds->time_base = AVRational{1, 1000};
    }
    ASSERT_GE(avio_open(&o->pb, out.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(o, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    // The input's packets go out first and the payloads after them. av_interleaved_write_frame
    // buffers packets and orders them across streams by timestamp.
    while (av_read_frame(in, packet) >= 0) {
        const int i = packet->stream_index;
        av_packet_rescale_ts(packet, in->streams[i]->time_base, o->streams[i]->time_base);
        ASSERT_GE(av_interleaved_write_frame(o, packet), 0);
        av_packet_unref(packet);
    }
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        const auto ms = static_cast<std::int64_t>(i) * 1000;
        ASSERT_GE(av_new_packet(packet, static_cast<int>(payloads[i].size())), 0);
        std::copy(payloads[i].begin(), payloads[i].end(), packet->data);
        packet->stream_index = data;
        packet->pts = packet->dts = ms;
        // The last payload is cut to end with the chapter. For seconds=2.5, payload 2 at 2000 ms
        // lasts min(1000, 2500-2000)=500.
        packet->duration = std::min<std::int64_t>(1000, std::llround(seconds * 1000) - ms);
        ASSERT_GE(av_interleaved_write_frame(o, packet), 0);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    ASSERT_GE(av_write_trailer(o), 0);
    avio_closep(&o->pb);
    avformat_free_context(o);
    avformat_close_input(&in);
}

}  // namespace

// The first name is kept as given. Every later one swaps characters 2–3 for the number, so
// GX010123.MP4 becomes GX020123.MP4. A count of 1 or less returns only `first`.
std::vector<std::filesystem::path> ChapterPaths(const std::filesystem::path& first, int count) {
    std::vector<std::filesystem::path> paths{first};
    const std::string name = first.filename().string();
    for (int n = 2; n <= count; ++n)
        paths.push_back(first.parent_path() / (name.substr(0, 2) + TwoDigits(n) + name.substr(4)));
    return paths;
}

std::vector<std::filesystem::path> MakeGpsClip(const std::filesystem::path& first,
                                               const TGpsClipRecipe& recipe) {
    // ChapterSeconds 0 means one chapter of the whole length. Seconds 10 with chapters of 4 gives
    // ceil(2.5)=3 chapters (0–4, 4–8, 8–10). Seconds 8 gives exactly 2, because the 1e-9 stops
    // rounding from adding an empty third.
    const double each = recipe.ChapterSeconds > 0 ? recipe.ChapterSeconds : recipe.Seconds;
    const int count = static_cast<int>(std::ceil(recipe.Seconds / each - 1e-9));
    const std::vector<std::filesystem::path> paths = ChapterPaths(first, count);
    for (int c = 0; c < count; ++c) {
        const double from = c * each, to = std::min(recipe.Seconds, from + each);
        // This temporary file sits beside the chapters and is deleted once it has been remuxed.
        const std::filesystem::path video =
            first.parent_path() / ("video-" + std::to_string(c) + ".mp4");
        cliptest::TClipRecipe clip;
        clip.Width = 160;
        clip.Height = 90;
        clip.Rate = recipe.Rate;
        clip.Seconds = to - from;
        clip.Audio = recipe.Audio;
        if (recipe.Numbered)
            clip.FirstNumber = static_cast<int>(std::lround(from * std::stod(recipe.Rate)));
        cliptest::MakeClip(video, clip);
        std::vector<std::string> payloads;
        if (recipe.Telemetry) payloads = Payloads(recipe, from, to);
        // When Telemetry is off, `payloads` stays empty, so the chapter has no data track.
        Mux(video, payloads, to - from, paths[static_cast<std::size_t>(c)]);
        std::filesystem::remove(video);
    }
    return paths;
}

std::vector<std::filesystem::path> MakePlainChapters(const std::filesystem::path& first,
                                                     double seconds, double chapterSeconds) {
    TGpsClipRecipe recipe;
    recipe.Seconds = seconds;
    recipe.ChapterSeconds = chapterSeconds;
    recipe.Rate = "30";
    recipe.Telemetry = false;
    return MakeGpsClip(first, recipe);
}

gpmfwriter::TFix DrivingEast(double cameraTime) {
    gpmfwriter::TFix fix;
    fix.Utc = 1'714'558'830.0L + cameraTime;
    fix.Lat = 35.37;
    fix.Lon = 138.93 + cameraTime * 2e-4;
    fix.Speed = 18 + 5 * std::sin(cameraTime);
    return fix;
}

std::filesystem::path MakeDrivingClip(const std::filesystem::path& first) {
    TGpsClipRecipe recipe;
    recipe.Seconds = 5;
    recipe.Rate = "30";
    // The fix type is 0 before camera time 2 and 3 from then on. With ChapterSeconds left at 0
    // there is one chapter, which front() returns.
    recipe.FixAt = [](double t) {
        gpmfwriter::TFix fix = DrivingEast(t);
        fix.Fix = t < 2 ? 0 : 3;
        return fix;
    };
    return MakeGpsClip(first, recipe).front();
}

}  // namespace gpsclip
