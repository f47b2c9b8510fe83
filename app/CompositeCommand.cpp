#include "app/CompositeCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AnalysisCommand.h"
#include "app/Headless.h"
#include "composite/CompositeRun.h"
#include "export/MediaWriter.h"

int RunCompositeExport(const TCommandLine& cl, const TEdition& edition) {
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
    job.Sync = cl.Sync;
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
    std::printf("Wrote %s\n%lld pictures, sound %s\n", cl.Output.c_str(),
                static_cast<long long>(r.Pictures),
                !r.HasAudio     ? "none"
                : r.AudioCopied ? "copied"
                                : "encoded to AAC");
    return ExitDone;
}
