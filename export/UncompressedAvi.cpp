/*
 * Writes an uncompressed AVI video (one stream of 24- or 32-bit bottom-up frames) under a
 * temporary name beside the output and reads back its kind from an existing file. OpenRiffFile
 * sizes the frame buffer and chunk index, creates the temporary and writes the header blocks with
 * zero sizes and counts; AppendBitmapChunk converts each frame into the shared frame buffer and
 * appends it as a "00db" chunk, recording its position in the chunk index and now and then adding
 * a JUNK chunk. CompleteAside appends the idx1 index, rewrites the header blocks with the final
 * sizes and counts, and patches the movi list size. CloseRiffFile then renames the file into
 * place, while Fail and Discard remove it.
 */
#include "UncompressedAvi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "rundata/FastPaths.h"

namespace {

constexpr std::uint32_t MainHeaderFlags = 0x10010;  // has index (0x10), was capture file (0x10000)
constexpr std::uint32_t KeyFrameFlag = 0x10;
constexpr std::uint32_t FormatBlockSize = 40;     // BITMAPINFOHEADER, no colour table above 8 bits
constexpr std::uint32_t MaxImageSize = 1u << 30;  // keeps every 32-bit size of the layout in range
constexpr std::uint8_t JunkChunk[10] = {'J', 'U', 'N', 'K', 1, 0, 0, 0, 0, 0};

// Packs the four characters little-endian, so a code read back as a 32-bit value by KindOf
// compares equal to the bytes PutCode wrote.
constexpr std::uint32_t FourCC(const char (&c)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[3])) << 24;
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutCode(std::uint8_t* p, const char (&c)[5]) { std::memcpy(p, c, 4); }

bool Is32Bit(QImage::Format f) {
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
}

bool Is24Bit(QImage::Format f) { return f == QImage::Format_RGB888 || f == QImage::Format_BGR888; }

// 32-bit BGRX pixels to 24-bit BGR. Stores whole words, so up to 4 bytes past the row's end are
// overwritten; the caller leaves room for that.
void Bgrx32ToBgr24Plain(const std::uint8_t* src, std::uint8_t* dst, int width) {
    // Each 4-byte copy overwrites the previous pixel's unused fourth byte, so only the last copy
    // reaches past the row: one byte at 3 * width.
    for (int x = 0; x < width; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 4);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void Bgrx32ToBgr24Ssse3(const std::uint8_t* src, std::uint8_t* dst,
                                                         int width) {
    // The shuffle keeps the B, G, R bytes of four pixels in its first 12 bytes and zeroes the last
    // 4, which the next store (or the plain tail) overwrites; the final store reaches 4 bytes past
    // the converted pixels.
    const __m128i drop = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm_shuffle_epi8(v, drop));
    }
    // The last width % 4 pixels (0 to 3) go through the plain loop.
    Bgrx32ToBgr24Plain(src + 4 * x, dst + 3 * x, width - x);
}

bool HasSsse3() {
    // Asked once per process; the static keeps the answer.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void Bgrx32ToBgr24(const std::uint8_t* src, std::uint8_t* dst, int width) {
#if defined(__x86_64__) || defined(__i386__)
    // The SSSE3 path is taken only when the CPU has it and PathChoice does not ask for the plain
    // path.
    if (PathChoice() != TPathChoice::Plain && HasSsse3())
        return Bgrx32ToBgr24Ssse3(src, dst, width);
#endif
    Bgrx32ToBgr24Plain(src, dst, width);
}

std::uint32_t RowBytes(int width, int bits) {
    // Rows are padded to a multiple of 4 bytes: width 2 at 24 bits gives (48 + 31) / 32 * 4 = 8
    // bytes, of which 6 hold pixels.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4);
}

}  // namespace

// A file cut short has no complete headers or index: one left unfinished is removed.
TUncompressedAvi::~TUncompressedAvi() { Discard(); }

std::optional<TUncompressedAvi::TKind> TUncompressedAvi::KindOf(const std::string& fileName) {
    // 88 bytes of main block, 92 of stream block and 40 of format block: the 220 bytes
    // OpenRiffFile writes before the movi list.
    constexpr std::size_t HeaderSize = 88 + 92 + FormatBlockSize;
    std::uint8_t b[HeaderSize];
    // O_NONBLOCK keeps the open from waiting on a FIFO before fstat can reject anything that is
    // not a regular file; a file shorter than the header is no AVI of this kind.
    const TFileHandle file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::pread(file.Get(), b, sizeof b, 0) != static_cast<ssize_t>(sizeof b))
        return std::nullopt;
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
               static_cast<std::uint32_t>(b[at + 2]) << 16 |
               static_cast<std::uint32_t>(b[at + 3]) << 24;
    };
    const auto code = [&](std::size_t at, const char(&c)[5]) { return u32(at) == FourCC(c); };
    // The header blocks exactly as this writer lays them out: one uncompressed video stream.
    if (!code(0, "RIFF") || !code(8, "AVI ") || !code(12, "LIST") || !code(20, "hdrl") ||
        !code(24, "avih") || u32(28) != 56 || u32(44) != MainHeaderFlags || u32(56) != 1 ||
        !code(88, "LIST") || !code(96, "strl") || !code(100, "strh") || !code(108, "vids") ||
        u32(112) != 0 || !code(172, "strf") || u32(176) != FormatBlockSize ||
        u32(180) != FormatBlockSize || u32(196) != 0)
        return std::nullopt;
    // Width and height come from the format block (offsets 184 and 188) and the bit count from its
    // 16-bit field at 194; they must agree with the main block's width and height at 64 and 68.
    const TKind kind{static_cast<int>(u32(184)), static_cast<int>(u32(188)),
                     static_cast<int>(b[194] | b[195] << 8)};
    if (kind.Width != static_cast<int>(u32(64)) || kind.Height != static_cast<int>(u32(68)) ||
        (kind.BitsPerPixel != 24 && kind.BitsPerPixel != 32))
        return std::nullopt;
    return kind;
}

// Leaves the writer with no file, index or frame buffer and answers false, so callers can return
// its result directly; the temporary is removed only when the file is still open.
bool TUncompressedAvi::Fail(const std::string& what, int error) {
    lastError_ = what + ": " + SystemErrorText(error);
    if (file_.IsOpen()) {
        file_.Close();
        RemoveTemporary(writePath_);
    }
    chunkIndex_.reset();
    std::vector<std::uint8_t>().swap(frameBuffer_);
    return false;
}

bool TUncompressedAvi::WriteAll(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(file_.Get(), p, size);
        // An interrupted write is retried; a short one goes on from where it stopped, keeping
        // position_ at the file's end.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO is set to give the caller's message a
            // reason.
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        position_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Like WriteAll but at a fixed offset, leaving position_ (the end of the file) unchanged; used to
// patch the headers afterwards.
bool TUncompressedAvi::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(file_.Get(), p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Called with zeros when the file is opened and again by CompleteAside with the final values.
void TUncompressedAvi::BuildMainBlock(std::uint32_t riffSize, std::uint32_t headerListSize,
                                      std::uint32_t maxBytesPerSec, std::uint32_t totalFrames) {
    auto& b = mainBlock_;
    b.fill(0);
    PutCode(&b[0], "RIFF");
    PutU32(&b[4], riffSize);
    PutCode(&b[8], "AVI ");
    PutCode(&b[12], "LIST");
    // The hdrl list size counts from "hdrl" at offset 20 to the end of the format block: 220 - 20
    // = 200.
    PutU32(&b[16], headerListSize);
    PutCode(&b[20], "hdrl");
    PutCode(&b[24], "avih");
    PutU32(&b[28], 56);
    // frameTime_ in milliseconds becomes microseconds: 66 gives 66000.
    PutU32(&b[32], static_cast<std::uint32_t>(frameTime_) * 1000);  // microseconds per frame
    PutU32(&b[36], maxBytesPerSec);
    PutU32(&b[40], 0);  // padding granularity
    PutU32(&b[44], MainHeaderFlags);
    PutU32(&b[48], totalFrames);
    PutU32(&b[52], 0);  // initial frames
    PutU32(&b[56], 1);  // streams
    PutU32(&b[60], 0);  // suggested buffer size
    PutU32(&b[64], static_cast<std::uint32_t>(width_));
    PutU32(&b[68], static_cast<std::uint32_t>(height_));
    // 72..87: four reserved zero values
}

void TUncompressedAvi::BuildStreamBlock(std::uint32_t length) {
    auto& b = streamBlock_;
    b.fill(0);
    PutCode(&b[0], "LIST");
    // The strl list counts from "strl" (offset 8) to the end of the format block: the 84 remaining
    // bytes of this block plus the 40 of the format block, 124 in all.
    PutU32(&b[4], 84 + FormatBlockSize);
    PutCode(&b[8], "strl");
    PutCode(&b[12], "strh");
    PutU32(&b[16], 64);
    PutCode(&b[20], "vids");
    // 24: handler, 28: flags, 32: priority and language (16 bits each), 36: initial frames
    PutU32(&b[40], static_cast<std::uint32_t>(frameTime_));  // scale
    // Scale over rate gives the frame time in seconds: 66 / 1000 is about 15.15 frames a second.
    PutU32(&b[44], 1000);                                    // rate
    PutU32(&b[48], 0);                                       // start
    PutU32(&b[52], length);
    PutU32(&b[56], 0);  // suggested buffer size
    PutU32(&b[60], static_cast<std::uint32_t>(quality_));
    // 64: sample size, 68..83: frame rectangle
    PutCode(&b[84], "strf");
    PutU32(&b[88], FormatBlockSize);
}

bool TUncompressedAvi::OpenRiffFile(const std::string& fileName, const QImage& bitmap, int quality,
                                    int frameTime, int bitsPerPixel) {
    // A file still open from an earlier call is completed and put in place before this one starts.
    CloseRiffFile(false);
    lastError_.clear();
    fileName_ = fileName;
    totalChunkBytes_ = 0;
    frameCount_ = 0;
    chunkCount_ = 0;
    position_ = 0;
    moviPosition_ = 0;
    lastJunkEnd_ = 0;
    frameTime_ = frameTime;
    quality_ = quality;

    const int w = bitmap.width();
    const int h = bitmap.height();
    // The size is checked before anything is allocated or created, so a refused frame size leaves
    // no file behind.
    if (bitmap.isNull() || w < 1 || h < 1 || w % 2 != 0 || h % 2 != 0) {
        lastError_ = "Cannot write a frame of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels: width and height must be even and at least 2";
        return false;
    }
    // Any other bit count follows the bitmap: 24 for the 24-bit formats, 32 for every other
    // format.
    if (bitsPerPixel != 24 && bitsPerPixel != 32) bitsPerPixel = Is24Bit(bitmap.format()) ? 24 : 32;
    const std::uint64_t image = static_cast<std::uint64_t>(RowBytes(w, bitsPerPixel)) * h;
    if (image > MaxImageSize) {
        lastError_ = "Cannot write a frame of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels: too large for an AVI file";
        return false;
    }
    width_ = w;
    height_ = h;
    bitsPerPixel_ = bitsPerPixel;
    imageSize_ = static_cast<std::uint32_t>(image);

    // The index is allocated with nothrow so a failed allocation becomes a message, not an
    // exception.
    chunkIndex_.reset(new (std::nothrow) TChunkIndexEntry[ChunkIndexCapacity]);
    if (!chunkIndex_) {
        lastError_ = "Cannot allocate the chunk index of " + fileName_;
        return false;
    }
    try {
        // Four spare bytes let the 24-bit conversion store whole words at the end of a row.
        frameBuffer_.assign(imageSize_ + 4, 0);
    } catch (const std::bad_alloc&) {
        chunkIndex_.reset();
        lastError_ = "Cannot allocate the frame buffer of " + fileName_;
        return false;
    }

    // An earlier file of the output's name stays untouched until the new one is complete.
    const int refused = ReplaceableError(fileName_);
    // When the output cannot be replaced no temporary is created, and the open below is skipped
    // through the -1 handle.
    writePath_ = refused == 0 ? CreateTemporaryBeside(fileName_) : std::string();
    // CreateTemporaryBeside only creates the file; it is opened again here for writing.
    file_ = TFileHandle(
        writePath_.empty() ? -1 : ::open(writePath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!file_.IsOpen()) {
        // The refusal's errno is reported when there was one, otherwise the failed creation's or
        // open's.
        const int error = refused != 0 ? refused : errno;
        RemoveTemporary(writePath_);
        chunkIndex_.reset();
        std::vector<std::uint8_t>().swap(frameBuffer_);
        lastError_ = std::string(refused != 0 ? "Cannot replace " : "Cannot create ") + fileName_ +
                     ": " + SystemErrorText(error);
        return false;
    }

    BuildMainBlock(0, 0, 0, 0);
    BuildStreamBlock(0);
    auto& f = formatBlock_;
    f.fill(0);
    PutU32(&f[0], FormatBlockSize);
    PutU32(&f[4], static_cast<std::uint32_t>(width_));
    // The file rows are stored bottom-up; FillFrameBuffer reverses the order.
    PutU32(&f[8], static_cast<std::uint32_t>(height_));  // positive: bottom-up rows
    PutU16(&f[12], 1);                                   // planes
    PutU16(&f[14], static_cast<std::uint16_t>(bitsPerPixel_));
    PutU32(&f[16], 0);  // uncompressed
    PutU32(&f[20], imageSize_);

    std::uint8_t moviHeader[12];
    PutCode(&moviHeader[0], "LIST");
    // Size 0 for now; CompleteAside patches it at moviPosition_ - 4.
    PutU32(&moviHeader[4], 0);
    PutCode(&moviHeader[8], "movi");
    if (!WriteAll(mainBlock_.data(), mainBlock_.size()) ||
        !WriteAll(streamBlock_.data(), streamBlock_.size()) ||
        !WriteAll(formatBlock_.data(), formatBlock_.size())) {
        return Fail("Cannot write the headers of " + fileName_, errno);
    }
    // After the three blocks position_ is 220, so the movi list's "movi" code starts at 228 and
    // its size field at 224.
    headerListEnd_ = position_;
    moviPosition_ = position_ + 8;
    if (!WriteAll(moviHeader, sizeof moviHeader)) {
        return Fail("Cannot write the headers of " + fileName_, errno);
    }
    return true;
}

void TUncompressedAvi::FillFrameBuffer(const QImage& source) {
    QImage converted;
    const QImage* bitmap = &source;
    // Formats that are neither 32- nor 24-bit are converted to RGB32 once per frame; the 24-bit
    // formats are used as they are.
    if (!Is32Bit(source.format()) && !Is24Bit(source.format())) {
        converted = source.convertToFormat(QImage::Format_RGB32);
        bitmap = &converted;
    }
    const QImage::Format format = bitmap->format();
    const std::uint32_t stride = RowBytes(width_, bitsPerPixel_);
    const int w = width_;
    // Rows are stored bottom-up; walking the file rows upwards means the word stores of the
    // 24-bit conversion spill only into rows that are still to be written (or the spare bytes).
    for (int row = 0; row < height_; ++row) {
        // File row 0 is the image's bottom line.
        const std::uint8_t* src = bitmap->constScanLine(height_ - 1 - row);
        std::uint8_t* dst = frameBuffer_.data() + static_cast<std::size_t>(row) * stride;
        if (bitsPerPixel_ == 32 && Is32Bit(format)) {
            std::memcpy(dst, src, static_cast<std::size_t>(w) * 4);
        } else if (bitsPerPixel_ == 24 && Is32Bit(format)) {
            Bgrx32ToBgr24(src, dst, w);
        } else if (bitsPerPixel_ == 24 && format == QImage::Format_BGR888) {
            std::memcpy(dst, src, static_cast<std::size_t>(w) * 3);
        } else {
            // From 24-bit RGB or BGR, or from 32 bits into 24: one pixel at a time.
            const bool rgbOrder = format == QImage::Format_RGB888;
            const int srcStep = Is32Bit(format) ? 4 : 3;
            const int dstStep = bitsPerPixel_ / 8;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* s = src + srcStep * x;
                std::uint8_t* d = dst + dstStep * x;
                // RGB888 has its red and blue bytes swapped against the file's B, G, R order;
                // 32-bit sources already start with blue.
                d[0] = rgbOrder ? s[2] : s[0];
                d[1] = s[1];
                d[2] = rgbOrder ? s[0] : s[2];
                if (dstStep == 4) d[3] = 0xFF;
            }
        }
        // Zeroing the row padding after the pixels also clears any spill of the word stores that
        // landed there.
        std::memset(dst + static_cast<std::size_t>(w) * (bitsPerPixel_ / 8), 0,
                    stride - static_cast<std::size_t>(w) * (bitsPerPixel_ / 8));
    }
}

bool TUncompressedAvi::AppendBitmapChunk(const QImage& bitmap) {
    if (!Active() || bitmap.isNull()) return false;
    // A frame of the wrong size is refused without Fail: the file stays open and later frames can
    // still be added.
    if (bitmap.width() != width_ || bitmap.height() != height_) {
        lastError_ = "Cannot add a frame of " + std::to_string(bitmap.width()) + " x " +
                     std::to_string(bitmap.height()) + " pixels to " + fileName_ + " of " +
                     std::to_string(width_) + " x " + std::to_string(height_);
        return false;
    }
    FillFrameBuffer(bitmap);

    const std::uint64_t p = position_;
    if (chunkCount_ >= ChunkIndexCapacity) {
        // A full index ends the whole file through Fail with ENOSPC, removing the temporary.
        return Fail("Cannot add a frame to " + fileName_ + ": the chunk index is full", ENOSPC);
    }
    // The entry records the chunk's position in the file as this writer keeps it, before its
    // header is written.
    chunkIndex_[chunkCount_++] = {static_cast<std::uint32_t>(p), imageSize_, FourCC("00db")};

    const std::uint32_t d = imageSize_;
    const std::uint32_t pad = d % 2;
    std::uint8_t header[8];
    PutCode(&header[0], "00db");
    PutU32(&header[4], d);
    static constexpr std::uint8_t Zero = 0;
    // q is the end of this frame's chunk; a JUNK chunk is added after it only once more than
    // JunkDistance bytes have passed since the last one ended.
    const std::uint64_t q = p + 8 + d + pad;
    const bool junk = q - lastJunkEnd_ > JunkDistance;

    // One gathered write for the chunk and the JUNK chunk that may follow it.
    iovec parts[4] = {{header, sizeof header},
                      {frameBuffer_.data(), d},
                      {const_cast<std::uint8_t*>(&Zero), pad},
                      {const_cast<std::uint8_t*>(JunkChunk), junk ? sizeof JunkChunk : 0}};
    std::size_t remaining = 8 + d + pad + (junk ? sizeof JunkChunk : 0);
    int first = 0;
    while (remaining > 0) {
        // Parts already written in full are skipped by starting the vector at `first`.
        const ssize_t n = ::writev(file_.Get(), parts + first, 4 - first);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return Fail("Cannot write a frame to " + fileName_, errno);
        }
        position_ += static_cast<std::uint64_t>(n);
        remaining -= static_cast<std::size_t>(n);
        auto done = static_cast<std::size_t>(n);
        while (first < 4 && done >= parts[first].iov_len) done -= parts[first++].iov_len;
        if (first < 4) {
            parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + done;
            parts[first].iov_len -= done;
        }
    }
    // Only frame chunks count towards the average data rate, not the JUNK chunks.
    totalChunkBytes_ += 8 + d + pad;
    ++frameCount_;
    if (junk) lastJunkEnd_ = q + sizeof JunkChunk;
    return true;
}

bool TUncompressedAvi::CloseRiffFile(bool abort) {
    // An aborted or inactive writer discards any temporary and reports false.
    if (abort || !Active()) {
        Discard();
        return false;
    }
    if (!CompleteAside()) return false;
    // PutInPlace sets lastError_ and removes the temporary when the rename fails.
    if (!PutInPlace(writePath_, fileName_, lastError_)) return false;
    return true;
}

void TUncompressedAvi::Discard() {
    // The memory is released even when no file is open.
    std::vector<std::uint8_t>().swap(frameBuffer_);
    chunkIndex_.reset();
    if (!Active()) return;
    file_.Close();
    RemoveTemporary(writePath_);
}

bool TUncompressedAvi::CompleteAside() {
    std::vector<std::uint8_t>().swap(frameBuffer_);
    if (!Active()) {
        chunkIndex_.reset();
        return false;
    }

    // The movi list ends here, before the idx1 index that follows it.
    const std::uint64_t e = position_;
    if (chunkCount_ > 0) {
        std::vector<std::uint8_t> index(8 + 16 * static_cast<std::size_t>(chunkCount_));
        PutCode(&index[0], "idx1");
        PutU32(&index[4], 16 * chunkCount_);
        for (std::uint32_t i = 0; i < chunkCount_; ++i) {
            std::uint8_t* entry = &index[8 + 16 * static_cast<std::size_t>(i)];
            PutU32(&entry[0], chunkIndex_[i].Code);
            PutU32(&entry[4], KeyFrameFlag);
            PutU32(&entry[8], chunkIndex_[i].Offset);
            PutU32(&entry[12], chunkIndex_[i].Size);
        }
        if (!WriteAll(index.data(), index.size())) {
            return Fail("Cannot write the index of " + fileName_, errno);
        }
    }
    // With no frames (or no frame time) the header blocks keep the zero sizes and counts they were
    // opened with.
    if (frameCount_ > 0 && frameTime_ > 0) {
        // The average chunk bytes per frame times frames a second: 640 x 480 at 24 bits gives
        // 921600 + 8 bytes a chunk, and at 66 ms about 13963758 bytes a second; fmin keeps a
        // larger value within 32 bits.
        const double perSecond =
            std::round(static_cast<double>(totalChunkBytes_) / frameCount_ * 1000.0 / frameTime_);
        const auto maxBytesPerSec =
            static_cast<std::uint32_t>(std::fmin(perSecond, static_cast<double>(UINT32_MAX)));
        // The RIFF size counts everything after its 8-byte header, the idx1 index included.
        BuildMainBlock(static_cast<std::uint32_t>(position_ - 8),
                       static_cast<std::uint32_t>(headerListEnd_ - 20), maxBytesPerSec,
                       frameCount_);
        BuildStreamBlock(frameCount_);
        if (!WriteAt(0, mainBlock_.data(), mainBlock_.size()) ||
            !WriteAt(mainBlock_.size(), streamBlock_.data(), streamBlock_.size())) {
            return Fail("Cannot complete the headers of " + fileName_, errno);
        }
    }
    std::uint8_t moviSize[4];
    // The movi size counts from its "movi" code up to the end of the last chunk written.
    PutU32(moviSize, static_cast<std::uint32_t>(e - moviPosition_));
    if (!WriteAt(moviPosition_ - 4, moviSize, sizeof moviSize)) {
        return Fail("Cannot complete the headers of " + fileName_, errno);
    }
    // Errors of writing that appear only when closing are checked, so a damaged file is removed
    // rather than put in place.
    const int closeError = file_.Close();
    chunkIndex_.reset();
    if (closeError != 0) {
        RemoveTemporary(writePath_);
        lastError_ = "Cannot complete " + fileName_ + ": " + SystemErrorText(closeError);
        return false;
    }
    return true;
}
