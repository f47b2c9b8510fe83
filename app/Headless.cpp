/*
 * Runs the command-line jobs that need no window: one rendered frame saved as an image, a whole
 * export to AVI or MP4/MOV/WebM, a list of compressors, and session laps written out as .dtb
 * files. Each job first refuses output names that name an input or each other. It then loads runs,
 * sessions and the course map into a TModel, and reports any failure on the error output with an
 * exit status (ExitUsage, ExitInput or ExitOutput). Output files are written to a temporary file
 * beside their name and put into place with PutInPlace. The export runs TExportRun inside the Qt
 * event loop, which its Finished signal quits.
 */
#include "app/Headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "app/AnalysisCommand.h"
#include "camera/CameraGps.h"
#include "coursemap/CourseMap.h"
#include "export/AviWriter.h"
#include "export/ExportClock.h"
#include "export/ExportRun.h"
#include "export/OutputFiles.h"
#include "render/Overlay.h"
#include "rundata/DtbFormat.h"
#include "rundata/RunLoader.h"
#include "rundata/StatesAtTime.h"
#include "rundata/SystemFiles.h"
#include "sessions/SessionRuns.h"

namespace {

// A session file's chosen laps into the next slots; its report line goes to the error output.
TExitStatus LoadSession(TModel& model, const std::string& path, const TCommandLine& cl,
                        std::string& error) {
    // The gate is passed only when the command line gave one. Added means success. SlotsFull and
    // NoSuchLap are usage errors, because choosing other laps fixes them. Unreadable breaks out to
    // the shared input-error return below.
    const TSessionLoad load = LoadSessionRuns(model, path, cl.Laps, cl.Gate ? &*cl.Gate : nullptr,
                                              &ReadSessionOrCameraFile);
    // The report is printed whatever the status, successes included.
    if (!load.Report.empty()) std::fprintf(stderr, "%s\n", load.Report.c_str());
    switch (load.Status) {
        case TSessionLoadStatus::Added:
            return ExitDone;
        case TSessionLoadStatus::SlotsFull:
            error = load.Message + " (choose laps with --laps)";
            return ExitUsage;
        case TSessionLoadStatus::NoSuchLap:  // the command line named it
            error = load.Message;
            return ExitUsage;
        case TSessionLoadStatus::Unreadable:
            break;
    }
    error = load.Message;
    return ExitInput;
}

// A file that is neither a run nor a session.
std::string RefusedRunMessage(const std::string& path) {
    return path +
           ": not a run file (empty, or its size is not a multiple of 128 bytes), nor a GPX, "
           "NMEA, RaceChrono CSV or VBOX session (the other kinds the program reads)" +
           LooksLikeFile(path);
}

// No course map on the command line counts as success. NotFound gets a message naming the file,
// Failed passes on the loader's message, and any other status counts as loaded.
bool LoadCourseMapOf(TModel& model, const TCommandLine& cl, std::string& error) {
    if (cl.CourseMap.empty()) return true;
    const TCourseMapLoad r = LoadCourseMap(model, cl.CourseMap);
    if (r.Status == TCourseMapStatus::NotFound) {
        error = cl.CourseMap + ": no such file";
        return false;
    }
    if (r.Status == TCourseMapStatus::Failed) {
        error = r.Message;
        return false;
    }
    return true;
}

}  // namespace

std::string NotARunFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing path gives a not-found status and no
    // exception. std::filesystem::status follows links, so a link to a regular file passes. An
    // empty result means the path can be read as a file.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_regular_file(status)) return {};
    // A FIFO, a folder or a device is there but holds no run; only what is missing is "no such".
    return path + (std::filesystem::exists(status) ? ": not a regular file" : ": no such file");
}

TExitStatus LoadInputs(TModel& model, const TCommandLine& cl, std::string& error) {
    // This counts paths and not laps. A session can still add several laps and fill the slots
    // later, which LoadSession reports as SlotsFull.
    if (static_cast<int>(cl.Runs.size()) > model.MaxSlots) {
        error = "at most " + std::to_string(model.MaxSlots) + " runs can be shown at once";
        return ExitUsage;
    }
    for (const std::string& path : cl.Runs) {
        // The if-initializer stores the refusal in `error`. An empty text lets the loop go on.
        if (error = NotARunFile(path); !error.empty()) return ExitInput;
        // Sessions and camera files are recognised by content. Every other file goes to LoadDtb.
        if (IsSessionOrCameraFile(path)) {
            const TExitStatus status = LoadSession(model, path, cl, error);
            if (status != ExitDone) return status;
            continue;
        }
        const TLoadResult r = LoadDtb(model, path);
        if (r.Status == TLoadStatus::Failed) {
            error = r.Message;
            return ExitInput;
        }
        if (r.Status == TLoadStatus::Refused) {
            error = RefusedRunMessage(path);
            return ExitInput;
        }
    }
    if (!LoadCourseMapOf(model, cl, error)) return ExitInput;
    // The view settings are applied only after every input has loaded, so a failed load returns
    // before any of them are touched.
    model.ViewScale = cl.Zoom;
    model.DecelDisplay = cl.Decel;
    model.LapDeltaDisplay = cl.Delta;
    model.Units = cl.Units.value_or(TUnits::Kmh);
    model.PlaySpeed = cl.Speed;
    ApplyAnalysisOptions(model, cl);
    return ExitDone;
}

// Reads runs into `runs` with no slot limit, unlike LoadInputs. The function-try-block catches an
// out-of-memory error and clears `runs`, so the caller never gets a partial list.
TExitStatus LoadAllRuns(TModel& model, const TCommandLine& cl, std::vector<TLapDtRec>& runs,
                        std::vector<TGate>& fileLines, std::string& error) try {
    for (const std::string& path : cl.Runs) {
        if (error = NotARunFile(path); !error.empty()) return ExitInput;
        if (!IsSessionOrCameraFile(path)) {
            TLapDtRec run;
            const TLoadResult r = ReadDtbRun(path, model.Edition, run);
            if (r.Status == TLoadStatus::Failed) {
                error = r.Message;
                return ExitInput;
            }
            if (r.Status == TLoadStatus::Refused) {
                error = RefusedRunMessage(path);
                return ExitInput;
            }
            runs.push_back(std::move(run));
            continue;
        }
        // As LoadSessionRuns does for the slots: the start line of the first run for a session
        // without one, the first file's sector lines.
        TSessionLaps laps;
        // The reference run is the first one read so far, whether it came from a .dtb or from an
        // earlier session. If there is none, nullptr is passed.
        if (!ReadSessionLaps(path, cl.Gate ? &*cl.Gate : nullptr,
                             runs.empty() ? nullptr : &runs.front(), laps, error,
                             &ReadSessionOrCameraFile))
            return ExitInput;
        if (!laps.Report.empty()) std::fprintf(stderr, "%s\n", laps.Report.c_str());
        std::vector<int> chosen;
        if (!ChooseLaps(laps, cl.Laps, chosen, error)) return ExitUsage;
        for (const int index : chosen) {
            TLapDtRec run;
            const TLoadResult made = MakeLapRun(laps, index, model.Edition, run);
            if (made.Status != TLoadStatus::Added) {
                error = path + ": " +
                        (made.Message.empty() ? "the lap could not be made a run" : made.Message);
                return ExitInput;
            }
            runs.push_back(std::move(run));
            // fileLines is filled once, from the first session that yields a run. Later sessions
            // never replace it.
            if (fileLines.empty()) fileLines = laps.Session.FileSplits;
        }
    }
    // The course map is read as every other job reads it, though nothing draws it.
    if (!LoadCourseMapOf(model, cl, error)) return ExitInput;
    return ExitDone;
} catch (const std::bad_alloc&) {
    runs.clear();
    error = "not enough memory to read the runs";
    return ExitInput;
}

namespace {

// Every file the command line's job reads: the runs and sessions (a camera recording's later
// chapters among them), the course map and the camera videos with their chapters.
std::vector<std::string> InputsRead(const TCommandLine& cl) {
    std::vector<std::string> inputs;
    // RecordingFiles expands one path into the list of files it gives, so a camera recording's
    // later chapters are counted as inputs too.
    const auto withChapters = [&inputs](const std::string& path) {
        const std::vector<std::string> files = RecordingFiles(path);
        inputs.insert(inputs.end(), files.begin(), files.end());
    };
    for (const std::string& run : cl.Runs) withChapters(run);
    inputs.push_back(cl.CourseMap);
    if (!cl.Onto.empty()) withChapters(cl.Onto);
    for (const TCommandLine::TOntoCamera& camera : cl.Cameras)
        if (!camera.File.empty()) withChapters(camera.File);
    return inputs;
}

bool RefuseInput(const std::string& output, const std::vector<std::string>& inputs) {
    // InputNamedBy gives the input that the output names, or empty when there is none.
    const std::string input = InputNamedBy(output, inputs);
    if (input.empty()) return false;
    std::fprintf(stderr, "%s is the input %s: choose another name for the output\n", output.c_str(),
                 input.c_str());
    return true;
}

// Whether two output names are one file: the same file through any path or link, or for files not
// there yet, the same place.
bool SameFile(const std::string& a, const std::string& b) {
    // If both names exist, they are the same file when device and inode match, so hard links and
    // symlinks are caught. If only one exists, they differ. If neither exists, their absolute,
    // weakly canonical paths are compared: "out.avi" and "./out.avi" meet there. Any filesystem
    // error counts as different.
    struct stat sa = {};
    struct stat sb = {};
    const bool aThere = ::stat(a.c_str(), &sa) == 0, bThere = ::stat(b.c_str(), &sb) == 0;
    if (aThere && bThere) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (aThere != bThere) return false;
    std::error_code ec, ec2;
    const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
    const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec2), ec2);
    return !ec && !ec2 && pa == pb;
}

}  // namespace

bool RefuseInputAsOutput(const std::string& output, const TCommandLine& cl) {
    return RefuseInput(output, InputsRead(cl));
}

bool RefuseOutputs(const std::string& output, const TCommandLine& cl) {
    // Empty names are left out, so a report or plot that was not asked for is never checked.
    std::vector<std::string> outputs;
    for (const std::string* name : {&output, &cl.Report, &cl.Plot})
        if (!name->empty()) outputs.push_back(*name);
    const std::vector<std::string> inputs = InputsRead(cl);
    // Every output is first checked against the inputs. Then each pair is compared once (i < j),
    // and the first clash found ends the check.
    for (const std::string& out : outputs)
        if (RefuseInput(out, inputs)) return true;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (SameFile(outputs[i], outputs[j])) {
                std::fprintf(stderr, "%s and %s are one file: give each output a name of its own\n",
                             outputs[i].c_str(), outputs[j].c_str());
                return true;
            }
    return false;
}

int RunFrameSnapshot(const TCommandLine& cl, const TEdition& edition) {
    // The order is: name checks, loading, analysis files, time, render, write. The name checks
    // come first, so that nothing is read or written for a refused job.
    if (RefuseOutputs(cl.Output, cl)) return ExitUsage;
    TModel model(edition);
    std::string error;
    if (const TExitStatus s = LoadInputs(model, cl, error); s != ExitDone) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return s;
    }
    if (const int s = WriteAnalysisFiles(model, cl, error); s != ExitDone) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return s;
    }
    // Both steps are needed. Storing CurTime alone would leave the per-run states at the start.
    if (cl.Time) {  // as a click on the view leaves it
        model.CurTime.Store(*cl.Time);
        BringStatesToTime(model, *cl.Time);
    }
    // The frame size comes from the edition, not from the command line.
    const QImage frame =
        cl.Transparent ? RenderTransparentViewFrame(model, edition.FrameWidth, edition.FrameHeight)
                       : RenderViewFrame(model, edition.FrameWidth, edition.FrameHeight);
    if (!WriteImageFile(frame, cl.Output, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitOutput;
    }
    return ExitDone;
}

// Refuses first through ReplaceRefusal. Then writes the bytes to a temporary file beside `path`
// and places it with PutInPlace. On any failure, the temporary file is removed and `error` carries
// the system's text for errno. Empty bytes skip the loop and still produce an empty file.
bool WriteFileInPlace(const std::string& path, const QByteArray& bytes, std::string& error) {
    if (error = ReplaceRefusal(path); !error.empty()) return false;
    const std::string temporary = CreateTemporaryBeside(path);
    if (temporary.empty()) {
        error = path + ": " + SystemErrorText(errno);
        return false;
    }
    TFileHandle file(::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    bool written = file.IsOpen();
    // Short writes carry on from where they stopped. For example, 10000 bytes written 4096 at a
    // time take three passes. An interrupted call (EINTR) is retried without counting it as a
    // failure.
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(file.Get(), bytes.constData() + done,
                                  static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (n == 0) errno = ENOSPC;  // a write that takes nothing: no room left
        done += n > 0 ? n : 0;
    }
    // A full disk may show only when the data reaches it.
    written = written && ::fsync(file.Get()) == 0;
    if (written) {
        // Close returns the error code, and it is moved into errno so the message below reports
        // it.
        if (const int closed = file.Close(); closed != 0) {
            errno = closed;
            written = false;
        }
    }
    if (!written) {
        error = path + ": " + SystemErrorText(errno);
        RemoveTemporary(temporary);
        return false;
    }
    return PutInPlace(temporary, path, error);
}

bool WriteImageFile(const QImage& image, const std::string& path, std::string& error) {
    // Made whole in memory first, so a failed write says what the system said.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image format is the lowercased suffix: "Frame.PNG" gives "png". With an unknown suffix,
    // write fails and the writer's errorString becomes the message.
    const QByteArray format = QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1();
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        error = path + ": " + writer.errorString().toStdString();
        return false;
    }
    buffer.close();
    return WriteFileInPlace(path, bytes, error);
}

namespace {
// The writer's message, with the output's name in front when the message does not name it.
std::string NamingTheOutput(const std::string& output, const std::string& message) {
    // For example, output "a.mp4" and message "disk full" give "a.mp4: disk full". A message
    // already naming "a.mp4" is left unchanged.
    return message.find(output) != std::string::npos ? message : output + ": " + message;
}

// "[######----]  60%   142.0 fps   0:03 left" on one terminal line.
class TTerminalProgress {
  public:
    explicit TTerminalProgress(int totalFrames) : total_(totalFrames) { clock_.start(); }

    // Prints at most once every 100 ms, except for the last frame, which always prints and ends
    // the line. lastShown_ starts at -1000, so the first call always prints. For example, frame
    // 600 of 1000 after 4225 ms gives share 0.6, 142.0 fps, (400 / 142.0 + 0.5) truncated to 3
    // seconds ("0:03"), and 18 of 30 bar cells. A total of 0 shows 100%.
    void Show(int frame) {
        const qint64 ms = clock_.elapsed();
        if (frame != total_ && ms - lastShown_ < 100) return;  // a few updates a second
        lastShown_ = ms;
        const double share = total_ > 0 ? double(frame) / total_ : 1.0;
        const double fps = ms > 0 ? frame * 1000.0 / ms : 0.0;
        const int left = fps > 0 ? int((total_ - frame) / fps + 0.5) : 0;
        constexpr int Width = 30;
        const int filled = std::clamp(int(share * Width), 0, Width);
        // The leading carriage return moves back to the start of the line, so each update
        // overwrites the one before.
        std::fprintf(stderr, "\r[%s%s] %3.0f%%  %6.1f fps  %d:%02d left ",
                     std::string(filled, '#').c_str(), std::string(Width - filled, '-').c_str(),
                     share * 100, fps, left / 60, left % 60);
        if (frame == total_) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

  private:
    int total_;
    QElapsedTimer clock_;
    qint64 lastShown_ = -1000;
};
}  // namespace

int RunHeadlessExport(const TCommandLine& cl, const TEdition& edition) {
    // The extension decides: an MP4, MOV or WebM goes through the media writer, else the AVI.
    const auto container = MediaContainerFor(cl.Output);
    // The output names are checked after the AVI name has been worked out, so the check covers the
    // file that will actually be written.
    const std::string output = container ? cl.Output : TExportRun::AviFileName(cl.Output);
    if (RefuseOutputs(output, cl)) return ExitUsage;
    TModel model(edition);
    std::string error;
    if (const TExitStatus s = LoadInputs(model, cl, error); s != ExitDone) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return s;
    }
    if (const int s = WriteAnalysisFiles(model, cl, error); s != ExitDone) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return s;
    }
    TAviWriter writer;
    SetUpExportWriter(writer, edition);
    try {
        // An unknown compressor name throws, and the error points the user to --list-compressors.
        writer.SelectCompressor(cl.Compressor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s (see --list-compressors)\n", e.what());
        return ExitUsage;
    }
    TExportRun run(model, writer);
    // The AVI always uses Rate66ms. A media file uses --fps, or MediaDefaultRate when --fps is
    // absent. The frame count only sizes the progress bar.
    const TFrameRate rate = container ? cl.Fps.value_or(MediaDefaultRate) : Rate66ms;
    const int totalFrames =
        static_cast<int>(TFrameClock(model.EndTime, model.PlaySpeed, rate).FrameCount());
    TTerminalProgress progress(totalFrames);
    if (cl.Progress)
        QObject::connect(&run, &TExportRun::FrameMade, [&](int frame) { progress.Show(frame); });
    // Both signals are connected before Start, so no signal is missed. Finished ends the
    // QCoreApplication::exec below.
    QObject::connect(&run, &TExportRun::Finished, [] { QCoreApplication::quit(); });
    try {
        if (container) {
            const TMediaCodec codec =
                cl.Codec.empty() ? DefaultCodecFor(*container) : *MediaCodecByName(cl.Codec);
            run.StartMedia(output, {codec, 0, 0, rate, cl.Quality});
        } else {
            run.Start(output, cl.Quality);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", NamingTheOutput(output, e.what()).c_str());
        return ExitOutput;
    }
    QCoreApplication::exec();

    // The files are taken before the error check, so the parts written before a failure can still
    // be listed.
    const auto files = run.Files();
    for (const std::string& f : run.KeptFiles())
        std::fprintf(stderr, "%s is not a part of this video and was left as it was\n", f.c_str());
    if (!run.Error().empty()) {
        std::fprintf(stderr, "\n%s\n", NamingTheOutput(output, run.Error()).c_str());
        for (const std::string& f : files)
            std::fprintf(stderr, "%s holds frames made before the failure.\n", f.c_str());
        return ExitOutput;
    }
    for (const std::string& f : files) std::printf("Wrote %s\n", f.c_str());
    // When there is more than one part file, the frame count is printed along with the per-part
    // limit shown.
    if (files.size() > 1) {
        std::printf(
            "%d frames in %zu part files (each ends after the frame that carries it to "
            "2,000,000,000 bytes)\n",
            run.FramesMade(), files.size());
    } else {
        std::printf("%d frames, one file\n", run.FramesMade());
    }
    return ExitDone;
}

int RunListCompressors(const TEdition& edition) {
    // The writer is set up exactly as for an export, so the list shows the compressors an export
    // chooses from.
    TAviWriter writer;
    SetUpExportWriter(writer, edition);
    std::vector<std::string> items;
    writer.ListCompressors(items);
    for (const std::string& item : items) std::printf("%s\n", item.c_str());
    return ExitDone;
}

namespace {

// Writes the samples as a .dtb beside its final name and renames it into place, so that a failed
// write never leaves a broken run file under that name.
bool WriteDtbAtomically(const std::filesystem::path& path, const std::vector<TLapDtSample>& samples,
                        std::string& error) {
    if (error = ReplaceRefusal(path.string()); !error.empty()) return false;
    const std::string part = CreateTemporaryBeside(path.string());
    // errno is cleared first, so a WriteDtbFile failure that sets no system error gets the generic
    // text instead of a stale errno.
    errno = 0;
    if (part.empty() || !WriteDtbFile(part, samples)) {
        error = path.string() + ": " +
                (errno ? SystemErrorText(errno) : std::string("the file could not be written"));
        RemoveTemporary(part);
        return false;
    }
    return PutInPlace(part, path.string(), error);
}

}  // namespace

// Works in two phases. First it reads every input, chooses the laps and checks every output name.
// Only then does it create the folder and write. A refused name therefore leaves nothing on disk.
int RunWriteDtb(const TCommandLine& cl, const TEdition& edition) try {
    const std::filesystem::path dir = cl.WriteDtbDir;
    std::error_code ec;
    // The runs as the slots would hold them: the first is the start line of sessions without one.
    // Every lap is read and every name checked before the first file is written.
    TModel model(edition);
    std::vector<std::pair<std::filesystem::path, std::vector<TLapDtSample>>> writes;
    std::string error;
    bool sessions = false;  // a session or camera file among the inputs
    for (const std::string& path : cl.Runs) {
        if (const std::string refusal = NotARunFile(path); !refusal.empty()) {
            std::fprintf(stderr, "%s\n", refusal.c_str());
            return ExitInput;
        }
        if (!IsSessionOrCameraFile(
                path)) {  // a .dtb: nothing to write, but it may give the start line
            const TLoadResult r = LoadDtb(model, path);
            if (r.Status == TLoadStatus::Failed) {
                std::fprintf(stderr, "%s\n", r.Message.c_str());
                return ExitInput;
            }
            // A refusal is an error only while a slot is still free. Once every slot is taken, it
            // is passed over.
            if (r.Status == TLoadStatus::Refused && model.LapDtCount < model.MaxSlots) {
                std::fprintf(stderr, "%s: %s%s\n", path.c_str(), NotReadMessage,
                             LooksLikeFile(path).c_str());
                return ExitInput;
            }
            continue;
        }
        TSessionLaps laps;
        if (!ReadSessionLaps(path, cl.Gate ? &*cl.Gate : nullptr,
                             model.LapDtCount > 0 ? &model.LapDtRecs[0] : nullptr, laps, error,
                             &ReadSessionOrCameraFile)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return ExitInput;
        }
        // Unlike the other jobs, this one prints the report even when it is empty.
        std::fprintf(stderr, "%s\n", laps.Report.c_str());
        sessions = true;
        std::vector<int> chosen;
        if (!ChooseLaps(laps, cl.Laps, chosen, error)) {  // a lap the command line named
            std::fprintf(stderr, "%s\n", error.c_str());
            return ExitUsage;
        }
        for (const int index : chosen) {
            const std::filesystem::path out = dir / LapFileName(laps, index);
            std::vector<TLapDtSample> samples = ChosenLapSamples(laps, index);
            // Each planned lap file is checked against the inputs. It is then compared with the
            // files planned so far, which catches two sessions that give the same lap file name.
            if (RefuseInputAsOutput(out.string(), cl)) return ExitUsage;
            for (const auto& earlier : writes)
                if (earlier.first == out) {  // two sessions of one name
                    std::fprintf(stderr,
                                 "%s would hold two laps: give the sessions names of their own\n",
                                 out.string().c_str());
                    return ExitUsage;
                }
            writes.push_back({out, samples});
            // The lap is also added to the model while slots remain. That way a session lap can
            // give the start line to later sessions when no .dtb came before it.
            if (model.LapDtCount < model.MaxSlots) {
                TLapDtRec run;
                if (MakeRunFromSamples(samples, edition, LapRunName(laps, index), run).Status ==
                    TLoadStatus::Added)
                    AddRun(model, std::move(run));
            }
        }
    }
    // This check comes before the folder is created, so a job with nothing to write leaves no
    // empty folder.
    if (!sessions) {  // nothing to make: no folder, no file
        std::fprintf(stderr,
                     "--write-dtb makes runs of session files: the files given are runs already, "
                     "nothing was written\n");
        return ExitUsage;
    }
    std::filesystem::create_directories(dir, ec);
    // The is_directory check catches a file that already has the folder's name, which
    // create_directories may leave without setting ec.
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "%s: %s\n", cl.WriteDtbDir.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return ExitOutput;
    }
    // The files are written in the planned order, and each name is printed on the standard output.
    // The first failure stops the loop, and files already written stay in place.
    for (const auto& [out, samples] : writes) {
        if (!WriteDtbAtomically(out, samples, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return ExitOutput;
        }
        std::printf("%s\n", out.string().c_str());
    }
    return ExitDone;
} catch (const std::bad_alloc&) {
    std::fprintf(stderr, "not enough memory to make the laps\n");
    return ExitInput;
}
