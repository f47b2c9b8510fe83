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

int RunCompositeExport(const TCommandLine& cl, const TEdition& edition) {
    if (RefuseInputAsOutput(cl.Output, cl)) return ExitUsage;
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
    model.PlaySpeed = 1;
    TCompositeJob job;
    job.CameraFile = cl.Onto;
    if (!FindChapters(cl.Onto, job.Chapters, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return ExitInput;
    }
    if (cl.Sync) {
        job.Sync = *cl.Sync;
        std::fprintf(stderr, "%s\n", SyncLine(job.Sync, "given").c_str());
    } else {
        const TAutoSync sync =
            FindSync(model.LapDtRecs.empty() ? TLapDtRec{} : model.LapDtRecs[0], cl.Onto);
        if (!sync.Ok) {
            std::fprintf(stderr,
                         "--onto needs --sync SECONDS (the camera time at which the runs' time 0 "
                         "happens): %s\n",
                         sync.Error.c_str());
            return ExitUsage;
        }
        if (!sync.Warning.empty()) std::fprintf(stderr, "warning: %s\n", sync.Warning.c_str());
        job.Sync = sync.Offset;
        std::fprintf(stderr, "%s\n", SyncLine(job.Sync, sync.How).c_str());
    }
    job.Layout = cl.Pip;
    job.Span = cl.Span;
    job.Output = cl.Output;
    job.Codec = cl.Codec == "hevc" ? TVideoCodec::Hevc : TVideoCodec::H264;
    job.Crf = CrfForQuality(job.Codec, cl.Quality);
    int shown = -1;
    const auto progress = [&](double share) {
        const int percent = static_cast<int>(share * 100);
        if (!cl.Progress || percent == shown) return;
        shown = percent;
        std::fprintf(stderr, "\r%3d%%", percent);
        std::fflush(stderr);
    };
    const TCompositeResult r = TCompositeRun::Run(model, job, progress);
    if (cl.Progress) std::fputc('\n', stderr);
    if (r.Failure != TCompositeFailure::None) {
        std::fprintf(stderr, "%s\n", r.Message.c_str());
        return r.Failure == TCompositeFailure::Input ? ExitInput : ExitOutput;
    }
    for (const std::string& warning : r.Warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    if (r.EndsBeforeRuns)
        std::fprintf(stderr,
                     "warning: the composite ends with the camera video at %.3f s; the runs go on "
                     "to %.3f s\n",
                     r.CameraEnd, r.RunsEnd);
    std::string chapters;
    if (job.Chapters.size() > 1) {
        chapters = "; chapters";
        for (const std::string& chapter : job.Chapters)
            chapters += " " + std::filesystem::path(chapter).filename().string();
    }
    std::printf("Wrote %s\n%lld pictures, sound %s%s\n", cl.Output.c_str(),
                static_cast<long long>(r.Pictures),
                !r.HasAudio     ? "none"
                : r.AudioCopied ? "copied"
                                : "encoded to AAC",
                chapters.c_str());
    return ExitDone;
}
