/*
 * Writes a sequence of Qt images as an AVI video along one of two paths fixed at BeginVideo.
 * Uncompressed output is split into numbered part files whenever a part reaches the size limit or
 * fills its chunk index; compressed output goes through a selected encoder, each frame passing a
 * conversion stage that feeds an encoding queue. Everything is written to temporaries that are put
 * in place under the final names only when the video completes, when obsolete parts of an earlier
 * split video are removed too. Discard, also run by the destructor and by BeginVideo, throws a
 * video away. Calls go BeginVideo, AppendFrame per frame, EndFrameInput, then CompleteVideo.
 */
#include "AviWriter.h"

#include <QPainter>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "export/OutputFiles.h"

namespace {

constexpr int UncompressedQuality = 10000;  // stream quality of an uncompressed file
constexpr int SizeMask = ~15;               // frame sizes are multiples of 16

// Eight upper-case hex digits of the code's bit pattern, so an error of -1 shows as FFFFFFFF.
std::string Hex8(int code) {
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(code));
    return buffer;
}

// The standard 16-colour palette of 4-bit bitmaps.
QList<QRgb> SixteenColours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

bool IsRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

// A compressor with none of these adjustable values gets no settings dialog; a single chroma
// offers no choice.
bool CompressorHasSettings(const TCompressorCaps& caps) {
    return caps.HasQualityScale || caps.HasBitrate || !caps.Presets.empty() ||
           caps.HasKeyFrameInterval || caps.Chromas.size() > 1;
}

}  // namespace

// Part 1 is the name itself; part N inserts -N before the extension, so out/run.avi becomes
// out/run-3.avi for part 3.
std::string PartFileName(const std::string& fileName, int number) {
    if (number <= 1) return fileName;
    const std::filesystem::path path(fileName);
    std::filesystem::path name = path.stem();
    name += "-" + std::to_string(number);
    name += path.extension();
    return (path.parent_path() / name).string();
}

namespace {

// The part number in a file name `stem-N.ext` of `fileName`'s folder, or 0 when it is no part.
int PartNumberOf(const std::string& name, const std::string& stem, const std::string& extension) {
    constexpr std::size_t MaxDigits = 9;  // any part number the writer reaches, and no overflow
    const std::string prefix = stem + "-";
    if (name.size() <= prefix.size() + extension.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return 0;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    // The size test above leaves at least one digit. A leading zero is refused so each number has
    // one spelling (run-02.avi is no part), and nine digits keep stoi within int.
    if (digits.size() > MaxDigits || digits[0] == '0') return 0;
    for (const char c : digits)
        if (c < '0' || c > '9') return 0;
    const int number = std::stoi(digits);
    // A -1 suffix is no part, since part 1 carries no suffix.
    return number >= 2 ? number : 0;
}

}  // namespace

// Numbers are collected and the names rebuilt with PartFileName. An unreadable folder ends the
// scan with what was found; directories are skipped, while an entry whose type cannot be read is
// counted.
std::vector<std::string> ExistingPartFiles(const std::string& fileName) {
    const std::filesystem::path path(fileName);
    const std::string stem = path.stem().string(), extension = path.extension().string();
    // A bare file name is looked for in the current folder.
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::vector<int> numbers;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const int number = PartNumberOf(it->path().filename().string(), stem, extension);
        std::error_code typeError;
        if (number > 0 && !it->is_directory(typeError)) numbers.push_back(number);
    }
    // Numeric order: part 10 follows part 9, not part 1.
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> parts;
    for (const int n : numbers) parts.push_back(PartFileName(fileName, n));
    return parts;
}

TAviWriter::TAviWriter() : TAviWriter(PartSizeLimit) {}

TAviWriter::TAviWriter(std::uint64_t partSizeLimit) : partSizeLimit_(partSizeLimit) {}

TAviWriter::~TAviWriter() { Discard(); }

// Stops both frame stages, drops the open files and their temporaries and resets the progress
// flags; filename_, the compressor choice and kept_ stay.
void TAviWriter::Discard() {
    // A video not completed leaves nothing: no file under its name is cut short.
    conversions_.Abandon();  // first: the conversion may wait to hand a picture to the encoder
    queue_.Abandon();
    video_.Discard();
    creator_.Discard();
    for (const std::string& temporary : temporaries_) RemoveTemporary(temporary);
    temporaries_.clear();
    parts_.clear();
    addingFrames_ = false;
    readyToComplete_ = false;
    nextPartDue_ = false;
}

// A compressed video has no part kind, so no existing file found in PutPartsInPlace matches
// ownKind.
std::optional<TUncompressedAvi::TKind> TAviWriter::PartKind() const {
    if (compressedVideo_) return std::nullopt;
    return TUncompressedAvi::TKind{partWidth_, partHeight_, partBits_};
}

// Decides which higher-numbered existing parts of the target name belong to an earlier split video
// and may go, then has PutInPlace move this video's temporaries onto their part names along with
// that removal. Files left are listed in kept_.
bool TAviWriter::PutPartsInPlace(std::string& error) {
    const std::filesystem::path path(filename_);
    const std::string stem = path.stem().string(), extension = path.extension().string();
    const int count = static_cast<int>(parts_.size());
    const std::optional<TUncompressedAvi::TKind> ownKind = PartKind();
    // The earlier video's first file proves the parts after it its own when it was a full part.
    const std::optional<TUncompressedAvi::TKind> earlierKind = TUncompressedAvi::KindOf(filename_);
    std::error_code ec;
    // A file_size error leaves earlierSplit false.
    const bool earlierSplit =
        earlierKind && std::filesystem::file_size(filename_, ec) >= partSizeLimit_ && !ec;
    // Parts beyond this video's last go when they are this program's, of a video split into them,
    // numbered on without a gap; anything else of such a name stays and is named.
    std::vector<std::string> obsolete;
    kept_.clear();
    // next continues the numbering without a gap: with 2 parts written, run-3 and run-4 may go,
    // but after a missing run-5 run-6 is kept, and once one file is kept every later one is too.
    int next = count + 1;
    for (const std::string& part : ExistingPartFiles(filename_)) {
        const int number =
            PartNumberOf(std::filesystem::path(part).filename().string(), stem, extension);
        if (number <= count) continue;  // replaced: checked when that part began
        const auto kind = TUncompressedAvi::KindOf(part);
        // count > 1 means this video was split itself, so its own kind proves a leftover part;
        // otherwise only the earlier video's kind does.
        const bool removable =
            kept_.empty() && number == next && kind &&
            ((count > 1 && kind == ownKind) || (earlierSplit && kind == earlierKind));
        if (removable) {
            obsolete.push_back(part);
            ++next;
        } else {
            kept_.push_back(part);
        }
    }
    std::vector<std::pair<std::string, std::string>> files;
    // temporaries_ and parts_ grow in step, one temporary per part, so index i pairs each
    // temporary with its final name.
    for (std::size_t i = 0; i < parts_.size(); ++i) files.emplace_back(temporaries_[i], parts_[i]);
    // Cleared first, so a later Discard does not try to remove files PutInPlace has already
    // handled.
    temporaries_.clear();
    if (PutInPlace(files, obsolete, error)) return true;
    // The files put in place before a rename failed stay; the others are gone.
    while (!parts_.empty() && !std::filesystem::exists(parts_.back(), ec)) parts_.pop_back();
    return false;
}

// Marks the failure as reported before throwing, so CompleteCompressed does not raise a second
// error for it.
void TAviWriter::Raise(const std::string& message) {
    failureReported_ = true;
    throw TAviWriterError(message);
}

// Any of these means a video was begun and is neither completed nor discarded.
bool TAviWriter::VideoInProgress() const {
    return addingFrames_ || readyToComplete_ || video_.Open() || creator_.Active() || nextPartDue_;
}

// Clearing the low four bits rounds down to a multiple of 16: 1000 becomes 992, and a negative
// width becomes 0.
void TAviWriter::SetWidth(int width) { width_ = std::max(0, width) & SizeMask; }

void TAviWriter::SetHeight(int height) { height_ = std::max(0, height) & SizeMask; }

// A format outside these five is refused and the current one stays.
void TAviWriter::SetPixelFormat(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf1bit:
        case TPixelFormat::pf4bit:
        case TPixelFormat::pf8bit:
        case TPixelFormat::pf24bit:
        case TPixelFormat::pf32bit:
            pixelFormat_ = format;
            return;
        default:
            throw TAviWriterError("Pixelformat not supported");
    }
}

// The extension is compared lower-cased, so sound.WAV passes; a refused name leaves the previous
// one.
void TAviWriter::SetWavFileName(const std::string& name) {
    std::string extension = std::filesystem::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".wav") {
        throw TAviWriterError("WavFileName must name a file with the .wav extension");
    }
    wavFileName_ = name;
}

std::vector<TAviWriter::TCompressorItem> TAviWriter::CompressorItems() const {
    // The first item's empty code stands for uncompressed output, as SelectCompressor takes an
    // empty code to mean no compressor.
    std::vector<TCompressorItem> items{{std::string(), "No Compression"}};
    // Compressors are queried for the current width, height and export frame time, so the list
    // depends on the sizes set before.
    for (const auto& info : services_.InstalledCompressors(width_, height_, ExportFrameTime))
        items.push_back({info.Code, info.Code + " " + info.Name});
    return items;
}

void TAviWriter::ListCompressors(std::vector<std::string>& list) const {
    list.clear();
    for (TCompressorItem& item : CompressorItems()) list.push_back(std::move(item.Text));
}

void TAviWriter::SelectCompressor(const std::string& code) {
    // The selection is cleared first, so a code that cannot be located leaves no compressor
    // selected; a longer text is cut to four characters.
    const std::string kept = code.substr(0, 4);
    compressorCode_.clear();
    compressor_.reset();
    // A video in progress keeps its way of writing to its end.
    if (!VideoInProgress()) compressedVideo_ = false;
    if (kept.empty()) return;
    auto info = services_.LocateCompressor(kept, width_, height_, ExportFrameTime);
    if (!info) throw TAviWriterError("No compressor for " + kept + " available");
    compressorCode_ = kept;
    compressor_ = std::move(info);
    if (!VideoInProgress()) compressedVideo_ = true;
}

void TAviWriter::ConfigureCompressor(const TCompressorConfigure& dialog) {
    // Nothing happens without a selected compressor, a dialog or any setting to change; settings
    // are kept only when the dialog returns true.
    if (!compressor_ || !dialog || !CompressorHasSettings(compressor_->Caps)) return;
    TCompressorSettings settings = services_.Settings(*compressor_);
    if (dialog(*compressor_, settings)) services_.KeepSettings(*compressor_, settings);
}

// A frame of the right size is returned as it is; otherwise it is stretched, or centred on black.
QImage TAviWriter::FitFrame(const QImage& frame, int width, int height) const {
    if (frame.width() == width && frame.height() == height) return frame;
    if (stretch_) {
        // Nearest-pixel scaling, as a plain stretched copy of a bitmap does it.
        return frame.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    QImage fitted(width, height, QImage::Format_RGB32);
    fitted.fill(Qt::black);
    QPainter painter(&fitted);
    // Source mode copies the frame's pixels as they are, alpha included, instead of blending them
    // onto the black.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Centred; a larger frame is cut evenly on both sides (halves truncated toward zero).
    painter.drawImage((width - frame.width()) / 2, (height - frame.height()) / 2, frame);
    return fitted;
}

// Reduces to the chosen format's colours, then ensures 32-bit or 24-bit RGB: a 1, 4 or 8-bit
// result comes back as RGB32 holding only the reduced colours.
QImage TAviWriter::ReduceColours(QImage image) const {
    switch (pixelFormat_) {
        case TPixelFormat::pf1bit:
            image = image.convertToFormat(QImage::Format_Mono);
            break;
        case TPixelFormat::pf4bit:
            // Indexed8 with the fixed 16-colour table, since Qt has no 4-bit image format.
            image = image.convertToFormat(QImage::Format_Indexed8, SixteenColours());
            break;
        case TPixelFormat::pf8bit:
            image = image.convertToFormat(QImage::Format_Indexed8);
            break;
        default:
            break;
    }
    if (!IsRgb32(image) && image.format() != QImage::Format_RGB888 &&
        image.format() != QImage::Format_BGR888) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

// On the uncompressed path the first frame fixes every frame's size; the path itself follows
// whether a compressor code is selected.
void TAviWriter::BeginVideo(const QImage& frame) {
    // A video left unfinished is given up before the next begins.
    Discard();
    kept_.clear();
    aborted_ = false;
    failureReported_ = false;
    readyToComplete_ = false;
    nextPartDue_ = false;
    frameCounter_ = 0;
    parts_.clear();
    // Fixed here for the whole video; SelectCompressor changes it only when no video is in
    // progress.
    compressedVideo_ = !compressorCode_.empty();
    if (compressedVideo_) {
        BeginCompressed();
    } else {
        BeginUncompressed(frame);
    }
    addingFrames_ = true;
}

// The uncompressed path drops a frame quietly when no part is open or the frame is null; the
// compressed path throws when the video has not begun.
void TAviWriter::AppendFrame(const QImage& frame) {
    if (!compressedVideo_) {
        AppendUncompressed(frame);
        return;
    }
    // Once aborted_ is set, every later frame is dropped without error.
    if (aborted_) return;
    if (!addingFrames_) throw TAviWriterError("Video must be initialized.");
    if (frame.isNull()) {
        Raise("Failed to retrieve bitmap header and pixels. Err: " + std::to_string(EINVAL));
    }
    QImage canvas = FitFrame(frame, width_, height_);
    canvas = ReduceColours(canvas);
    // Reduced images are RGB32 or 24-bit here; 24-bit ones are widened so every frame handed to
    // the stream is 32-bit.
    if (!IsRgb32(canvas)) canvas = canvas.convertToFormat(QImage::Format_RGB32);
    WriteStreamFrame(canvas);
}

// Only marks the end of input; a compressed video completed without this call is still written,
// but CompleteVideo then throws.
void TAviWriter::EndFrameInput() {
    addingFrames_ = false;
    readyToComplete_ = true;
}

void TAviWriter::CompleteVideo() {
    if (compressedVideo_) {
        CompleteCompressed();
    } else {
        CompleteUncompressed();
    }
}

// Uncompressed path.

void TAviWriter::BeginUncompressed(const QImage& frame) {
    // Only pf32bit stays 32-bit; every other format, the reduced ones included, is written as
    // 24-bit.
    partBits_ = pixelFormat_ == TPixelFormat::pf32bit ? 32 : 24;
    partWidth_ = frame.width();
    partHeight_ = frame.height();
    BeginPart(filename_, frame);
}

void TAviWriter::BeginPart(const std::string& name, const QImage& frame) {
    // A later part replaces only a part of an earlier video of the same kind.
    if (name != filename_ && std::filesystem::exists(std::filesystem::symlink_status(name)) &&
        TUncompressedAvi::KindOf(name) != PartKind()) {
        FailParts(name +
                  " is not a part of an earlier video like this one: it was left as it "
                  "was, and the video was not written");
    }
    if (!creator_.OpenRiffFile(name, frame, UncompressedQuality, frameTime_, partBits_))
        FailParts("Failed to create AVI video file: " + creator_.LastError());
    parts_.push_back(name);
    temporaries_.push_back(creator_.TemporaryName());
}

// Discards first so no part or temporary is left, then throws.
void TAviWriter::FailParts(const std::string& message) {
    Discard();
    Raise(message);
}

void TAviWriter::AppendUncompressed(const QImage& frame) {
    // Frames arriving after a failure or before BeginVideo find no open part and are dropped.
    if ((!creator_.Active() && !nextPartDue_) || frame.isNull()) return;
    // Every frame of a video has the first frame's size.
    const QImage bitmap = ReduceColours(FitFrame(frame, partWidth_, partHeight_));
    // The next part opens only when a frame comes for it, so a video ending right at a part
    // boundary leaves no empty part.
    if (nextPartDue_) {
        nextPartDue_ = false;
        // parts_ holds the parts so far: with 2 written the new name ends in -3.
        BeginPart(PartFileName(filename_, static_cast<int>(parts_.size()) + 1), bitmap);
    }
    if (!creator_.AppendBitmapChunk(bitmap))
        FailParts("Failed to add Frame: " + creator_.LastError());
    // Checked after the frame is added, so a part can pass the limit by the frame that reached it.
    if (creator_.FilePosition() >= partSizeLimit_ || creator_.ChunkIndexFull()) {
        // Complete, and kept aside until the whole video is.
        if (!creator_.CompleteAside())
            FailParts("Failed to complete AVI video file: " + creator_.LastError());
        nextPartDue_ = true;
    }
}

void TAviWriter::CompleteUncompressed() {
    addingFrames_ = false;
    readyToComplete_ = false;
    nextPartDue_ = false;
    // A part already completed aside at the limit is no longer active, so only an open last part
    // is completed here.
    if (creator_.Active() && !creator_.CompleteAside())
        FailParts("Failed to complete AVI video file: " + creator_.LastError());
    std::string error;
    // A failed move is raised; files already put in place stay.
    if (!parts_.empty() && !PutPartsInPlace(error)) Raise(error);
}

// Compressed path.

void TAviWriter::BeginCompressed() {
    // The earlier file is replaced only once the new video is complete; one that could not be
    // replaced then is refused now.
    if (ReplaceableError(filename_) != 0) {
        throw TAviWriterError("Could not delete " + filename_ +
                              " file might be in use. Try to close the folder if it's open in "
                              "Explorer");
    }
    const int r = video_.CreateFile(filename_);
    if (r < 0) {
        throw TAviWriterError("Failed to create AVI video file " + filename_ + ": " +
                              FfmpegErrorText(r));
    }
    // A file without a stream is discarded at once, so no temporary remains.
    if (!video_.CreateStream()) {
        video_.Discard();
        throw TAviWriterError("Failed to create AVI video stream");
    }
    // A compressed video is always one part under the plain name.
    parts_.push_back(filename_);
    temporaries_.push_back(video_.TemporaryName());
}

// Sets up the encoder and stream header from the compressor's kept settings, frame size, frame
// time and quality, before the first frame is converted.
void TAviWriter::PrepareStreamFormat() {
    if (!compressor_) Raise("Failed to create compressed stream");
    const TPrepareResult result = video_.Prepare(*compressor_, services_.Settings(*compressor_),
                                                 width_, height_, frameTime_, quality_);
    // The reason gives the library's error text and, when present, what the encoder left unused.
    const std::string reason = " (" + FfmpegErrorText(result.Error) +
                               (result.Unused.empty() ? "" : ": " + result.Unused) + ")";
    // Raise throws, so only None returns normally.
    switch (result.Failure) {
        case TPrepareFailure::None:
            return;
        case TPrepareFailure::Encoder:
            Raise("Failed to create compressed stream" + reason);
        case TPrepareFailure::Header:
            Raise("Failed to set AVI stream format" + reason);
        case TPrepareFailure::Converter:
            Raise("Failed to retrieve bitmap info" + reason);
    }
}

std::string TAviWriter::AddFrameError(int error) const {
    return "Failed to add Frame. Err: " + Hex8(error) + " (" + FfmpegErrorText(error) + ")";
}

void TAviWriter::WriteStreamFrame(const QImage& frame) {
    if (frameCounter_ == 0 && !video_.Prepared()) PrepareStreamFormat();
    // Both stages start with the first frame of a video; Discard abandons them and
    // CompleteCompressed finishes them.
    if (!conversions_.Running()) {
        queue_.Start([this](const ff::FramePtr& picture) { return video_.Encode(picture); });
        conversions_.Start([this](const QImage& bitmap) {
            ff::FramePtr picture;
            const int r = video_.Convert(bitmap, picture);
            return r < 0 ? r : queue_.Push(std::move(picture));
        });
    }
    // Else the error of an earlier frame, if the conversion or the encoding met one.
    if (const int r = conversions_.Push(frame); r < 0) Raise(AddFrameError(r));
    ++frameCounter_;
    // Progress is reported every ProgressInterval frames, not on every frame.
    if (onProgress_ && frameCounter_ % ProgressInterval == 0) {
        onProgress_(*this, frameCounter_, aborted_);
    }
}

// Drains both stages, gives the file a header if it has none, finishes it and puts it in place;
// after any error the temporary is removed and no file is left. Errors are raised only when none
// was reported before.
void TAviWriter::CompleteCompressed() {
    // Taken before the flags are cleared: the finishing steps run either way, and a missing
    // EndFrameInput is reported only at the end.
    const bool ready = readyToComplete_;
    addingFrames_ = false;
    readyToComplete_ = false;
    std::string error;
    // The frames still on their way are written first; an error of one of them is raised here.
    const int converted = conversions_.Finish();
    const int encoded = queue_.Finish();
    // When both stages report an error, the conversion's is the one kept.
    if (const int r = converted < 0 ? converted : encoded; r < 0) error = AddFrameError(r);
    if (video_.Open()) {
        if (!video_.Prepared() && !video_.Broken()) {
            // A video of no frames still gets its header.
            const TPrepareResult result =
                compressor_ ? video_.Prepare(*compressor_, services_.Settings(*compressor_), width_,
                                             height_, frameTime_, quality_)
                            : TPrepareResult{TPrepareFailure::Encoder, 0};
            if (result.Failure != TPrepareFailure::None && error.empty()) {
                error =
                    "Failed to create compressed stream (" + FfmpegErrorText(result.Error) + ")";
            }
        }
        // An unprepared or broken file is discarded, not finished; with parts_ cleared nothing is
        // put in place.
        if (!video_.Prepared() || video_.Broken()) {
            video_.Discard();
            parts_.clear();  // no file was written
            temporaries_.clear();
        } else if (const int r = video_.Finish(false); r < 0) {
            parts_.clear();
            temporaries_.clear();
            // Only the first error found is kept.
            if (error.empty())
                error = "Failed to complete AVI video file " + filename_ + ". Err: " + Hex8(r) +
                        " (" + FfmpegErrorText(r) + ")";
        }
    }
    if (!error.empty()) {
        // No file is left under the video's name after an error.
        for (const std::string& temporary : temporaries_) RemoveTemporary(temporary);
        temporaries_.clear();
        parts_.clear();
    } else if (!parts_.empty()) {
        // A failure here lands in error and is raised below.
        PutPartsInPlace(error);
    }
    // Thrown only after the file was put in place or removed.
    if (!ready) throw TAviWriterError("Video must be finalized");
    // A failure already raised through Raise during this video is not raised again.
    if (!error.empty() && !failureReported_) Raise(error);
}
