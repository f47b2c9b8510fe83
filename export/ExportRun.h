#pragma once

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "export/AviWriter.h"
#include "export/MediaWriter.h"
#include "render/Canvas.h"
#include "rundata/Model.h"

class QThread;
class TExportClock;

// The writer as every export uses it: the edition's frame size, stretched to it, 24-bit frames.
void SetUpExportWriter(TAviWriter& writer, const TEdition& edition);

// The share of the run made, as the progress label shows it: "%.0f%%" of CurTime / EndTime;
// 100% for a run of one instant.
std::string ProgressText(long double curTime, long double endTime);

// One export: replays the runs from 0 to EndTime into the writer, one frame per clock step. The
// window and the headless export both drive it, so they make the same frames through the same
// writer calls. Lives on the main thread; frames are made there, the clock thread only waits.
class TExportRun : public QObject {
    Q_OBJECT
  public:
    // Quality the writer gets for each index of the quality list; any other index gives 10000.
    static int QualityForIndex(int index);
    // The file name with its extension replaced by ".avi" (appended when it has none).
    static std::string AviFileName(const std::string& chosen);

    TExportRun(TModel& model, TAviWriter& writer);
    ~TExportRun() override;

    // Creates the export bitmap at the frame size with the view font, white; sets the writer's
    // quality, file name and frame time 66; begins the video and starts the clock. Throws
    // TAviWriterError when the video cannot begin (nothing is then running and the bitmap is gone).
    void Start(const std::string& fileName, int quality);
    // The same run into an MP4, MOV or WebM file through a media writer instead of the AVI writer:
    // frames at the settings' rate (TFrameClock), drawn with a transparent background for the
    // transparent codecs. The settings' frame size is the edition's whatever it holds. Throws
    // TMediaWriterError when the video cannot begin.
    void StartMedia(const std::string& fileName, TMediaSettings settings);
    bool Running() const { return thread_ != nullptr; }
    // The run (or the last one) writes through the media writer.
    bool MediaExport() const { return media_ != nullptr; }
    // Ends the run after the current frame; the file is completed with the frames made so far.
    void RequestStop();
    // Stops the run after the current frame and removes what it wrote: an earlier file of that
    // name stays as it was, and Files() is empty. Finished follows as after any run (the window
    // closes or goes on from there); destroying a run that still runs does this too.
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    // The clock of the run in progress (tests hold it back at its end).
    QThread* ClockThread() const;

    // The frame at CurTime: states (slot 0 first, view centred on it), overlay, handed to the
    // writer. False with a message when it could not be made or written.
    bool MakeAviFrame(std::string& error);

    // After Finished: the error that ended the run or completing the file, empty when none, and the
    // files written (the AVI writer's rule decides which earlier part files go).
    const std::string& Error() const { return error_; }
    std::vector<std::string> Files() const;
    // After Finished: files named as parts of the video that were not this program's and stayed.
    std::vector<std::string> KeptFiles() const;
    int FramesMade() const { return framesMade_; }

  signals:
    // Each frame, on the main thread, after it was handed to the writer.
    void FrameMade(int frameNumber);
    // The run has ended and the file is complete (or the run failed): on the main thread.
    void Finished();

  private:
    void ExportFinished();
    void StartClock(TFrameRate rate);

    TModel& model_;
    TAviWriter& writer_;
    std::unique_ptr<TCanvas> exportBitmap_;  // exists from the start of a run to its end
    TExportClock* thread_ = nullptr;
    bool cancelled_ = false;
    std::string error_;
    int framesMade_ = 0;
    std::unique_ptr<TMediaWriter> media_;  // a media export's writer, from its start to its end
    bool transparent_ = false;             // frames drawn with a transparent background
    std::vector<std::string> mediaFiles_;  // the file a media export completed
};
