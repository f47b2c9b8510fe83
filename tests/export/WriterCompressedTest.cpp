// The writer with a compressor: the compressor list and choice, videos of the required
// compressors read back by ffprobe/ffmpeg, fitting frames, progress, settings and messages.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cctype>
#include <cmath>
#include <csignal>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "export/AviWriter.h"
#include "support/TestSupport.h"

namespace {

using testsupport::RunCommand;
using testsupport::TempDir;

// Each frame lasts 66 ms, so the rate written to the file is 1000/66 frames a second, which
// ffprobe reduces to 500/33, about 15.15.
constexpr int FrameTime = 66;
// The limit on the mean absolute difference between decoded and given bytes for lossy compressors
// at quality 10000. Averaged over every byte of every frame, it lets small coding errors through
// but not a wrong colour range or matrix.
constexpr double MeanErrorAtTopQuality = 4.0;  // per colour byte, on a 0..255 scale

// Builds a frame that differs from one frame number to the next. Red climbs 5 per column and
// shifts 40 per frame, green climbs 3 per row and shifts 10 per frame, and blue is a pattern of
// 8x8 blocks. For example, pixel (2,1) of frame 1 has red (10+40)&255 = 50, green 3+10 = 13 and
// blue 0.
QImage TestFrame(int width, int height, int number) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb((x * 5 + number * 40) & 255, (y * 3 + number * 10) & 255,
                           ((x / 8) ^ (y / 8)) * 16 & 255);
        }
    }
    return image;
}

// Runs ffprobe on the first video stream and returns its key=value lines as a map. With
// -count_frames, nb_read_frames is the number of frames actually decoded. A key ffprobe did not
// print reads back as an empty string through operator[]. A failed run fails the test but still
// returns whatever lines were printed.
std::map<std::string, std::string> Probe(const std::filesystem::path& file) {
    const auto r = RunCommand(
        "ffprobe",
        {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=nb_read_frames,codec_name,avg_frame_rate,time_base,width,height,pix_fmt:"
         "format="
         "nb_streams",
         "-of", "default=noprint_wrappers=1", file.string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    std::map<std::string, std::string> values;
    std::istringstream lines(r.Output);
    for (std::string line; std::getline(lines, line);) {
        // Only the first '=' splits, so a value that itself holds '=' is kept whole. Lines with no
        // '=' are skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Turns ffprobe's "num/den" or plain number text into a double. For example, "500/33" gives about
// 15.1515 and "33/500" gives 0.066. Empty text gives 0, so a missing key fails the comparison
// instead of throwing.
double Rational(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return text.empty() ? 0 : std::stod(text);
    return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// Decodes the whole file to raw bytes, four per pixel in B, G, R, A order, frame after frame. This
// is the same layout Bytes produces on a little-endian machine.
std::string DecodeBgra(const std::filesystem::path& file) {
    const auto r = RunCommand(
        "ffmpeg", {"-v", "error", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    return r.Output;
}

// Turns RGB32 into ARGB32 so the unused byte becomes an alpha of 255. It copies exactly width*4
// bytes per line, so padding at the end of a scan line never enters the comparison.
std::string Bytes(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::string bytes;
    for (int y = 0; y < argb.height(); ++y) {
        bytes.append(reinterpret_cast<const char*>(argb.constScanLine(y)),
                     static_cast<std::size_t>(argb.width()) * 4);
    }
    return bytes;
}

// Applies the settings every test here uses. The frame size is set before the compressor is
// chosen, because what can be chosen depends on the frame size. Quality 10000 is the top of the
// scale, which MapQuality turns into each encoder's best value.
void Prepare(TAviWriter& writer, int width, int height, const std::string& code,
             const std::filesystem::path& file) {
    writer.SetWidth(width);
    writer.SetHeight(height);
    writer.SelectCompressor(code);
    writer.SetQuality(10000);
    writer.SetFilename(file.string());
    writer.SetFrameTime(FrameTime);
}

// The call order the writer needs: BeginVideo with the first frame, AppendFrame for every frame
// including that first one, EndFrameInput, then CompleteVideo. The list must not be empty, since
// front() is read.
void WriteVideo(TAviWriter& writer, const std::vector<QImage>& frames) {
    writer.BeginVideo(frames.front());
    for (const QImage& f : frames) writer.AppendFrame(f);
    writer.EndFrameInput();
    writer.CompleteVideo();
}

// Runs the action and returns the writer's message, or "no error" when nothing is thrown.
// Exceptions of any other type are not caught and reach the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TAviWriterError& e) {
        return e.what();
    }
    return "no error";
}

const std::vector<std::string> RequiredCodes{"MJPG", "FMP4", "H264", "FFV1", "HFYU", "ULRG"};

// The list starts with a stale entry, so the check on the first item also shows that
// ListCompressors replaces the contents rather than appending. Each later item is a four-character
// code, a space, then a name of at most 16 characters. For example, "MJPG Motion JPEG" passes with
// a name of 11 characters.
TEST(CompressorList, ListsTheRequiredCompressorsByCodeAndShortName) {
    TAviWriter writer;
    writer.SetWidth(1280);
    writer.SetHeight(720);
    std::vector<std::string> list{"left over"};
    writer.ListCompressors(list);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "No Compression");
    std::set<std::string> codes;
    for (std::size_t i = 1; i < list.size(); ++i) {
        const std::string& item = list[i];
        SCOPED_TRACE(item);
        ASSERT_GE(item.size(), 6u);
        EXPECT_EQ(item[4], ' ');
        EXPECT_LE(item.size() - 5, 16u);
        EXPECT_TRUE(codes.insert(item.substr(0, 4)).second) << "code listed twice";
    }
    for (const std::string& code : RequiredCodes) EXPECT_TRUE(codes.count(code)) << code;
}

// Some encoders take only certain frame sizes; they are listed only where they open.
TEST(CompressorList, ListsOnlyWhatOpensForTheFrameSize) {
    // 1280x720 suits neither of H.261's two sizes, so it must not be listed.
    TAviWriter writer;
    writer.SetWidth(1280);
    writer.SetHeight(720);
    std::vector<std::string> list;
    writer.ListCompressors(list);
    for (const std::string& item : list) {
        EXPECT_NE(item.substr(0, 4), "H261") << "H.261 takes only 176x144 and 352x288";
    }
    // SetWidth(0) stores 0, so nothing opens and only "No Compression" remains. This also shows
    // that the entries of the earlier call are cleared.
    writer.SetWidth(0);
    writer.ListCompressors(list);
    EXPECT_EQ(list, std::vector<std::string>{"No Compression"});
}

// Code is the four characters handed to SelectCompressor. CodecName is what ffprobe must report.
// Lossless chooses an exact byte comparison over the mean-error bound.
struct CompressorCase {
    std::string Code;
    std::string CodecName;
    bool Lossless;
};

// Lets gtest print a case by its code in failure messages.
void PrintTo(const CompressorCase& c, std::ostream* os) { *os << c.Code; }

class WriterCompressor : public ::testing::TestWithParam<CompressorCase> {};

// An older file already holds the name, so the writer must replace it. The header checks cover
// frame count, one stream, the size, and a rate of 1000/66 with a time base of 66/1000.
TEST_P(WriterCompressor, WritesAVideoThatFfprobeReads) {
    const CompressorCase c = GetParam();
    TempDir dir;
    const auto file = dir / "clip.avi";
    testsupport::WriteFile(file, "an older file of the same name");
    TAviWriter writer;
    Prepare(writer, 1280, 720, c.Code, file);
    EXPECT_EQ(writer.CompressorCode(), c.Code);
    std::vector<QImage> frames;
    for (int f = 0; f < 16; ++f) frames.push_back(TestFrame(1280, 720, f));
    WriteVideo(writer, frames);
    EXPECT_EQ(writer.FrameCounter(), 16);

    auto probe = Probe(file);
    EXPECT_EQ(probe["codec_name"], c.CodecName);
    EXPECT_EQ(probe["nb_read_frames"], "16");
    EXPECT_EQ(probe["nb_streams"], "1");
    EXPECT_EQ(probe["width"], "1280");
    EXPECT_EQ(probe["height"], "720");
    // The stream's own rate and scale (ffprobe's r_frame_rate is a guess from the codec).
    EXPECT_NEAR(Rational(probe["avg_frame_rate"]), 1000.0 / FrameTime, 1e-9);
    EXPECT_NEAR(Rational(probe["time_base"]), FrameTime / 1000.0, 1e-12);
    std::string expected;
    for (const QImage& f : frames) expected += Bytes(f);
    const std::string decoded = DecodeBgra(file);
    // Equal sizes first: 16 frames of 1280x720 at 4 bytes each come to 58,982,400 bytes. A short
    // decode would otherwise make the loop below read past the end of the decoded data.
    ASSERT_EQ(decoded.size(), expected.size());
    if (c.Lossless) {
        EXPECT_TRUE(decoded == expected) << "a lossless video changed the pixels";
    } else {
        // At the top quality the colours come back close (a wrong range or matrix would not).
        double sum = 0;
        // The sum covers every byte, the alpha byte included. For 58,982,400 bytes, a mean under 4
        // means a total difference under about 236 million.
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            sum += std::abs(static_cast<std::uint8_t>(decoded[i]) -
                            static_cast<std::uint8_t>(expected[i]));
        }
        const double mean = sum / static_cast<double>(decoded.size());
        EXPECT_LT(mean, MeanErrorAtTopQuality) << c.Code;
    }
}

// The third argument names each instance by its code, for example a test ending in "/MJPG".
INSTANTIATE_TEST_SUITE_P(Required, WriterCompressor,
                         ::testing::Values(CompressorCase{"MJPG", "mjpeg", false},
                                           CompressorCase{"FMP4", "mpeg4", false},
                                           CompressorCase{"H264", "h264", false},
                                           CompressorCase{"FFV1", "ffv1", true},
                                           CompressorCase{"HFYU", "huffyuv", true},
                                           CompressorCase{"ULRG", "utvideo", true}),
                         [](const auto& info) { return info.param.Code; });

// Every item of the list the program shows, in each edition's frame size, writes a short video
// at the export's frame time: ffprobe reads all its frames back at 500/33 frames a second, by the
// stream's header and by the frames' own order (an AVI keeps no presentation times, so frames
// stored out of display order make readers guess another rate and a late first frame).
const std::set<std::string> RateReestimated{"h264", "mpeg4", "h263"};

// One listed compressor at one of the two frame sizes.
struct ListedCase {
    int Width = 0, Height = 0;
    std::string Code;
};

// Builds the cases from what the writer itself lists at 1280x720 and 720x480, skipping the "No
// Compression" item at index 0 and keeping the four-character code. The number of tests therefore
// follows the list the program shows.
std::vector<ListedCase> ListedCompressors() {
    std::vector<ListedCase> cases;
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 480}}) {
        TAviWriter writer;
        writer.SetWidth(w);
        writer.SetHeight(h);
        std::vector<std::string> list;
        writer.ListCompressors(list);
        for (std::size_t i = 1; i < list.size(); ++i) cases.push_back({w, h, list[i].substr(0, 4)});
    }
    return cases;
}

class ListedCompressor : public ::testing::TestWithParam<ListedCase> {};

// Three frames are enough to check the header rate and the order of the frames. The r_frame_rate
// check is skipped only for codecs in RateReestimated, whose rate ffprobe guesses from the codec.
TEST_P(ListedCompressor, WritesAShortVideoAt500Over33InDisplayOrder) {
    const ListedCase c = GetParam();
    TempDir dir;
    const auto file = dir / "short.avi";
    TAviWriter writer;
    Prepare(writer, c.Width, c.Height, c.Code, file);
    constexpr int Frames = 3;
    std::vector<QImage> frames;
    for (int f = 0; f < Frames; ++f) frames.push_back(TestFrame(c.Width, c.Height, f));
    ASSERT_NO_THROW(WriteVideo(writer, frames));
    const auto stream = RunCommand(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                    "stream=codec_name,r_frame_rate,avg_frame_rate,nb_read_frames", "-of",
                    "default=noprint_wrappers=1", file.string()});
    ASSERT_EQ(stream.ExitCode, 0) << stream.Errors;
    std::map<std::string, std::string> values;
    std::istringstream lines(stream.Output);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    EXPECT_EQ(values["nb_read_frames"], std::to_string(Frames));
    // 1000/66 reduces to 500/33, and the stream's header must say so exactly.
    EXPECT_EQ(values["avg_frame_rate"], "500/33");
    const std::string codec = values["codec_name"];
    if (!RateReestimated.count(codec)) {
        EXPECT_EQ(values["r_frame_rate"], "500/33") << codec;
    }
    // Each frame's time, in frames of 33/500 s: 0, 1, 2.
    const auto times = RunCommand("ffprobe", {"-v", "error", "-select_streams", "v:0",
                                              "-show_entries", "frame=best_effort_timestamp", "-of",
                                              "default=noprint_wrappers=1:nokey=1", file.string()});
    ASSERT_EQ(times.ExitCode, 0) << times.Errors;
    // best_effort_timestamp is in the stream's time base of 33/500 s, so frames stored in display
    // order count 0, 1, 2. Frames stored out of order would show other numbers.
    EXPECT_EQ(times.Output, "0\n1\n2\n") << codec;
}

INSTANTIATE_TEST_SUITE_P(AsListed, ListedCompressor, ::testing::ValuesIn(ListedCompressors()),
                         [](const ::testing::TestParamInfo<ListedCase>& info) {
                             // Test names may hold only letters, digits and '_', so any other
                             // character of the code becomes '_'. The result looks like
                             // "1280x720_MJPG".
                             std::string name = std::to_string(info.param.Width) + "x" +
                                                std::to_string(info.param.Height) + "_";
                             for (const char ch : info.param.Code)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// One key frame a second: every 15th frame at 66 ms a frame (still frames, so no scene cut
// adds one).
TEST(WriterKeyFrames, OneKeyFrameASecond) {
    // 31 identical frames at 66 ms: 15 frames take 990 ms, so key frames fall at packets 0, 15 and
    // 30. ffprobe prints each packet's flags with 'K' first on a key packet, and empty lines are
    // skipped so they do not count as packets.
    for (const std::string code : {"FMP4", "H264"}) {
        SCOPED_TRACE(code);
        TempDir dir;
        const auto file = dir / "keys.avi";
        TAviWriter writer;
        Prepare(writer, 320, 176, code, file);
        WriteVideo(writer, std::vector<QImage>(31, TestFrame(320, 176, 2)));
        const auto r =
            RunCommand("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "packet=flags", "-of", "csv=p=0", file.string()});
        ASSERT_EQ(r.ExitCode, 0) << r.Errors;
        std::vector<int> keys;
        std::istringstream lines(r.Output);
        int index = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            if (line[0] == 'K') keys.push_back(index);
            ++index;
        }
        EXPECT_EQ(index, 31);
        EXPECT_EQ(keys, (std::vector<int>{0, 15, 30}));
    }
}

// Only the first four characters count: "MJPGXX" selects MJPG, and the error for "QQQQQQ" names
// "QQQQ". An empty code selects no compressor without error. A refused code leaves CompressorCode
// empty rather than keeping the earlier choice.
TEST(CompressorChoice, SelectCompressorKeepsFourCharactersOrReportsTheCode) {
    struct Case {
        std::string Given;
        std::string Code;   // CompressorCode afterwards
        std::string Error;  // or "no error"
    };
    const std::vector<Case> cases{
        {"", "", "no error"},
        {"MJPGXX", "MJPG", "no error"},
        {"FFV1", "FFV1", "no error"},
        {"XVID", "XVID", "no error"},  // another code of the MPEG-4 part 2 kind
        {"ZZZZ", "", "No compressor for ZZZZ available"},
        {"QQQQQQ", "", "No compressor for QQQQ available"},
    };
    TAviWriter writer;
    writer.SetWidth(1280);
    writer.SetHeight(720);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Given);
        // Reselecting MJPG before each case shows that a refusal clears the previous choice rather
        // than leaving it in place.
        writer.SelectCompressor("MJPG");
        EXPECT_EQ(ErrorOf([&] { writer.SelectCompressor(c.Given); }), c.Error);
        EXPECT_EQ(writer.CompressorCode(), c.Code);
    }
}

// The stored sizes fit rounding down to a multiple of 16, never below 0. For example, 1000 becomes
// 992 (62 x 16), while 1280, 720 and 480 are already multiples and stay as they are. Both 15 and
// -5 become 0.
TEST(WriterProperties, DefaultsAndRounding) {
    TAviWriter writer;
    EXPECT_EQ(writer.FrameTime(), 1000);
    EXPECT_TRUE(writer.Stretch());
    EXPECT_EQ(writer.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(writer.Quality(), 5000);
    EXPECT_EQ(writer.CompressorCode(), "");
    struct Case {
        int Given;
        int Stored;
    };
    for (const Case c : {Case{1000, 992}, Case{1280, 1280}, Case{720, 720}, Case{480, 480},
                         Case{15, 0}, Case{-5, 0}}) {
        writer.SetWidth(c.Given);
        writer.SetHeight(c.Given);
        EXPECT_EQ(writer.Width(), c.Stored) << c.Given;
        EXPECT_EQ(writer.Height(), c.Stored) << c.Given;
    }
}

// A refused pixel format throws and keeps pf24bit. The accepted list ends with pf24bit, so the
// writer is left at its default.
TEST(WriterMessages, PropertyChecks) {
    TAviWriter writer;
    for (TPixelFormat f : {TPixelFormat::pfDevice, TPixelFormat::pf15bit, TPixelFormat::pf16bit,
                           TPixelFormat::pfCustom}) {
        EXPECT_EQ(ErrorOf([&] { writer.SetPixelFormat(f); }), "Pixelformat not supported");
        EXPECT_EQ(writer.PixelFormat(), TPixelFormat::pf24bit);
    }
    for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                           TPixelFormat::pf32bit, TPixelFormat::pf24bit}) {
        EXPECT_EQ(ErrorOf([&] { writer.SetPixelFormat(f); }), "no error");
        EXPECT_EQ(writer.PixelFormat(), f);
    }
    const std::string wavError = "WavFileName must name a file with the .wav extension";
    // The extension is checked case-insensitively and must be the last one: ".WAV" and ".Wav"
    // pass, while "song.wav.txt" and "wav" without a dot do not.
    for (const std::string name : {"song.mp3", "wav", "", "song.wav.txt"}) {
        EXPECT_EQ(ErrorOf([&] { writer.SetWavFileName(name); }), wavError) << name;
    }
    for (const std::string name : {"song.wav", "/a/B.WAV", "c.Wav"}) {
        EXPECT_EQ(ErrorOf([&] { writer.SetWavFileName(name); }), "no error") << name;
        EXPECT_EQ(writer.WavFileName(), name);
    }
}

// AppendFrame before BeginVideo is refused with "Video must be initialized.".
TEST(WriterMessages, OrderOfCalls) {
    TempDir dir;
    const auto file = dir / "order.avi";
    TAviWriter writer;
    Prepare(writer, 320, 176, "MJPG", file);
    const QImage frame = TestFrame(320, 176, 0);
    EXPECT_EQ(ErrorOf([&] { writer.AppendFrame(frame); }), "Video must be initialized.");

    writer.BeginVideo(frame);
    writer.AppendFrame(frame);
    writer.AppendFrame(frame);
    // Completing without ending the input still closes the file with its frames.
    EXPECT_EQ(ErrorOf([&] { writer.CompleteVideo(); }), "Video must be finalized");
    // Although CompleteVideo threw, the file is closed and holds both appended frames, and adding
    // more is refused again.
    EXPECT_EQ(Probe(file)["nb_read_frames"], "2");
    EXPECT_EQ(ErrorOf([&] { writer.AppendFrame(frame); }), "Video must be initialized.");

    // A video of no frames is a complete file too.
    writer.BeginVideo(frame);
    writer.EndFrameInput();
    EXPECT_EQ(ErrorOf([&] { writer.AppendFrame(frame); }), "Video must be initialized.");
    EXPECT_EQ(ErrorOf([&] { writer.CompleteVideo(); }), "no error");
    // The second video reuses the same file name. A file with no frames may report a count of 0 or
    // none at all, so both "0" and "N/A" pass.
    const auto probe = Probe(file);
    EXPECT_EQ(probe.at("codec_name"), "mjpeg");
    EXPECT_TRUE(probe.at("nb_read_frames") == "0" || probe.at("nb_read_frames") == "N/A");
}

// Every option handed to an encoder must be taken: one it does not know (a misspelt name, or a
// setting for another encoder) fails the video instead of being dropped without a word. Here the
// presets of a description are handed to Motion JPEG, which has none.
TEST(WriterMessages, AnOptionTheEncoderDoesNotTakeIsAnError) {
    // Runs TCompressedVideo directly. With presets handed to mjpeg, Prepare fails as an encoder
    // failure, the error text is "Option not found", and the option left untaken is "preset".
    // Discard then removes the file it created, so the folder is empty.
    for (const bool withPresets : {true, false}) {
        SCOPED_TRACE(withPresets ? "presets handed over" : "plain description");
        TempDir dir;
        TCompressorInfo info{"MJPG", "Motion JPEG", "mjpeg", {}};
        if (withPresets) {
            info.Caps.Presets = {"fast", "slow"};
            info.Caps.DefaultPreset = "fast";
        }
        TCompressedVideo video;
        ASSERT_EQ(video.CreateFile((dir / "x.avi").string()), 0);
        ASSERT_TRUE(video.CreateStream());
        const TPrepareResult r = video.Prepare(info, TVideoServices::DefaultSettings(info.Caps), 64,
                                               48, FrameTime, 10000);
        if (withPresets) {
            EXPECT_EQ(r.Failure, TPrepareFailure::Encoder);
            EXPECT_EQ(FfmpegErrorText(r.Error), "Option not found");
            EXPECT_EQ(r.Unused, "preset");
            video.Discard();
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
        } else {
            EXPECT_EQ(r.Failure, TPrepareFailure::None) << FfmpegErrorText(r.Error);
            EXPECT_EQ(video.WriteFrame(TestFrame(64, 48, 0)), 0);
            EXPECT_EQ(video.Finish(), 0);
        }
    }
}

// The writer converts the next frames while the encoder, on threads of its own, still holds
// earlier pictures: converted a few frames ahead, every picture keeps its own pixels, and the file
// is byte for byte the one made by converting and encoding each frame in turn.
TEST(WriterPictures, ConvertedAheadTheFileIsTheOneOfEachFrameInTurn) {
    // The queue holds up to Ahead converted frames before the oldest is encoded. When frame 4 is
    // converted, the queue reaches 5 and frame 0 is encoded. The last four are drained after the
    // loop.
    constexpr int Width = 320, Height = 176, Frames = 12, Ahead = 4;
    std::vector<QImage> frames;
    for (int f = 0; f < Frames; ++f) frames.push_back(TestFrame(Width, Height, f));
    TVideoServices services;
    for (const std::string code : {"HFYU", "FMP4", "H264"}) {
        SCOPED_TRACE(code);
        const auto info = services.LocateCompressor(code, Width, Height, FrameTime);
        ASSERT_TRUE(info);
        TempDir dir;
        const auto write = [&](const std::filesystem::path& file, bool ahead) {
            TCompressedVideo video;
            ASSERT_EQ(video.CreateFile(file.string()), 0);
            ASSERT_TRUE(video.CreateStream());
            ASSERT_EQ(
                video.Prepare(*info, services.Settings(*info), Width, Height, FrameTime, 10000)
                    .Failure,
                TPrepareFailure::None);
            std::deque<ff::FramePtr> waiting;
            for (const QImage& frame : frames) {
                if (!ahead) {
                    ASSERT_EQ(video.WriteFrame(frame), 0);
                    continue;
                }
                // emplace_back adds an empty frame pointer, and Convert fills it in place. The
                // pointer stays in the deque until Encode has taken it.
                ASSERT_EQ(video.Convert(frame, waiting.emplace_back()), 0);
                if (waiting.size() > Ahead) {
                    ASSERT_EQ(video.Encode(waiting.front()), 0);
                    waiting.pop_front();
                }
            }
            for (; !waiting.empty(); waiting.pop_front())
                ASSERT_EQ(video.Encode(waiting.front()), 0);
            EXPECT_EQ(video.FramesWritten(), Frames);
            ASSERT_EQ(video.Finish(), 0);
        };
        write(dir / "ahead.avi", true);
        write(dir / "each.avi", false);
        const std::string ahead = testsupport::ReadFile(dir / "ahead.avi");
        EXPECT_FALSE(ahead.empty());
        // Both ways of writing must give identical bytes. For lossless compressors, the decoded
        // pixels must also equal the given frames.
        EXPECT_TRUE(ahead == testsupport::ReadFile(dir / "each.avi"));
        if (info->Caps.Lossless) {
            std::string expected;
            for (const QImage& f : frames) expected += Bytes(f);
            EXPECT_TRUE(DecodeBgra(dir / "ahead.avi") == expected);
        }
    }
}

// The library prints nothing of its own, neither an encoder's notes while it writes nor the
// complaints of a compressor that fails its trial: the writer's messages say what the user needs.
TEST(WriterMessages, TheLibraryPrintsNothingOfItsOwn) {
    // Stderr is captured around the whole writer's life. The writer is destroyed inside the block,
    // so anything printed while it closes is caught as well. The refused "mpg2" choice after the
    // video is written must throw without printing, and it leaves the written file's two frames
    // intact.
    TempDir dir;
    testing::internal::CaptureStderr();
    {
        TAviWriter writer;
        Prepare(writer, 320, 240, "H264", dir / "clip.avi");
        WriteVideo(writer, {TestFrame(320, 240, 0), TestFrame(320, 240, 1)});
        EXPECT_THROW(writer.SelectCompressor("mpg2"), TAviWriterError);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testsupport::FfprobeFrames(dir / "clip.avi"), 2);
}

// The first case uses a folder that does not exist. The message gives the path and the system's
// reason as text.
TEST(WriterMessages, FileAndStreamFailures) {
    TempDir dir;
    const QImage frame = TestFrame(320, 176, 0);
    {
        TAviWriter writer;
        Prepare(writer, 320, 176, "MJPG", dir / "missing" / "clip.avi");
        const std::string message = ErrorOf([&] { writer.BeginVideo(frame); });
        // The file and the system's reason in words, no code.
        EXPECT_EQ(message, "Failed to create AVI video file " +
                               (dir / "missing" / "clip.avi").string() +
                               ": No such file or directory");
    }
    {
        // The encoder refuses the frame size: the first frame reports it and no file is left.
        const auto file = dir / "nosize.avi";
        TAviWriter writer;
        Prepare(writer, 320, 176, "MJPG", file);
        // Width 0 passes BeginVideo. The refusal surfaces at the first AppendFrame, after which
        // CompleteVideo succeeds and no file remains.
        writer.SetWidth(0);
        writer.BeginVideo(frame);
        const std::string message = ErrorOf([&] { writer.AppendFrame(frame); });
        EXPECT_EQ(message.rfind("Failed to create compressed stream", 0), 0u) << message;
        writer.EndFrameInput();
        EXPECT_EQ(ErrorOf([&] { writer.CompleteVideo(); }), "no error");
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // Skipped for the superuser, who can delete inside a read-only folder. The folder keeps read
    // and search rights but loses write, so the old file cannot be unlinked.
    if (::geteuid() != 0) {
        // A file that cannot be deleted because its folder is read-only.
        const auto locked = dir / "locked";
        std::filesystem::create_directory(locked);
        testsupport::WriteFile(locked / "clip.avi", "x");
        std::filesystem::permissions(
            locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        TAviWriter writer;
        Prepare(writer, 320, 176, "MJPG", locked / "clip.avi");
        EXPECT_EQ(ErrorOf([&] { writer.BeginVideo(frame); }),
                  "Could not delete " + (locked / "clip.avi").string() +
                      " file might be in use. Try to close the folder if it's open in Explorer");
    }
}

// A 640x360 frame is fitted into 1280x720. Stretched, output pixel (x,y) comes from source pixel
// (x/2, y/2). Unstretched, the frame is centred at an offset of (1280-640)/2 = 320 and (720-360)/2
// = 180, with black around it. Black in RGB32 converts to an alpha of 255, as the decoded frames
// have.
TEST(WriterFitting, StretchOnAndOff) {
    // FFV1 keeps RGB frames exactly, so the decoded pixels show how the frame was fitted.
    const QImage small = TestFrame(640, 360, 3);
    for (const bool stretch : {true, false}) {
        SCOPED_TRACE(stretch);
        TempDir dir;
        const auto file = dir / "fit.avi";
        TAviWriter writer;
        Prepare(writer, 1280, 720, "FFV1", file);
        writer.SetStretch(stretch);
        WriteVideo(writer, {small});
        QImage expected(1280, 720, QImage::Format_RGB32);
        expected.fill(Qt::black);
        for (int y = 0; y < 720; ++y) {
            for (int x = 0; x < 1280; ++x) {
                if (stretch) {
                    expected.setPixel(x, y, small.pixel(x / 2, y / 2));
                } else if (x >= 320 && x < 960 && y >= 180 && y < 540) {
                    expected.setPixel(x, y, small.pixel(x - 320, y - 180));
                }
            }
        }
        EXPECT_TRUE(DecodeBgra(file) == Bytes(expected));
    }
}

// The callback comes after every 20th frame, so 45 frames give calls at 20 and 40. abort is false
// on entry to each call.
TEST(WriterProgress, EveryTwentyFramesAndAbort) {
    TempDir dir;
    const QImage frame = TestFrame(320, 176, 1);
    {
        TAviWriter writer;
        Prepare(writer, 320, 176, "MJPG", dir / "progress.avi");
        std::vector<int> calls;
        writer.SetOnProgress([&](TAviWriter& sender, int count, bool& abort) {
            EXPECT_EQ(&sender, &writer);
            EXPECT_FALSE(abort);
            calls.push_back(count);
        });
        WriteVideo(writer, std::vector<QImage>(45, frame));
        EXPECT_EQ(calls, (std::vector<int>{20, 40}));
        EXPECT_EQ(Probe(dir / "progress.avi")["nb_read_frames"], "45");
    }
    {
        // Setting abort stops the adding; the file keeps the frames written so far.
        TAviWriter writer;
        Prepare(writer, 320, 176, "MJPG", dir / "abort.avi");
        // Setting abort at the first call stops the writing at 20 frames, which the counter and
        // the file both show.
        writer.SetOnProgress([](TAviWriter&, int, bool& abort) { abort = true; });
        WriteVideo(writer, std::vector<QImage>(45, frame));
        EXPECT_TRUE(writer.Aborted());
        EXPECT_EQ(writer.FrameCounter(), 20);
        EXPECT_EQ(Probe(dir / "abort.avi")["nb_read_frames"], "20");
    }
    {
        // Without a compressor there is no progress call.
        TAviWriter writer;
        // With no compressor code the writer writes without compression, and even 21 frames
        // produce no progress call.
        Prepare(writer, 320, 176, "", dir / "raw.avi");
        int calls = 0;
        writer.SetOnProgress([&](TAviWriter&, int, bool&) { ++calls; });
        WriteVideo(writer, std::vector<QImage>(21, frame));
        EXPECT_EQ(calls, 0);
    }
}

// The dialog callback receives the compressor's description and the settings to edit. Returning
// true keeps the edits.
TEST(CompressorSettingsDialog, SettingsAreKeptAndUsed) {
    TempDir dir;
    TAviWriter writer;
    int calls = 0;
    const TCompressorConfigure to444 = [&](const TCompressorInfo& info,
                                           TCompressorSettings& settings) {
        ++calls;
        EXPECT_EQ(info.Code, "MJPG");
        EXPECT_EQ(info.Name, "Motion JPEG");
        EXPECT_TRUE(info.Caps.HasQualityScale);
        const auto& chromas = info.Caps.Chromas;
        EXPECT_NE(std::find(chromas.begin(), chromas.end(), TChroma::Yuv444), chromas.end());
        settings.Chroma = TChroma::Yuv444;
        return true;
    };
    writer.ConfigureCompressor(to444);  // no compressor: no dialog
    EXPECT_EQ(calls, 0);

    // With default settings, Motion JPEG writes 4:2:0 in full range, which ffprobe names yuvj420p.
    Prepare(writer, 320, 176, "MJPG", dir / "default.avi");
    WriteVideo(writer, {TestFrame(320, 176, 0)});
    EXPECT_EQ(Probe(dir / "default.avi")["pix_fmt"], "yuvj420p");

    writer.ConfigureCompressor(to444);
    EXPECT_EQ(calls, 1);
    // A cancelled dialog changes nothing, and the next dialog starts from the kept settings.
    writer.ConfigureCompressor([](const TCompressorInfo&, TCompressorSettings& settings) {
        EXPECT_EQ(settings.Chroma, TChroma::Yuv444);
        settings.Chroma = TChroma::Yuv420;
        return false;
    });
    // Only the name changes: the compressor, size and kept settings from earlier calls remain.
    // Because the cancelled dialog changed nothing, the video comes out as 4:4:4.
    writer.SetFilename((dir / "full.avi").string());
    WriteVideo(writer, {TestFrame(320, 176, 0)});
    EXPECT_EQ(Probe(dir / "full.avi")["pix_fmt"], "yuvj444p");
}

// The cases fit a linear map from the fifth value at quality 10000 to the scale's other end at 0,
// rounded to nearest. For CRF at 9000, 18 + 33 x 0.1 = 21.3 gives 21. For qscale at 4000, 2 + 29 x
// 0.6 = 19.4 gives 19. Quality below 0 or above 10000 is clamped to the ends.
TEST(CompressorQuality, MapsOntoEachScale) {
    const TQualityScale qscale{"qscale", 1, 31, true, 2};
    const TQualityScale crf{"CRF", 0, 51, true, 18};
    struct Case {
        int Quality;
        int Qscale;
        int Crf;
    };
    for (const Case c :
         {Case{10000, 2, 18}, Case{9000, 5, 21}, Case{8000, 8, 25}, Case{6000, 14, 31},
          Case{4000, 19, 38}, Case{0, 31, 51}, Case{-3, 31, 51}, Case{20000, 2, 18}}) {
        EXPECT_EQ(MapQuality(c.Quality, qscale), c.Qscale) << c.Quality;
        EXPECT_EQ(MapQuality(c.Quality, crf), c.Crf) << c.Quality;
    }
}

// The writer runs under a file size limit of 300,000 bytes, which 30 FFV1 frames of 640x352
// exceed. The failure must be reported once, at AppendFrame, with the system's "File too large".
// CompleteVideo must then not add a second message, and the partial file must be gone.
TEST(WriterCompressedFailure, FullDiskIsReportedAndLeavesNoFile) {
    TempDir dir;
    const auto file = dir / "full.avi";
    const std::string message = testsupport::RunWithFileSizeLimit(300'000, [&] {
        std::string reported = "no error";
        TAviWriter writer;
        Prepare(writer, 640, 352, "FFV1", file);
        try {
            writer.BeginVideo(TestFrame(640, 352, 0));
            for (int f = 0; f < 30; ++f) writer.AppendFrame(TestFrame(640, 352, f));
        } catch (const TAviWriterError& e) {
            reported = e.what();
        }
        writer.EndFrameInput();
        try {
            writer.CompleteVideo();
        } catch (const TAviWriterError& e) {
            reported += " | then: " + std::string(e.what());
        }
        return reported;
    });
    EXPECT_EQ(message.rfind("Failed to add Frame. Err: ", 0), 0u) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(message.find("then"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
