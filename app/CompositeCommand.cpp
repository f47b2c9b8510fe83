/*
 * Makes the headless camera composite. RunCompositeExport loads the runs and course through
 * LoadCompositeInputs, reads the camera's chapters, and takes the sync offset from --sync or finds
 * it from the camera's GPS and the first run. It then hands a TCompositeJob to TCompositeRun::Run
 * with a terminal progress callback. Each failing step prints its message to stderr and returns
 * its exit status at once, so no later step runs. PrintWritten reports the result on stdout after
 * printing the warnings on stderr.
 */
#include "app/CompositeCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/AnalysisCommand.h"
#include "app/Headless.h"
#include "camera/AutoSync.h"
#include "camera/CameraGps.h"
#include "composite/CompositeRun.h"
#include "export/MediaWriter.h"

int LoadCompositeInputs(TModel& model, const TCommandLine& cl) {
    // The output is checked before any input is loaded, so a refused output returns ExitUsage
    // without loading anything.
    if (RefuseOutputs(cl.Output, cl)) return ExitUsage;
    std::string error;
    if (const TExitStatus s = LoadInputs(model, cl, error); s != ExitDone) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return s;
    }
    if (const int s = WriteAnalysisFiles(model, cl, error); s != ExitDone) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return s;
    }
    return ExitDone;
}

std::function<void(double)> TerminalProgress(bool shown) {
    // percentShown starts at -1 so the first call prints, even at share 0. After that a line is
    // written only when the whole percentage changes: shares 0.421 and 0.428 both give 42 and
    // print once. The lambda is mutable so percentShown lasts across calls.
    return [shown, percentShown = -1](double share) mutable {
        const int percent = static_cast<int>(share * 100);
        if (!shown || percent == percentShown) return;
        percentShown = percent;
        std::fprintf(stderr, "\r%3d%%", percent);
        std::fflush(stderr);
    };
}

void PrintWritten(const std::string& output, const std::vector<std::string>& warnings,
                  std::int64_t pictures, bool hasAudio, bool audioCopied,
                  const std::vector<std::string>& chapters) {
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    std::string named;
    // Chapter names are listed only when there are two or more; a single chapter adds nothing to
    // the line.
    if (chapters.size() > 1) {
        named = "; chapters";
        for (const std::string& chapter : chapters)
            named += " " + std::filesystem::path(chapter).filename().string();
    }
    std::printf("Wrote %s\n%lld pictures, sound %s%s\n", output.c_str(),
                static_cast<long long>(pictures),
                !hasAudio     ? "none"
                : audioCopied ? "copied"
                              : "encoded to AAC",
                named.c_str());
}

int RunCompositeExport(const TCommandLine& cl, const TEdition& edition) {
    TModel model(edition);
    if (const int s = LoadCompositeInputs(model, cl); s != ExitDone) return s;
    // The model plays at speed 1 for the composite, so --speed is not applied here.
    model.PlaySpeed = 1;
    TCompositeJob job;
    job.CameraFile = cl.Onto;
    std::string error;
    if (!FindChapters(cl.Onto, job.Chapters, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitInput;
    }
    if (cl.Sync) {
        job.Sync = *cl.Sync;
        std::fprintf(stderr, "%s\n", SyncLine(job.Sync, "given").c_str());
    } else {
        // The sync is searched against the first run; with no runs loaded, an empty TLapDtRec is
        // passed instead of indexing an empty vector.
        const TAutoSync sync =
            FindSync(model.LapDtRecs.empty() ? TLapDtRec{} : model.LapDtRecs[0], cl.Onto);
        if (!sync.Ok) {
            std::fprintf(stderr,
                         "--onto needs --sync SECONDS (the camera time at which the runs' time 0 "
                         "happens): %s\n",
                         sync.Error.c_str());
            // A failed automatic sync returns ExitUsage, and its message asks for --sync.
            return ExitUsage;
        }
        if (!sync.Warning.empty()) std::fprintf(stderr, "warning: %s\n", sync.Warning.c_str());
        job.Sync = sync.Offset;
        std::fprintf(stderr, "%s\n", SyncLine(job.Sync, sync.How).c_str());
    }
    job.Layout = cl.Pip;
    job.Span = cl.Span;
    job.Output = cl.Output;
    // Any --codec other than "hevc", including none, gives H.264.
    job.Codec = cl.Codec == "hevc" ? TVideoCodec::Hevc : TVideoCodec::H264;
    job.Crf = CrfForQuality(job.Codec, cl.Quality);
    const TCompositeResult r = TCompositeRun::Run(model, job, TerminalProgress(cl.Progress));
    // The progress line is rewritten with \r and has no newline, so one is written before any
    // further message.
    if (cl.Progress) std::fputc('\n', stderr);
    if (r.Failure != TCompositeFailure::None) {
        std::fprintf(stderr, "%s\n", r.Message.c_str());
        // Only TCompositeFailure::Input maps to ExitInput; every other failure gives ExitOutput.
        return r.Failure == TCompositeFailure::Input ? ExitInput : ExitOutput;
    }
    std::vector<std::string> warnings = r.Warnings;
    if (r.EndsBeforeRuns) {
        // snprintf cuts the message to fit the 160-byte buffer rather than overrunning it.
        char text[160];
        std::snprintf(text, sizeof text,
                      "the composite ends with the camera video at %.3f s; the runs go on to "
                      "%.3f s",
                      r.CameraEnd, r.RunsEnd);
        warnings.push_back(text);
    }
    PrintWritten(cl.Output, warnings, r.Pictures, r.HasAudio, r.AudioCopied, job.Chapters);
    return ExitDone;
}
