/*
 * Runs a side-by-side export from the command line. The runs are loaded first, and each --onto
 * camera is paired with the run in the same slot. For each camera its chapters are found and its
 * sync offset is taken from --sync or found automatically. The job's size, layout, codec and
 * quality then come from the command line. A failed step prints its reason and returns the exit
 * code for input, usage or output.
 */
#include "app/SideBySideCommand.h"

#include <cstdio>

#include "app/CompositeCommand.h"
#include "app/Headless.h"
#include "camera/AutoSync.h"
#include "camera/CameraGps.h"
#include "composite/SideBySide.h"

int RunSideBySideExport(const TCommandLine& cl, const TEdition& edition) {
    TModel model(edition);
    if (const int s = LoadCompositeInputs(model, cl); s != ExitDone) return s;
    // Example: three --onto for two loaded runs is a usage error, not a partial export.
    if (cl.Cameras.size() != static_cast<std::size_t>(model.LapDtCount)) {
        std::fprintf(stderr, "%zu --onto for %d runs: give one --onto per run, in slot order\n",
                     cl.Cameras.size(), model.LapDtCount);
        return ExitUsage;
    }
    // The export always runs at factor 1, whatever speed the model held.
    model.PlaySpeed = 1;
    TSideBySideJob job;
    for (std::size_t slot = 0; slot < cl.Cameras.size(); ++slot) {
        const TCommandLine::TOntoCamera& camera = cl.Cameras[slot];
        TSideBySideJob::TCamera pane(camera.File);
        // An empty camera still takes a pane, so the panes stay in slot order.
        if (camera.File.empty()) {
            job.Cameras.push_back(pane);
            continue;
        }
        std::string error;
        if (!FindChapters(camera.File, pane.Chapters, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return ExitInput;
        }
        // The slot is below LapDtCount, as checked above.
        const std::string run = model.LapDtRecs[slot].Name;
        if (camera.Sync) {
            pane.Sync = *camera.Sync;
            std::fprintf(stderr, "%s: %s\n", run.c_str(), SyncLine(pane.Sync, "given").c_str());
        } else {
            const TAutoSync sync = FindSync(model.LapDtRecs[slot], camera.File);
            // A failed automatic sync is a usage error because the user can supply --sync instead.
            if (!sync.Ok) {
                std::fprintf(stderr,
                             "--onto %s needs --sync SECONDS after it (the camera time at which "
                             "run %s's time 0 happens): %s\n",
                             camera.File.c_str(), run.c_str(), sync.Error.c_str());
                return ExitUsage;
            }
            if (!sync.Warning.empty()) std::fprintf(stderr, "warning: %s\n", sync.Warning.c_str());
            pane.Sync = sync.Offset;
            std::fprintf(stderr, "%s: %s\n", run.c_str(), SyncLine(pane.Sync, sync.How).c_str());
        }
        job.Cameras.push_back(pane);
    }
    job.Align = cl.Align;
    job.Width = cl.Width;
    job.Height = cl.Height;
    // Without --pip the job keeps its own default layout.
    if (cl.PipGiven) job.Layout = cl.Pip;
    job.Output = cl.Output;
    // Any codec text other than "hevc" gives H.264.
    job.Codec = cl.Codec == "hevc" ? TVideoCodec::Hevc : TVideoCodec::H264;
    job.Crf = CrfForQuality(job.Codec, cl.Quality);
    const TSideBySideResult r = TSideBySideRun::Run(model, job, TerminalProgress(cl.Progress));
    // Ends the progress line before any message or summary is printed.
    if (cl.Progress) std::fputc('\n', stderr);
    if (r.Failure != TCompositeFailure::None) {
        std::fprintf(stderr, "%s\n", r.Message.c_str());
        // Only an input failure maps to ExitInput; every other failure returns ExitOutput.
        return r.Failure == TCompositeFailure::Input ? ExitInput : ExitOutput;
    }
    PrintWritten(cl.Output, r.Warnings, r.Pictures, r.HasAudio, r.AudioCopied, r.Chapters);
    return ExitDone;
}
