/*
 * Runs one export of the model into an AVI through TAviWriter, or into a media file through
 * TMediaWriter when media_ is set, which chooses the path at every step. Start or StartMedia
 * prepares the canvas, opens the writer and starts a TExportClock whose frames MakeAviFrame draws
 * and writes on this object's thread. The clock's queued end reaches ExportFinished, which deletes
 * the clock and completes, finishes or discards the output; thread_ is set from StartClock until
 * then.
 */
#include "export/ExportRun.h"

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>

#include "export/ExportClock.h"
#include "render/Overlay.h"
#include "rundata/StatesAtTime.h"

namespace {
constexpr int WriterFrameTime = TAviWriter::ExportFrameTime;  // milliseconds per video frame
constexpr unsigned long WaitStepMs = 10;
}  // namespace

std::string ProgressText(long double curTime, long double endTime) {
    // A zero or negative endTime counts as done; 3.3 of 6.6 gives "50%".
    const long double share = endTime > 0 ? curTime / endTime * 100 : 100;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%",
                  static_cast<double>(share));  // no grouping, '.'-free
    return text;
}

void SetUpExportWriter(TAviWriter& writer, const TEdition& edition) {
    writer.SetWidth(edition.FrameWidth);
    writer.SetHeight(edition.FrameHeight);
    // Start later replaces this frame time with ExportFrameTime.
    writer.SetFrameTime(1000);
    writer.SetStretch(true);
    writer.SetPixelFormat(TPixelFormat::pf24bit);
}

// Index 0, and any index outside 1..4, gives 10000, the best quality.
int TExportRun::QualityForIndex(int index) {
    switch (index) {
        case 1:
            return 9000;
        case 2:
            return 8000;
        case 3:
            return 6000;
        case 4:
            return 4000;
        default:
            return 10000;
    }
}

std::string TExportRun::AviFileName(const std::string& chosen) {
    std::filesystem::path p(chosen);
    // Replaces or adds the extension: "clip.mp4" and "clip" both become "clip.avi".
    p.replace_extension(".avi");
    return p.string();
}

TExportRun::TExportRun(TModel& model, TAviWriter& writer) : model_(model), writer_(writer) {}

TExportRun::~TExportRun() {
    if (thread_ == nullptr) return;
    // Never leave a clock running against a model that goes away, nor a video cut short under its
    // name. Nobody hears of the run's end: whoever listened is going away too.
    blockSignals(true);
    Cancel();
    // The clock waits for its frame from this thread, and its queued end may come among those
    // calls and end the run itself.
    while (thread_ != nullptr && !thread_->wait(WaitStepMs))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Reached when the clock ended but its queued call had not arrived during the wait; with
    // cancelled_ set by Cancel, this discards the output and frees the clock.
    if (thread_ != nullptr) ExportFinished();
}

void TExportRun::Start(const std::string& fileName, int quality) {
    const TEdition& e = model_.Edition;
    exportBitmap_ = std::make_unique<TCanvas>(e.FrameWidth, e.FrameHeight);
    PrepareFrameCanvas(*exportBitmap_);
    writer_.SetQuality(quality);
    writer_.SetFilename(fileName);
    writer_.SetFrameTime(WriterFrameTime);
    error_.clear();
    framesMade_ = 0;
    cancelled_ = false;
    media_.reset();
    transparent_ = false;
    mediaFiles_.clear();
    try {
        writer_.BeginVideo(exportBitmap_->Image());
    } catch (...) {
        exportBitmap_.reset();
        throw;
    }
    StartClock(Rate66ms);
}

void TExportRun::StartMedia(const std::string& fileName, TMediaSettings settings) {
    const TEdition& e = model_.Edition;
    settings.Width = e.FrameWidth;
    settings.Height = e.FrameHeight;
    // A transparent codec gets the overlay drawn on a transparent canvas, and MakeAviFrame writes
    // it through StraightOverlay.
    transparent_ = IsTransparentCodec(settings.Codec);
    if (transparent_) {
        exportBitmap_ = std::make_unique<TCanvas>(e.FrameWidth, e.FrameHeight,
                                                  TCanvas::TBackground::Transparent);
        PrepareOverlayCanvas(*exportBitmap_);
    } else {
        exportBitmap_ = std::make_unique<TCanvas>(e.FrameWidth, e.FrameHeight);
        PrepareFrameCanvas(*exportBitmap_);
    }
    error_.clear();
    framesMade_ = 0;
    cancelled_ = false;
    mediaFiles_.clear();
    media_ = std::make_unique<TMediaWriter>();
    try {
        media_->Open(fileName, settings);
    } catch (...) {
        media_.reset();
        exportBitmap_.reset();
        throw;
    }
    StartClock(settings.Rate);
}

void TExportRun::StartClock(TFrameRate rate) {
    thread_ = new TExportClock(
        model_, [this](std::string& error) { return MakeAviFrame(error); }, this, rate);
    // Queued so that ExportFinished runs on this object's thread once the clock's run has
    // returned.
    connect(thread_, &QThread::finished, this, &TExportRun::ExportFinished, Qt::QueuedConnection);
    thread_->start();
}

std::vector<std::string> TExportRun::Files() const {
    return media_ ? mediaFiles_ : writer_.PartFileNames();
}

std::vector<std::string> TExportRun::KeptFiles() const {
    return media_ ? std::vector<std::string>() : writer_.KeptFiles();
}

void TExportRun::RequestStop() {
    if (thread_ == nullptr) return;
    thread_->RequestStop();
}

void TExportRun::Cancel() {
    if (thread_ == nullptr) return;
    // Unlike RequestStop, this marks the output to be discarded rather than completed.
    cancelled_ = true;
    thread_->RequestStop();
}

QThread* TExportRun::ClockThread() const { return thread_; }

bool TExportRun::MakeAviFrame(std::string& error) {
    try {
        BringStatesToTime(model_, model_.CurTime.Load());
        if (transparent_) {
            RenderOverlayFrame(*exportBitmap_, model_);
            media_->Write(StraightOverlay(exportBitmap_->Image()));
        } else {
            RenderExportFrame(*exportBitmap_, model_);
            if (media_)
                media_->Write(exportBitmap_->Image());
            else
                writer_.AppendFrame(exportBitmap_->Image());
        }
    } catch (const std::exception& e) {
        // Any exception, from drawing or writing, ends the run, and its message becomes the
        // clock's Error.
        error = e.what();
        return false;
    }
    emit FrameMade(++framesMade_);
    return true;
}

void TExportRun::ExportFinished() {
    if (thread_ == nullptr) return;  // ended already
    // Makes sure run has returned before the clock is deleted; the destructor can also call here
    // directly.
    thread_->wait();
    error_ = thread_->Error();
    delete thread_;  // the finished clock is released here
    thread_ = nullptr;
    try {
        if (cancelled_) {
            if (media_)
                media_->Discard();
            else
                writer_.Discard();
        } else if (media_) {
            const std::string name = media_->FileName();
            const bool open = media_->IsOpen();  // a writer that failed has removed its file
            media_->Finish();
            if (open) mediaFiles_.push_back(name);
        } else {
            // Frame input has to end before CompleteVideo, as the writer's call order requires.
            writer_.EndFrameInput();
            writer_.CompleteVideo();
        }
    } catch (const std::exception& e) {
        // An error that stopped the clock is kept; a failure to complete is reported only when
        // there was none.
        if (error_.empty()) error_ = e.what();
    }
    exportBitmap_.reset();
    emit Finished();
}
