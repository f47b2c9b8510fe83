// The uncompressed writer: every field of the file layout, the pixels read back by an
// independent decoder, the split into parts, and failures that leave no broken file.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "export/AviWriter.h"
#include "export/UncompressedAvi.h"
#include "rundata/FastPaths.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;

constexpr int FrameTime = 66;

// Reads a little-endian 32-bit word at `at` by taking the highest byte first and shifting each
// lower byte in. For example, bytes 10 00 01 00 give 0x00010010. Reading past the end throws from
// std::string::at, so a short file fails the test rather than reading stray memory.
std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b.at(at + i));
    return v;
}

// The 16-bit counterpart of U32, with the low byte first.
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b.at(at)) |
                                      static_cast<std::uint8_t>(b.at(at + 1)) << 8);
}

// The four-character code at `at`; near the end of the data it comes back shorter and so fails any
// comparison.
std::string Code(const std::string& b, std::size_t at) { return b.substr(at, 4); }

// A frame whose every pixel depends on its position and the frame number.
QImage TestFrame(int width, int height, int number, QImage::Format format = QImage::Format_RGB32) {
    // Always drawn as RGB32 so the pixel formula holds whatever format is asked for; only the
    // finished image is converted. Pixel (1, 2) of frame 1, for instance, is red 57, green 26,
    // blue 1 ^ 2 = 3. The masks keep each channel in 0..255, and the frame number makes successive
    // frames differ.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb((x * 7 + number * 50) & 255, (y * 3 + number * 20) & 255, (x ^ y) & 255);
        }
    }
    // RGB32 is returned as drawn; any other format, whether 24-bit or carrying alpha, makes the
    // writer read a different byte layout of the same pixels.
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

// Checks every field of an uncompressed file holding `frames` (in order) at `bits` per pixel.
void CheckLayout(const std::filesystem::path& file, const std::vector<QImage>& frames, int width,
                 int height, int bits) {
    SCOPED_TRACE(file.string());
    const std::string b = ReadFile(file);
    // Frame data starts at 232: the 12-byte RIFF header, the header list whose 200 bytes run from
    // 20 to 220, and the 12-byte start of the movie list. Even a file without frames has all of
    // that.
    ASSERT_GE(b.size(), 232u);
    const std::uint32_t n = static_cast<std::uint32_t>(frames.size());
    // Rows are rounded up to whole 32-bit words. 6 pixels at 24 bits are 18 bytes, stored as (144
    // + 31) / 32 * 4 = 20, while 1280 pixels at 24 bits give exactly 3,840.
    const std::uint32_t stride = (width * bits + 31) / 32 * 4;
    // One frame's pixel bytes, e.g. 3,840 × 720 = 2,764,800; the same value appears as chunk size,
    // index size and image size below.
    const std::uint32_t d = stride * height;

    // The movie list: frame chunks, each followed by JUNK once 20,000 bytes have passed.
    EXPECT_EQ(Code(b, 220), "LIST");
    EXPECT_EQ(Code(b, 228), "movi");
    std::size_t pos = 232;
    // Starting at 0 means the first JUNK distance is measured from the start of the file, not from
    // the movie list.
    std::size_t lastJunk = 0;
    std::vector<std::size_t> chunkOffsets;
    for (std::uint32_t f = 0; f < n; ++f) {
        ASSERT_LE(pos + 8 + d, b.size());
        EXPECT_EQ(Code(b, pos), "00db");
        // The chunk size counts only the pixel bytes, not the 8-byte chunk header or a pad byte.
        EXPECT_EQ(U32(b, pos + 4), d);
        // Absolute file positions, so the first frame's chunk is at 232; the index entries are
        // compared with these.
        chunkOffsets.push_back(pos);
        const QImage& image = frames[f];
        bool same = true;
        // `same` ends both loops at the first mismatch, so a bad frame is reported once rather
        // than per pixel.
        for (int row = 0; row < height && same; ++row) {
            const std::size_t rowAt = pos + 8 + static_cast<std::size_t>(row) * stride;
            for (int x = 0; x < width && same; ++x) {
                // Rows are stored bottom-up (the format header's height is positive), so data row
                // 0 holds the image's last line. Each pixel is B, G, R, and in 32-bit files the
                // fourth byte is not compared.
                const QRgb p = image.pixel(x, height - 1 - row);
                const std::size_t at = rowAt + static_cast<std::size_t>(x) * (bits / 8);
                same = static_cast<std::uint8_t>(b[at]) == qBlue(p) &&
                       static_cast<std::uint8_t>(b[at + 1]) == qGreen(p) &&
                       static_cast<std::uint8_t>(b[at + 2]) == qRed(p);
            }
        }
        EXPECT_TRUE(same) << "pixels of frame " << f;
        // The next chunk follows the 8-byte header, the data and one pad byte when `d` is odd,
        // keeping every chunk at an even offset.
        pos += 8 + d + d % 2;
        // A JUNK chunk follows a frame once more than 20,000 bytes have passed since the last one.
        // Every 1280 × 720 or 720 × 480 frame triggers it, while the 1,544-byte chunks of 32 × 16
        // frames never reach it within the few frames these tests write.
        if (pos - lastJunk > 20000) {
            // Ten bytes: the code, a size of 1, one zero data byte and one pad byte.
            EXPECT_EQ(b.substr(pos, 10), std::string("JUNK\x01\0\0\0\0\0", 10));
            pos += 10;
            lastJunk = pos;
        }
    }
    const std::size_t e = pos;
    // The movie list's size counts from "movi" at 228 to the end of the last chunk or JUNK,
    // excluding the list's own code and size word.
    EXPECT_EQ(U32(b, 224), e - 228);

    // The index, only when there are frames.
    std::size_t total = e;
    // A file without frames ends right after the movie list, with no idx1.
    if (n > 0) {
        ASSERT_GE(b.size(), e + 8 + 16 * n);
        EXPECT_EQ(Code(b, e), "idx1");
        EXPECT_EQ(U32(b, e + 4), 16 * n);
        for (std::uint32_t f = 0; f < n; ++f) {
            const std::size_t entry = e + 8 + 16 * f;
            EXPECT_EQ(Code(b, entry), "00db");
            // 0x10 is the index flag that marks an entry as a key frame, so every frame is one.
            EXPECT_EQ(U32(b, entry + 4), 0x10u);
            EXPECT_EQ(U32(b, entry + 8), chunkOffsets[f]);
            EXPECT_EQ(U32(b, entry + 12), d);
        }
        total = e + 8 + 16 * n;
    }
    // Nothing may follow the index.
    EXPECT_EQ(b.size(), total);

    // The headers; sizes and counts stay 0 in a file without frames.
    const std::uint64_t chunkBytes = static_cast<std::uint64_t>(n) * (8 + d + d % 2);
    // Bytes a second are the average chunk size times frames a second, rounded. For 1280 × 720 ×
    // 24, that is 2,764,808 × 1000 / 66 = 41,891,030.3, giving 41,891,030.
    const std::uint32_t perSecond =
        n ? static_cast<std::uint32_t>(std::lround(double(chunkBytes) / n * 1000.0 / FrameTime))
          : 0;
    EXPECT_EQ(Code(b, 0), "RIFF");
    // The RIFF size leaves out its own first 8 bytes. Both it and the header list's size stay 0
    // when no frame was written.
    EXPECT_EQ(U32(b, 4), n ? b.size() - 8 : 0);
    EXPECT_EQ(Code(b, 8), "AVI ");
    EXPECT_EQ(Code(b, 12), "LIST");
    EXPECT_EQ(U32(b, 16), n ? 200u : 0u);
    EXPECT_EQ(Code(b, 20), "hdrl");
    EXPECT_EQ(Code(b, 24), "avih");
    // Fifteen words from offset 28 to 88. They start with the header size 56 and microseconds per
    // frame (66,000), and include the frame count, one stream, width and height. The stream list
    // starts at 88.
    const std::vector<std::uint32_t> mainHeader{56,
                                                FrameTime * 1000,
                                                perSecond,
                                                0,
                                                0x10010,
                                                n,
                                                0,
                                                1,
                                                0,
                                                static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height),
                                                0,
                                                0,
                                                0,
                                                0};
    for (std::size_t i = 0; i < mainHeader.size(); ++i) {
        EXPECT_EQ(U32(b, 28 + 4 * i), mainHeader[i]) << "main header word " << i;
    }
    EXPECT_EQ(Code(b, 88), "LIST");
    EXPECT_EQ(U32(b, 92), 124u);
    EXPECT_EQ(Code(b, 96), "strl");
    EXPECT_EQ(Code(b, 100), "strh");
    EXPECT_EQ(U32(b, 104), 64u);
    EXPECT_EQ(Code(b, 108), "vids");
    EXPECT_EQ(U32(b, 112), 0u);  // handler
    EXPECT_EQ(U32(b, 116), 0u);  // flags
    EXPECT_EQ(U16(b, 120), 0u);  // priority
    EXPECT_EQ(U16(b, 122), 0u);  // language
    // The stream header words from 124 to 172. Scale 66 over rate 1000 gives the frame rate, `n`
    // is the length in frames, and 10000 appears in every file these tests write; the rest stay 0.
    const std::vector<std::uint32_t> streamHeader{0,     FrameTime, 1000, 0, n, 0,
                                                  10000, 0,         0,    0, 0, 0};
    for (std::size_t i = 0; i < streamHeader.size(); ++i) {
        EXPECT_EQ(U32(b, 124 + 4 * i), streamHeader[i]) << "stream header word " << i;
    }
    EXPECT_EQ(Code(b, 172), "strf");
    // The bitmap header: size 40, width, a positive height (hence bottom-up rows), one plane, the
    // bit depth, compression 0 and image size `d`. Four zero words then run up to the movie list
    // at 220.
    EXPECT_EQ(U32(b, 176), 40u);
    EXPECT_EQ(U32(b, 180), 40u);
    EXPECT_EQ(U32(b, 184), static_cast<std::uint32_t>(width));
    EXPECT_EQ(U32(b, 188), static_cast<std::uint32_t>(height));
    EXPECT_EQ(U16(b, 192), 1u);
    EXPECT_EQ(U16(b, 194), static_cast<std::uint16_t>(bits));
    EXPECT_EQ(U32(b, 196), 0u);  // uncompressed
    EXPECT_EQ(U32(b, 200), d);
    for (std::size_t at = 204; at < 220; at += 4) EXPECT_EQ(U32(b, at), 0u);
}

struct ProbeResult {
    // Frames stays -1 when ffprobe reports no count, so a missing answer differs from zero frames.
    int Frames = -1;
    std::string Codec;
    double FrameRate = 0;
};

// Parses a rate written as "num/den" or as a plain number. "500/33" gives 15.1515…, and a zero
// denominator gives 0 rather than infinity.
double Rational(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return std::stod(text);
    const double den = std::stod(text.substr(slash + 1));
    return den == 0 ? 0 : std::stod(text.substr(0, slash)) / den;
}

ProbeResult Probe(const std::filesystem::path& file) {
    // -count_frames makes ffprobe decode the first video stream and count what it actually reads,
    // instead of trusting the header's count. Its output is one key=value line per field.
    const auto r =
        RunCommand("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                               "-show_entries", "stream=nb_read_frames,codec_name,r_frame_rate",
                               "-of", "default=noprint_wrappers=1", file.string()});
    ProbeResult result;
    // Non-fatal: a failed run still returns the defaults, which then fail the caller's
    // comparisons.
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    std::istringstream lines(r.Output);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        // Lines without '=' are skipped.
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "nb_read_frames") result.Frames = std::stoi(value);
        if (key == "codec_name") result.Codec = value;
        if (key == "r_frame_rate") result.FrameRate = Rational(value);
    }
    return result;
}

// The frames as an independent decoder sees them, 4 bytes (B, G, R, A) a pixel.
std::string DecodeBgra(const std::filesystem::path& file) {
    // ffmpeg decodes every frame to raw BGRA on standard output, frames back to back and top line
    // first.
    const auto r = RunCommand(
        "ffmpeg", {"-v", "error", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    EXPECT_EQ(r.ExitCode, 0) << r.Errors;
    return r.Output;
}

// Expected bytes come from ARGB32 scan lines, which hold each pixel as 0xAARRGGBB and thus, on a
// little-endian machine, as bytes B, G, R, A. Only width × 4 bytes per line are taken, so any line
// padding is left out.
void ExpectDecodedFrames(const std::filesystem::path& file, const std::vector<QImage>& frames) {
    const std::string decoded = DecodeBgra(file);
    std::string expected;
    for (const QImage& f : frames) {
        const QImage rgb = f.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            expected.append(reinterpret_cast<const char*>(rgb.constScanLine(y)),
                            static_cast<std::size_t>(rgb.width()) * 4);
        }
    }
    // Sizes are compared first so a wrong frame count gives a short message. The contents are then
    // compared as one bool so megabytes of pixels are never printed.
    ASSERT_EQ(decoded.size(), expected.size());
    EXPECT_TRUE(decoded == expected) << "decoded pixels differ";
}

struct LayoutCase {
    int Width;
    int Height;
    TPixelFormat Format;
    int Frames;
};

// Googletest uses this to name each parameter in its output, e.g. "6x4 24-bit, 3 frames".
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.Width << "x" << c.Height
        << (c.Format == TPixelFormat::pf32bit ? " 32-bit, " : " 24-bit, ") << c.Frames << " frames";
}

class AviUncompressedLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AviUncompressedLayout, EveryFieldAndThePixelsReadBack) {
    const LayoutCase c = GetParam();
    TempDir dir;
    const auto file = dir / "clip.avi";
    std::vector<QImage> frames;
    for (int f = 0; f < c.Frames; ++f) frames.push_back(TestFrame(c.Width, c.Height, f));
    // Writes the whole video to `to`. The frame given to BeginVideo only sets up the file and is
    // not written as a frame: with no frames appended, CheckLayout expects an empty movie list.
    auto write = [&](const std::filesystem::path& to) {
        TAviWriter writer;
        writer.SetPixelFormat(c.Format);
        writer.SetQuality(10000);
        writer.SetFilename(to.string());
        writer.SetFrameTime(FrameTime);
        writer.BeginVideo(TestFrame(c.Width, c.Height, 0));
        for (const QImage& frame : frames) writer.AppendFrame(frame);
        writer.EndFrameInput();
        writer.CompleteVideo();
        // At the default part limit none of these cases splits, so the one part keeps the given
        // name.
        EXPECT_EQ(writer.PartFileNames(), std::vector<std::string>{to.string()});
    };
    {
        // The 32-bit frames become 24-bit rows through the plain and the SSSE3 conversion alike.
        const TForcePaths force(TPathChoice::Plain);
        // Each TForcePaths holds its path choice only until the end of its block.
        write(dir / "plain.avi");
    }
    {
        const TForcePaths force(TPathChoice::Fast);
        write(file);
    }
    // Both paths must give identical files, header to index.
    EXPECT_TRUE(ReadFile(file) == ReadFile(dir / "plain.avi"));

    const int bits = c.Format == TPixelFormat::pf32bit ? 32 : 24;
    CheckLayout(file, frames, c.Width, c.Height, bits);
    // Empty files are not given to ffprobe or ffmpeg; their header sizes are 0.
    if (c.Frames > 0) {
        const ProbeResult probe = Probe(file);
        EXPECT_EQ(probe.Frames, c.Frames);
        EXPECT_EQ(probe.Codec, "rawvideo");
        // 1000 / 66 ≈ 15.1515 frames a second.
        EXPECT_NEAR(probe.FrameRate, 1000.0 / FrameTime, 1e-9);
        ExpectDecodedFrames(file, frames);
    }
}

// HD and SD sizes at both depths with 0, 1 or 3 frames, plus 6 × 4, whose 24-bit rows of 18 bytes
// are stored as 20.
INSTANTIATE_TEST_SUITE_P(Sizes, AviUncompressedLayout,
                         ::testing::Values(LayoutCase{1280, 720, TPixelFormat::pf24bit, 0},
                                           LayoutCase{1280, 720, TPixelFormat::pf24bit, 1},
                                           LayoutCase{1280, 720, TPixelFormat::pf32bit, 3},
                                           LayoutCase{720, 480, TPixelFormat::pf24bit, 3},
                                           LayoutCase{720, 480, TPixelFormat::pf32bit, 1},
                                           LayoutCase{720, 480, TPixelFormat::pf32bit, 0},
                                           LayoutCase{6, 4, TPixelFormat::pf24bit,
                                                      3}));  // rows padded to 4 bytes

// The uncompressed writer on its own takes 24- and 32-bit bitmaps in either byte order.
TEST(AviCreator, WritesTwentyFourAndThirtyTwoBitBitmaps) {
    struct Case {
        QImage::Format Format;
        int Bits;
    };
    // RGB888 and BGR888 have the same depth in opposite byte order; RGB32 and ARGB32 differ only
    // in alpha.
    for (const Case c : {Case{QImage::Format_RGB888, 24}, Case{QImage::Format_BGR888, 24},
                         Case{QImage::Format_RGB32, 32}, Case{QImage::Format_ARGB32, 32}}) {
        SCOPED_TRACE(c.Bits);
        TempDir dir;
        const auto file = dir / "raw.avi";
        std::vector<QImage> frames{TestFrame(720, 480, 0, c.Format),
                                   TestFrame(720, 480, 1, c.Format)};
        TUncompressedAvi creator;
        // The first frame sets the file's size and depth; it is not appended by opening.
        ASSERT_TRUE(creator.OpenRiffFile(file.string(), frames[0], 10000, FrameTime));
        for (const QImage& f : frames) EXPECT_TRUE(creator.AppendBitmapChunk(f));
        // false finishes the file; true abandons it, as the abort test shows.
        EXPECT_TRUE(creator.CloseRiffFile(false));
        CheckLayout(file, frames, 720, 480, c.Bits);
        ExpectDecodedFrames(file, frames);
    }
}

TEST(AviCreator, RefusesOddOrEmptyFramesAndWritesNoFile) {
    struct Case {
        int Width;
        int Height;
    };
    // Odd width, odd height, a null image, and 1 × 2, where only the width is odd.
    for (const Case c : {Case{721, 480}, Case{720, 481}, Case{0, 0}, Case{1, 2}}) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        TempDir dir;
        const auto file = dir / "odd.avi";
        TUncompressedAvi creator;
        // 0 × 0 is built as a null QImage instead of being drawn.
        const QImage bitmap = c.Width > 0 ? TestFrame(c.Width, c.Height, 0) : QImage();
        EXPECT_FALSE(creator.OpenRiffFile(file.string(), bitmap, 10000, FrameTime));
        EXPECT_FALSE(creator.Active());
        // A refused open creates no file at all.
        EXPECT_FALSE(std::filesystem::exists(file));
        // After a failed open, appending is refused too.
        EXPECT_FALSE(creator.AppendBitmapChunk(bitmap));

        // Through the writer the refusal is reported.
        TAviWriter writer;
        writer.SetFilename(file.string());
        writer.SetFrameTime(FrameTime);
        try {
            writer.BeginVideo(bitmap);
            ADD_FAILURE() << "no error";
        } catch (const TAviWriterError& e) {
            // The writer's error text mentions the even-size requirement.
            EXPECT_NE(std::string(e.what()).find("even"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(AviCreator, AbortDeletesTheFile) {
    TempDir dir;
    const auto file = dir / "gone.avi";
    TUncompressedAvi creator;
    ASSERT_TRUE(creator.OpenRiffFile(file.string(), TestFrame(64, 32, 0), 10000, FrameTime));
    EXPECT_TRUE(creator.AppendBitmapChunk(TestFrame(64, 32, 1)));
    // An aborted close returns false and deletes the file together with the frame already written.
    EXPECT_FALSE(creator.CloseRiffFile(true));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A small part limit: 720 x 480 x 24-bit frames carry a file past 2,500,000 bytes at the third
// frame, so the parts hold 3, 3 and the rest.
TEST(AviUncompressedParts, SplitsIntoCompleteFilesWithoutLosingFrames) {
    // 720 × 480 × 24 rows are 2,160 bytes and frames 1,036,800, so each chunk with its JUNK takes
    // 1,036,818. Two frames end at 2,073,868 and the third at 3,110,686, past the limit.
    constexpr std::uint64_t Limit = 2'500'000;
    struct Case {
        int Frames;
        std::vector<int> PerPart;
    };
    // 7 frames fill two parts and leave one, 6 fill exactly two with nothing after, and 2 stay in
    // a single file.
    for (const Case& c : {Case{7, {3, 3, 1}}, Case{6, {3, 3}}, Case{2, {2}}}) {
        SCOPED_TRACE(c.Frames);
        TempDir dir;
        const auto file = dir / "clip.avi";
        TAviWriter writer(Limit);
        writer.SetFilename(file.string());
        writer.SetFrameTime(FrameTime);
        std::vector<QImage> frames;
        for (int f = 0; f < c.Frames; ++f) frames.push_back(TestFrame(720, 480, f));
        writer.BeginVideo(frames[0]);
        for (const QImage& frame : frames) writer.AppendFrame(frame);
        writer.EndFrameInput();
        writer.CompleteVideo();

        std::vector<std::string> expectedNames{file.string()};
        // Parts 2 onward are named "clip-N.avi"; the first keeps the given name.
        for (std::size_t k = 2; k <= c.PerPart.size(); ++k) {
            expectedNames.push_back((dir / ("clip-" + std::to_string(k) + ".avi")).string());
        }
        EXPECT_EQ(writer.PartFileNames(), expectedNames);
        // No part beyond the last expected one appears.
        EXPECT_FALSE(std::filesystem::exists(
            dir / ("clip-" + std::to_string(c.PerPart.size() + 1) + ".avi")));
        std::size_t next = 0;
        for (std::size_t k = 0; k < c.PerPart.size(); ++k) {
            const std::vector<QImage> part(frames.begin() + next,
                                           frames.begin() + next + c.PerPart[k]);
            next += c.PerPart[k];
            // Each part is a complete file with its own headers and index, and chunk offsets start
            // again at 232.
            CheckLayout(expectedNames[k], part, 720, 480, 24);
            EXPECT_EQ(Probe(expectedNames[k]).Frames, c.PerPart[k]);
            if (k + 1 < c.PerPart.size()) {
                // Every part but the last has reached the limit before the next begins; the last
                // may be smaller.
                EXPECT_GE(std::filesystem::file_size(expectedNames[k]), Limit);
            }
        }
        // The parts together hold every frame exactly once.
        EXPECT_EQ(next, frames.size());
    }
}

// A video owns the part files of its name: "clip-N.avi" for N from 2 on, files only, by number.
TEST(AviUncompressedParts, ExistingParts) {
    TempDir dir;
    const auto file = dir / "clip.avi";
    // Of these, only clip-2, clip-3 and clip-10 count as parts. A number 1, a leading zero,
    // letters, an upper-case extension, another stem, an extra suffix, another name and the
    // overlong number do not.
    for (const char* name : {"clip.avi", "clip-2.avi", "clip-3.avi", "clip-10.avi", "clip-1.avi",
                             "clip-02.avi", "clip-x.avi", "clip-2.AVI", "clipper-2.avi",
                             "clip-2.avi.part", "other-2.avi", "clip-99999999999.avi"})
        testsupport::WriteFile(dir / name, "x");
    std::filesystem::create_directory(dir / "clip-4.avi");  // a folder is nobody's part
    std::vector<std::string> expected;
    for (const char* n : {"clip-2.avi", "clip-3.avi", "clip-10.avi"})
        expected.push_back((dir / n).string());
    // Listed by number, so clip-10 comes after clip-3, not in text order.
    EXPECT_EQ(ExistingPartFiles(file.string()), expected);
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(ExistingPartFiles((dir / "none" / "clip.avi").string()).empty());
}

// Tiny frames and parts: 32 x 16 x 24-bit frames carry a part past 5,000 bytes at the fourth.
constexpr std::uint64_t SmallPart = 5'000;
// 32 × 16 × 24 frames take 1,544-byte chunks. 232 + 3 × 1,544 = 4,864 stays under 5,000, and the
// fourth frame makes 6,408, so each full part holds four frames.
constexpr int FramesPerSmallPart = 4;

// Writes `frames` frames of `width` x 16 into `file` (compressed by `code` when given), numbered
// from `first`.
void WriteSmallVideo(TAviWriter& writer, const std::filesystem::path& file, int frames,
                     int width = 32, const char* code = "", int first = 0) {
    writer.SetWidth(width);
    writer.SetHeight(16);
    writer.SetFrameTime(FrameTime);
    writer.SetFilename(file.string());
    // An empty code writes uncompressed frames, as in the cases above; "MJPG" is the compressed
    // choice these tests use.
    writer.SelectCompressor(code);
    writer.BeginVideo(TestFrame(width, 16, first));
    // Numbering from `first` makes a video started at 100 or 200 differ byte for byte from one
    // started at 0.
    for (int f = first; f < first + frames; ++f) writer.AppendFrame(TestFrame(width, 16, f));
    writer.EndFrameInput();
    writer.CompleteVideo();
}

// The files of a folder with their contents; temporary files show up here too.
std::map<std::string, std::string> Folder(const std::filesystem::path& dir) {
    // File name to contents, sorted by name, so comparing two maps checks both the names and the
    // bytes.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] = ReadFile(e.path());
    return files;
}

// Parts of an earlier video are replaced or removed only when they are provably this program's
// parts of a split video: of this video's kind when it splits itself, or following an earlier
// first part that was full. Anything else of a part's name stays, and is named.
TEST(AviUncompressedParts, EarlierPartsGoOnlyWhenProvablyTheirVideos) {
    const std::string Mp4 = "....ftypisom a phone video renamed";
    struct Case {
        const char* name;
        int earlierFrames;      // the earlier video's frames (3 parts for 12)
        bool earlierHeadShort;  // its first file replaced by a one-part video
        int frames;             // the new video's
        int width;
        const char* code;
        std::vector<std::string> gone;  // of the earlier files besides clip.avi
        std::vector<std::string> kept;  // named as kept (clip-4.avi is the renamed MP4)
    };
    // Twelve earlier frames leave clip.avi, clip-2.avi and clip-3.avi. A new video that splits
    // itself replaces its own parts and removes clip-3. After a full earlier first part, the rest
    // go even when the new video differs in width or is compressed. Once that first file is
    // replaced by a one-part video, nothing ties clip-2 and clip-3 to it, so they stay and are
    // named.
    const Case cases[] = {
        {"splits itself", 12, false, 6, 32, "", {"clip-3.avi"}, {"clip-4.avi"}},
        {"one part after a full one",
         12,
         false,
         2,
         32,
         "",
         {"clip-2.avi", "clip-3.avi"},
         {"clip-4.avi"}},
        {"another size after a full one",
         12,
         false,
         2,
         48,
         "",
         {"clip-2.avi", "clip-3.avi"},
         {"clip-4.avi"}},
        {"compressed after a full one",
         12,
         false,
         2,
         32,
         "MJPG",
         {"clip-2.avi", "clip-3.avi"},
         {"clip-4.avi"}},
        {"one part after a short one",
         12,
         true,
         2,
         32,
         "",
         {},
         {"clip-2.avi", "clip-3.avi", "clip-4.avi"}},
        {"compressed after a short one",
         12,
         true,
         2,
         32,
         "MJPG",
         {},
         {"clip-2.avi", "clip-3.avi", "clip-4.avi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "clip.avi";
        {
            TAviWriter earlier(SmallPart);
            WriteSmallVideo(earlier, file, c.earlierFrames);
            ASSERT_EQ(earlier.PartFileNames().size(), 3u);
            if (c.earlierHeadShort) {  // its first file alone replaced by a short video
                // The same writer object serves a second, separate video.
                WriteSmallVideo(earlier, dir / "short.avi", 1);
                // Renaming over clip.avi leaves clip-2 and clip-3 of the twelve-frame video behind
                // a first part that is not full.
                std::filesystem::rename(dir / "short.avi", file);
            }
        }
        // clip-4.avi is the next part name of the earlier video but holds foreign bytes; it must
        // survive every case unchanged.
        testsupport::WriteFile(dir / "clip-4.avi", Mp4);
        const auto before = Folder(dir.Path());

        TAviWriter writer(SmallPart);
        // Frames numbered from 200 make every new part differ from whatever it replaces.
        WriteSmallVideo(writer, file, c.frames, c.width, c.code, 200);
        // The expected folder: the earlier files, minus those that should go, plus each new part's
        // bytes.
        auto after = before;
        for (const std::string& g : c.gone) after.erase(g);
        for (std::size_t k = 0; k < writer.PartFileNames().size(); ++k) {
            const auto name = std::filesystem::path(writer.PartFileNames()[k]).filename().string();
            after[name] = ReadFile(dir / name);
            // Each written part is either a new name or new contents.
            EXPECT_TRUE(before.count(name) == 0 || after[name] != before.at(name)) << name;
        }
        // Nothing else changed, nothing is left over (names compared first: short messages).
        const auto now = Folder(dir.Path());
        std::vector<std::string> names, expectedNames;
        for (const auto& [name, bytes] : now) names.push_back(name);
        for (const auto& [name, bytes] : after) expectedNames.push_back(name);
        ASSERT_EQ(names, expectedNames);
        EXPECT_TRUE(now == after);
        std::vector<std::string> kept;
        for (const std::string& k : c.kept) kept.push_back((dir / k).string());
        // Kept files are reported as full paths, in the order expected here.
        EXPECT_EQ(writer.KeptFiles(), kept);
        EXPECT_EQ(ReadFile(dir / "clip-4.avi"), Mp4);
    }
}

// A part of the new video whose name another file holds: the video is not written, the file and
// the earlier video stay as they were, and the message names the file.
TEST(AviUncompressedParts, AForeignFileOfAPartsNameStopsTheVideo) {
    TempDir dir;
    const auto file = dir / "clip.avi";
    {
        TAviWriter earlier(SmallPart);
        WriteSmallVideo(earlier, file, 2);
        WriteSmallVideo(earlier, dir / "wide.avi", 2, 48);
    }
    // First clip-2.avi holds bytes that are no AVI, then a genuine AVI of this program at 48
    // pixels wide; the second pass overwrites what the first left.
    for (const char* foreign : {"renamed MP4", "wide"}) {
        SCOPED_TRACE(foreign);
        if (std::string(foreign) == "wide")  // this program's, but of another frame size
            std::filesystem::copy_file(dir / "wide.avi", dir / "clip-2.avi",
                                       std::filesystem::copy_options::overwrite_existing);
        else
            testsupport::WriteFile(dir / "clip-2.avi", "....ftypisom");
        // The snapshot is taken after clip-2.avi is placed, so "unchanged" includes it.
        const auto before = Folder(dir.Path());
        TAviWriter writer(SmallPart);
        try {
            // Twelve frames would need clip-2 and clip-3. The error comes before anything is
            // replaced.
            WriteSmallVideo(writer, file, 3 * FramesPerSmallPart);
            ADD_FAILURE() << "no error";
        } catch (const TAviWriterError& e) {
            // The message holds the full path of the blocking file.
            EXPECT_NE(std::string(e.what()).find((dir / "clip-2.avi").string()), std::string::npos)
                << e.what();
        }
        // No part names are reported for a video that was not written.
        EXPECT_TRUE(writer.PartFileNames().empty());
        EXPECT_TRUE(Folder(dir.Path()) == before);
    }
}

// Two videos written to one name at once (two windows, or a window and a command line): the one
// completed last is what the folder holds, all of it and nothing of the other.
TEST(AviUncompressedParts, TwoVideosOfOneNameAtOnceNeverMix) {
    for (const bool longerLast : {false, true}) {
        SCOPED_TRACE(longerLast ? "the longer completes last" : "the shorter completes last");
        TempDir dir;
        const auto file = dir / "clip.avi";
        // Both writers start on one name before either finishes; each reports its part names as
        // frames arrive, before completion.
        TAviWriter longer(SmallPart), shorter(SmallPart);
        for (TAviWriter* w : {&longer, &shorter}) {
            w->SetFrameTime(FrameTime);
            w->SetFilename(file.string());
            w->BeginVideo(TestFrame(32, 16, 0));
        }
        // The longer video gets twelve frames from 0 (three parts) and the shorter eight from 100
        // (two parts).
        for (int f = 0; f < 3 * FramesPerSmallPart; ++f) {
            longer.AppendFrame(TestFrame(32, 16, f));
            if (f < 2 * FramesPerSmallPart) shorter.AppendFrame(TestFrame(32, 16, 100 + f));
        }
        ASSERT_EQ(longer.PartFileNames().size(), 3u);
        ASSERT_EQ(shorter.PartFileNames().size(), 2u);
        TAviWriter& first = longerLast ? shorter : longer;
        TAviWriter& last = longerLast ? longer : shorter;
        // Completion order alone decides which video the folder ends up holding.
        for (TAviWriter* w : {&first, &last}) {
            w->EndFrameInput();
            w->CompleteVideo();
        }
        // Byte for byte the last video as it is written alone.
        TempDir alone;
        TAviWriter reference(SmallPart);
        // The reference writes the winner's frames alone in a separate folder.
        WriteSmallVideo(reference, alone / "clip.avi", (longerLast ? 3 : 2) * FramesPerSmallPart,
                        32, "", longerLast ? 0 : 100);
        // Whole folders are compared, so when the shorter wins, the longer's clip-3.avi must be
        // gone too, and no temporary file may remain.
        EXPECT_TRUE(Folder(dir.Path()) == Folder(alone.Path()));
    }
}

// A video given up (a stop, the window closed, the writer destroyed) leaves the earlier video of
// its name exactly as it was, and no temporary file.
TEST(AviUncompressedParts, AVideoGivenUpLeavesTheEarlierOne) {
    // Both the uncompressed and the MJPG path, each given up by Discard and by destruction.
    for (const char* code : {"", "MJPG"}) {
        for (const bool destroyed : {false, true}) {
            SCOPED_TRACE(std::string(code) + (destroyed ? " destroyed" : " discarded"));
            TempDir dir;
            const auto file = dir / "clip.avi";
            {
                TAviWriter earlier(SmallPart);
                WriteSmallVideo(earlier, file, 3 * FramesPerSmallPart);
            }
            const auto before = Folder(dir.Path());
            auto writer = std::make_unique<TAviWriter>(SmallPart);
            writer->SetWidth(32);
            writer->SetHeight(16);
            writer->SetFrameTime(FrameTime);
            writer->SetFilename(file.string());
            writer->SelectCompressor(code);
            writer->BeginVideo(TestFrame(32, 16, 0));
            // Nine frames fill two parts and start a third, so the given-up video has reached
            // every part name of the earlier one.
            for (int f = 0; f < 2 * FramesPerSmallPart + 1; ++f)
                writer->AppendFrame(TestFrame(32, 16, 50 + f));
            if (destroyed)
                writer.reset();
            else
                writer->Discard();
            // Every earlier part keeps its bytes and no other file exists.
            EXPECT_TRUE(Folder(dir.Path()) == before);
        }
    }
}

TEST(AviUncompressedParts, PartNames) {
    // Part 1 is the name unchanged; from 2 on, "-N" goes before the last extension.
    EXPECT_EQ(PartFileName("/v/clip.avi", 1), "/v/clip.avi");
    EXPECT_EQ(PartFileName("/v/clip.avi", 2), "/v/clip-2.avi");
    EXPECT_EQ(PartFileName("/v/clip.avi", 13), "/v/clip-13.avi");
    // Without an extension "-N" is appended; a dot in a folder name is not taken as one.
    EXPECT_EQ(PartFileName("/v.d/clip", 3), "/v.d/clip-3");
    // The limit a writer uses when constructed without one.
    EXPECT_EQ(TAviWriter::PartSizeLimit, 2'000'000'000u);
}

TEST(AviUncompressedFailure, FullDiskIsReportedAndLeavesNoFile) {
    TempDir dir;
    const auto file = dir / "full.avi";
    const QImage frame = TestFrame(1280, 720, 0);
    // Room for the headers and one frame, not for the third.
    const std::string message = testsupport::RunWithFileSizeLimit(6'000'000, [&] {
        TAviWriter writer;
        writer.SetFilename(file.string());
        writer.SetFrameTime(FrameTime);
        try {
            writer.BeginVideo(frame);
            for (int f = 0; f < 5; ++f) writer.AppendFrame(frame);
            writer.EndFrameInput();
            writer.CompleteVideo();
        } catch (const TAviWriterError& e) {
            // After the reported failure, ending and completing again must not throw, or the
            // exception would leave the lambda.
            writer.EndFrameInput();
            writer.CompleteVideo();  // after the reported failure: nothing more to say
            return std::string(e.what());
        }
        return std::string("no error");
    });
    // The message names the operation, the file and the system's text for the failed write.
    EXPECT_NE(message.find("Failed to add Frame"), std::string::npos) << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    // The partly written file is removed.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(AviUncompressedFailure, MissingFolderIsReported) {
    TempDir dir;
    const auto file = dir / "missing" / "clip.avi";
    TAviWriter writer;
    writer.SetFilename(file.string());
    try {
        writer.BeginVideo(TestFrame(64, 32, 0));
        ADD_FAILURE() << "no error";
    } catch (const TAviWriterError& e) {
        const std::string message = e.what();
        // rfind at position 0 tests that the message starts with this prefix.
        EXPECT_EQ(message.rfind("Failed to create AVI video file: ", 0), 0u) << message;
        // The system's text for the missing folder follows the prefix.
        EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    }
    // Frames after the failure are dropped; completing says nothing more.
    writer.AppendFrame(TestFrame(64, 32, 1));
    writer.EndFrameInput();
    // Completing a video whose file never opened throws nothing more.
    EXPECT_NO_THROW(writer.CompleteVideo());
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
