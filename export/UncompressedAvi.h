#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/OutputFiles.h"
#include "rundata/SystemFiles.h"

// The uncompressed AVI (RIFF) writer: frames are written as bottom-up device-independent bitmap
// chunks, the header blocks are written provisionally and patched when the file is closed, and
// the chunk index is kept in memory (allocated once per file) and written as "idx1" at the end.
//
// Bitmaps are QImages of 24 bits (Format_RGB888 / Format_BGR888) or 32 bits (Format_RGB32,
// Format_ARGB32 and its premultiplied form); any other format is written as 32 bits. The file's
// pixel depth is the first bitmap's unless a depth of 24 or 32 is asked for; every later frame is
// converted to it on the way into the frame buffer.
//
// The file is written under a temporary name beside the output (OutputFiles.h) and renamed over the
// output only when it is complete, so a failure at any point leaves an earlier file of that name
// as it was. Every method reports failure by its result; LastError() then says what failed and why.
class TUncompressedAvi {
  public:
    static constexpr std::uint32_t ChunkIndexCapacity = 1'000'000;
    static constexpr std::uint64_t JunkDistance = 20'000;  // bytes between two JUNK chunks

    TUncompressedAvi() = default;
    ~TUncompressedAvi();
    TUncompressedAvi(const TUncompressedAvi&) = delete;
    TUncompressedAvi& operator=(const TUncompressedAvi&) = delete;

    // Begins a file; bitsPerPixel 0 takes the depth from the bitmap. Refuses (no file) a bitmap
    // whose width or height is below 1 or odd, a frame too large for the layout's 32-bit sizes,
    // an existing output that could not be replaced, and a failed allocation of the chunk index
    // or frame buffer.
    bool OpenRiffFile(const std::string& fileName, const QImage& bitmap, int quality, int frameTime,
                      int bitsPerPixel = 0);
    // Appends one frame; a bitmap of another size than the file's is refused.
    bool AppendBitmapChunk(const QImage& bitmap);
    // abort = false: writes the index, patches the headers, closes and puts the file in place of
    // the output; true: closes and deletes.
    bool CloseRiffFile(bool abort);
    // Completes the file as CloseRiffFile does but leaves it under TemporaryName(), for the caller
    // to put in place together with other files (PutInPlace) or remove (RemoveTemporary).
    bool CompleteAside();
    // Closes and deletes the file being written.
    void Discard();
    const std::string& TemporaryName() const { return writePath_; }

    // The frame size and depth of a file this writer made, read from its headers; nothing when
    // the file is not one (another AVI, another kind of file, unreadable).
    struct TKind {
        int Width = 0, Height = 0, BitsPerPixel = 0;
        bool operator==(const TKind&) const = default;
    };
    static std::optional<TKind> KindOf(const std::string& fileName);

    bool Active() const { return file_.IsOpen(); }
    // Bytes written so far (the end of the last chunk while the file is open).
    std::uint64_t FilePosition() const { return position_; }
    std::uint32_t FrameCount() const { return frameCount_; }
    bool ChunkIndexFull() const { return chunkCount_ >= ChunkIndexCapacity; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    const std::string& LastError() const { return lastError_; }

  private:
    struct TChunkIndexEntry {
        std::uint32_t Offset;
        std::uint32_t Size;
        std::uint32_t Code;
    };

    bool Fail(const std::string& what, int error);  // closes and deletes the file
    bool WriteAll(const void* data, std::size_t size);
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    void FillFrameBuffer(const QImage& bitmap);
    void BuildMainBlock(std::uint32_t riffSize, std::uint32_t headerListSize,
                        std::uint32_t maxBytesPerSec, std::uint32_t totalFrames);
    void BuildStreamBlock(std::uint32_t length);

    std::string fileName_;
    std::string writePath_;  // the temporary name written to until the file is complete
    TFileHandle file_;
    int frameTime_ = 0;
    int quality_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    std::uint32_t imageSize_ = 0;  // d: bytes of one frame's pixels
    std::uint64_t totalChunkBytes_ = 0;
    std::uint32_t frameCount_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t headerListEnd_ = 0;
    std::uint64_t moviPosition_ = 0;
    std::uint64_t lastJunkEnd_ = 0;
    std::vector<std::uint8_t> frameBuffer_;
    std::unique_ptr<TChunkIndexEntry[]> chunkIndex_;
    std::uint32_t chunkCount_ = 0;
    std::array<std::uint8_t, 88> mainBlock_{};
    std::array<std::uint8_t, 92> streamBlock_{};
    std::array<std::uint8_t, 40> formatBlock_{};
    std::string lastError_;
};
