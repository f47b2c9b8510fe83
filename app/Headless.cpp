#include "app/Headless.h"

#include <QImage>
#include <QSaveFile>
#include <cstdio>
#include <filesystem>

#include "coursemap/CourseMap.h"
#include "render/Overlay.h"
#include "rundata/RunLoader.h"
#include "rundata/StatesAtTime.h"

TExitStatus LoadInputs(TModel& model, const TCommandLine& cl, std::string& error) {
    if (static_cast<int>(cl.Runs.size()) > model.MaxSlots) {
        error = "at most " + std::to_string(model.MaxSlots) + " runs can be shown at once";
        return ExitUsage;
    }
    for (const std::string& path : cl.Runs) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            error = path + ": no such file";
            return ExitInput;
        }
        const TLoadResult r = LoadDtb(model, path);
        if (r.Status == TLoadStatus::Failed) {
            error = r.Message;
            return ExitInput;
        }
        if (r.Status == TLoadStatus::Refused) {
            error = path + ": not a run file (empty, or its size is not a multiple of 128 bytes)";
            return ExitInput;
        }
    }
    if (!cl.CourseMap.empty()) {
        const TCourseMapLoad r = LoadCourseMap(model, cl.CourseMap);
        if (r.Status == TCourseMapStatus::NotFound) {
            error = cl.CourseMap + ": no such file";
            return ExitInput;
        }
        if (r.Status == TCourseMapStatus::Failed) {
            error = r.Message;
            return ExitInput;
        }
    }
    model.ViewScale = cl.Zoom;
    model.DecelDisplay = cl.Decel;
    model.PlaySpeed = cl.Speed;
    return ExitDone;
}

int RunFrameSnapshot(const TCommandLine& cl, const TEdition& edition) {
    TModel model(edition);
    std::string error;
    if (const TExitStatus s = LoadInputs(model, cl, error); s != ExitDone) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return s;
    }
    if (cl.Time) {  // as a click on the view leaves it
        model.CurTime.Store(*cl.Time);
        BringStatesToTime(model, *cl.Time);
    }
    const QImage frame = RenderViewFrame(model, edition.FrameWidth, edition.FrameHeight);
    // Written aside and renamed, so a failed write leaves no broken picture behind.
    QSaveFile file(QString::fromStdString(cl.Output));
    if (!file.open(QIODevice::WriteOnly) || !frame.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "%s: %s\n", cl.Output.c_str(), file.errorString().toStdString().c_str());
        return ExitOutput;
    }
    return ExitDone;
}
