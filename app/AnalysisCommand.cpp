/*
 * Handles the command-line analysis outputs: parsing their options, choosing the sector lines, and
 * writing the sector report and the lap-plot image. ParseAnalysisOptions checks the options into a
 * TCommandLine and turns a plain window run into an analysis run; ApplyAnalysisOptions puts the
 * chosen lines, delta reference and minisectors into a model; WriteAnalysisFiles writes the report
 * and the plot for any list of runs. RunAnalysis is the analysis-only path, loading every run into
 * a list and then calling WriteAnalysisFiles.
 */
#include "app/AnalysisCommand.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "analysis/LapPlot.h"
#include "analysis/Minisectors.h"
#include "analysis/Report.h"
#include "analysis/Sectors.h"
#include "app/Headless.h"
#include "app/Language.h"
#include "app/Units.h"
#include "render/LapPlots.h"
#include "rundata/Slots.h"

namespace {

// Accepts only a decimal whole number that fills the entire text and lies in [low, high]; "12a",
// "" and " 3" fail, and `value` is written only on success.
bool ParseWhole(const QString& text, int low, int high, int& value) {
    const std::string s = text.toStdString();
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || v < low || v > high) return false;
    value = v;
    return true;
}

bool ParsePlotSize(const QString& text, int& width, int& height) {
    // Splits on 'x' after lowering, so "1920X1080" is accepted, while "800x600x2" or a missing
    // side fails.
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    return parts.size() == 2 && ParseWhole(parts[0], 200, 8000, width) &&
           ParseWhole(parts[1], 200, 8000, height);
}

}  // namespace

bool ParseAnalysisOptions(const QCommandLineParser& parser, TCommandLine& cl, std::string& error) {
    // Takes the last value when an option is given more than once; it is only called after isSet
    // confirms the option.
    auto last = [&](const char* name) { return parser.values(QString::fromLatin1(name)).last(); };
    if (parser.isSet("sectors") && !ParseWhole(last("sectors"), 2, MaxSectors, cl.Sectors)) {
        error = "--sectors must be a whole number from 2 to " + std::to_string(MaxSectors);
        return false;
    }
    // Each --split adds one gate and keeps its text for the notes about uncrossed lines; the
    // parser's own message is replaced by a fixed one.
    for (const QString& value : parser.values(QStringLiteral("split"))) {
        TGate gate;
        std::string ignored;
        if (!ParseGateArgument(value.toStdString(), gate, ignored)) {
            error =
                "--split must be LAT,LON,BEARING[,WIDTH]: latitude -90 to 90, longitude -180 to "
                "180, bearing 0 to 360 (the direction of travel), width in metres up to 1000";
            return false;
        }
        cl.Splits.push_back(gate);
        cl.SplitTexts.push_back(value.toStdString());
    }
    // The count is checked only after every --split has been parsed.
    if (static_cast<int>(cl.Splits.size()) > MaxSectorLines) {
        error = "at most " + std::to_string(MaxSectorLines) + " --split lines";
        return false;
    }
    // --sectors and --split exclude each other; cl.Sectors above 0 is taken to mean --sectors was
    // given.
    if (cl.Sectors > 0 && !cl.Splits.empty()) {
        error = "choose --sectors or --split";
        return false;
    }
    if (parser.isSet("minisectors") && !ParseWhole(last("minisectors"), 2, 200, cl.Minisectors)) {
        error = "--minisectors must be a whole number from 2 to 200";
        return false;
    }
    if (parser.isSet("delta-ref")) {
        const QString v = last("delta-ref");
        if (v != "slot0" && v != "best") {
            error = "--delta-ref must be slot0 or best";
            return false;
        }
        cl.DeltaRef = v == "best" ? TDeltaReference::Best : TDeltaReference::Slot0;
    }
    if (parser.isSet("report")) {
        cl.Report = last("report").toStdString();
        TReportFormat format;
        // Only the extension is checked here; WriteAnalysisFiles works the format out again from
        // the same name.
        if (!ReportFormatFor(cl.Report, format)) {
            error = "--report writes a .csv, .json or .txt file";
            return false;
        }
    }
    if (parser.isSet("plot")) {
        cl.Plot = last("plot").toStdString();
        if (!QString::fromStdString(cl.Plot).endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            error = "--plot writes a .png file";
            return false;
        }
    }
    // --plot-size is rejected without --plot, so this check relies on --plot being read just
    // before.
    if (parser.isSet("plot-size")) {
        if (cl.Plot.empty()) {
            error = "--plot-size goes with --plot";
            return false;
        }
        if (!ParsePlotSize(last("plot-size"), cl.PlotWidth, cl.PlotHeight)) {
            error = "--plot-size must be WxH, each from 200 to 8000 pixels";
            return false;
        }
    }
    // Without a report or a plot the mode is left alone; a window run becomes an analysis run,
    // export and frame runs keep their mode, and every other mode is refused.
    if (cl.Report.empty() && cl.Plot.empty()) return true;
    if (cl.Mode == TCommandLine::TMode::Window) {
        cl.Mode = TCommandLine::TMode::Analysis;
    } else if (cl.Mode != TCommandLine::TMode::Export && cl.Mode != TCommandLine::TMode::Frame) {
        error = "--report and --plot go alone or with --export or --frame";
        return false;
    }
    return true;
}

std::vector<TGate> AnalysisSectorLines(const TCommandLine& cl, const TLapDtRec* first,
                                       const std::vector<TGate>& given) {
    // Explicit splits win over --sectors, which cuts the first run into equal-distance sectors;
    // otherwise, or with no first run, the given lines are kept.
    if (!cl.Splits.empty()) return cl.Splits;
    if (cl.Sectors > 0 && first != nullptr) return EqualDistanceLines(*first, cl.Sectors);
    return given;
}

void ApplyAnalysisOptions(TModel& model, const TCommandLine& cl) {
    model.SectorLines = AnalysisSectorLines(cl, RunOfSlot(model, 0), model.SectorLines);
    model.DeltaReference = cl.DeltaRef;
    // The model's minisectors are replaced only when --minisectors was given.
    if (cl.Minisectors > 0) model.Minisectors = MakeMinisectors(model, cl.Minisectors);
}

std::vector<std::string> UncrossedSplits(const TAnalysedRuns& runs, const TCommandLine& cl) {
    std::vector<std::string> notes;
    for (std::size_t k = 0; k < cl.Splits.size(); ++k) {
        bool crossed = false;
        for (const TLapDtRec* run : runs)
            if (run != nullptr && !crossed)
                crossed = std::isfinite(SectorLineCrossings(*run, {cl.Splits[k]}).front());
        // The bound on SplitTexts keeps the note from reading past the stored texts.
        if (!crossed && k < cl.SplitTexts.size())
            notes.push_back("--split " + cl.SplitTexts[k] +
                            ": no run crosses this line, so the sectors beside it have no time");
    }
    return notes;
}

TLanguage PlotLanguage(const TCommandLine& cl, const QString& localeName) {
    // An explicit language name wins; otherwise the locale's name chooses.
    if (const auto named = LanguageByName(cl.Lang)) return *named;
    return LanguageForLocale(localeName);
}

int WriteAnalysisFiles(const TAnalysedRuns& runs, const std::vector<TGate>& sectorLines,
                       TUnits units, const TCommandLine& cl, std::string& error) {
    for (const std::string& note : UncrossedSplits(runs, cl))
        std::fprintf(stderr, "%s\n", note.c_str());
    if (!cl.Report.empty()) {
        TReportFormat format = TReportFormat::Csv;
        // The result is not checked because the extension was accepted while parsing; Csv stays as
        // the default.
        ReportFormatFor(cl.Report, format);
        const std::string text = SectorReport(units, MakeSectorTable(runs, sectorLines), format);
        // A failed report write returns at once, so the plot is then not written either.
        if (!WriteFileInPlace(cl.Report, QByteArray::fromStdString(text), error)) return ExitOutput;
    }
    if (!cl.Plot.empty()) {
        // The plots' titles in the language asked for: the program's own texts are Japanese.
        InstallTranslations(PlotLanguage(cl, QLocale::system().name()));
        const QImage picture = RenderLapPlots(
            MakeLapPlotData(runs, sectorLines, cl.DeltaRef, units), cl.PlotWidth, cl.PlotHeight, {},
            std::numeric_limits<double>::quiet_NaN(), LapPlotTexts(units));
        if (!WriteImageFile(picture, cl.Plot, error)) return ExitOutput;
    }
    return ExitDone;
}

int WriteAnalysisFiles(const TModel& model, const TCommandLine& cl, std::string& error) {
    return WriteAnalysisFiles(AnalysedRuns(model), model.SectorLines, model.Units, cl, error);
}

int RunAnalysis(const TCommandLine& cl, const TEdition& edition) {
    if (RefuseOutputs({}, cl)) return ExitUsage;
    // The report and the plots alone take any number of runs: they are loaded into a list, not
    // into the slots (whose number bounds only what a frame or a video shows).
    TModel model(edition);
    std::vector<TLapDtRec> runs;
    std::vector<TGate> fileLines;
    std::string error;
    int status = LoadAllRuns(model, cl, runs, fileLines, error);
    if (status == ExitDone) {
        TAnalysedRuns analysed;
        for (const TLapDtRec& run : runs) analysed.push_back(&run);
        const std::vector<TGate> lines =
            AnalysisSectorLines(cl, runs.empty() ? nullptr : &runs.front(), fileLines);
        // Speeds are in km/h when no units were given.
        status = WriteAnalysisFiles(analysed, lines, cl.Units.value_or(TUnits::Kmh), cl, error);
    }
    // Any failure, from loading or from writing, prints its message once here.
    if (status != ExitDone) std::fprintf(stderr, "%s\n", error.c_str());
    return status;
}
