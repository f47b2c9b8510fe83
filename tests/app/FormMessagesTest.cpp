// The libraries' messages in the window's language: the shapes in both languages, the table
// against the texts the libraries can make, and real failures of the window's loads and exports
// shown in Japanese without English left besides names.
#include <expat.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <QStatusBar>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

extern "C" {
#include <libavutil/error.h>
}

#include "FormTestSupport.h"
#include "app/Language.h"
#include "app/MainWindowSessions.h"
#include "app/Messages.h"
#include "export/VideoServices.h"
#include "fuzz/FuzzSupport.h"
#include "rundata/LapData.h"
#include "rundata/RunLoader.h"
#include "rundata/SystemFiles.h"
#include "sessions/SessionReaders.h"
#include "sessions/SessionRuns.h"

using namespace formtest;
namespace fs = std::filesystem;

namespace {

// The window's language for one test; Japanese (the program's own texts) again after it.
struct TLanguageHere {
    explicit TLanguageHere(TLanguage language) { EXPECT_TRUE(InstallTranslations(language)); }
    ~TLanguageHere() { InstallTranslations(TLanguage::Japanese); }
};

// English left in a text of the Japanese window: a run of two lowercase words, once the names
// of `files` (paths and file names) and bracketed format words ("[column names]") are taken out.
QString EnglishLeft(QString text, const std::vector<fs::path>& files) {
    for (const fs::path& file : files) {
        text.remove(Q(file));
        text.remove(Q(file.filename()));
    }
    static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]"));
    text.remove(bracketed);
    static const QRegularExpression words(
        QStringLiteral("(?<![A-Za-z])[a-z]+'?[a-z]* +[a-z]+(?![A-Za-z])"));
    const QRegularExpressionMatch m = words.match(text);
    return m.hasMatch() ? m.captured() : QString();
}

// Every text the window showed for a file: error boxes, lap list summaries, the status bar.
QStringList Shown(Window& w) {
    QStringList texts = w.dialogs->Errors + w.dialogs->LapReports + w.dialogs->Infos;
    texts << w.form.StatusBar->currentMessage();
    w.dialogs->Errors.clear();
    w.dialogs->LapReports.clear();
    w.dialogs->Infos.clear();
    w.form.StatusBar->clearMessage();
    return texts;
}

void ExpectJapanese(Window& w, const std::vector<fs::path>& files) {
    for (const QString& text : Shown(w))
        EXPECT_EQ(EnglishLeft(text, files).toStdString(), "") << text.toStdString();
}

// The string literals of the libraries' sources, adjacent ones joined, split where printf puts
// a value.
QStringList LibraryLiterals() {
    QStringList pieces;
    static const QRegularExpression conversion(
        QStringLiteral("%[-+ 0#]*[0-9]*(?:\\.[0-9]+)?(?:hh|h|ll|l|z|L)?[diouxXfFeEgGsc]"));
    for (const char* folder :
         {"sessions", "camera", "export", "composite", "rundata", "coursemap", "analysis"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(K2A_SOURCE_DIR) / folder)) {
            const std::string text = testsupport::ReadFile(entry.path());
            std::string literal;
            bool open = false;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const char c = text[i];
                if (open) {
                    if (c == '\\' && i + 1 < text.size()) {
                        const char e = text[++i];
                        literal += e == 'n' ? '\n' : e;
                    } else if (c == '"') {
                        open = false;
                        std::size_t next = i + 1;
                        while (next < text.size() &&
                               std::isspace(static_cast<unsigned char>(text[next])))
                            ++next;
                        if (next < text.size() && text[next] == '"') {  // "a" "b" is one literal
                            i = next;
                            open = true;
                        } else {
                            for (const QString& p :
                                 QString::fromStdString(literal).split(conversion))
                                if (!p.isEmpty()) pieces << p;
                            literal.clear();
                        }
                    } else {
                        literal += c;
                    }
                } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                    i = text.find('\n', i);
                    if (i == std::string::npos) break;
                } else if (c == '\'' && i > 0 && i + 2 < text.size() &&
                           !std::isalnum(static_cast<unsigned char>(text[i - 1]))) {
                    i = text.find('\'', i + (text[i + 1] == '\\' ? 3 : 2));  // a character
                    if (i == std::string::npos) break;
                } else if (c == '"') {
                    open = true;
                }
            }
        }
    }
    return pieces;
}

// The texts that come from outside the program: the system's, FFmpeg's and the XML parser's.
QStringList OutsideTexts() {
    QStringList texts;
    for (int e = 1; e < 134; ++e) texts << QString::fromStdString(SystemErrorText(e));
    texts << QString::fromStdString(SystemErrorText(9999));  // "Unknown error 9999"
    for (const int e : {AVERROR_INVALIDDATA, AVERROR_EOF, AVERROR_ENCODER_NOT_FOUND,
                        AVERROR_DECODER_NOT_FOUND, AVERROR_PROTOCOL_NOT_FOUND,
                        AVERROR_STREAM_NOT_FOUND, AVERROR_OPTION_NOT_FOUND, AVERROR_UNKNOWN})
        texts << QString::fromStdString(FfmpegErrorText(e));
    for (int e = 1; e < 64; ++e)
        if (const XML_LChar* t = XML_ErrorString(static_cast<XML_Error>(e)))
            texts << QString::fromUtf8(t);
    return texts;
}

// Whether `text` can be spelled from the pieces as a message is built: within one piece, or the
// end of one, whole pieces, and the beginning of another.
bool Spelled(const QString& text, const QStringList& pieces) {
    if (text.isEmpty()) return true;
    for (const QString& p : pieces)
        if (p.contains(text)) return true;
    const qsizetype n = text.size();
    std::vector<bool> boundary(static_cast<std::size_t>(n + 1), false);
    boundary[0] = true;
    for (qsizetype at = 1; at <= n; ++at)
        for (const QString& p : pieces)
            if (p.endsWith(QStringView(text).left(at))) {
                boundary[static_cast<std::size_t>(at)] = true;
                break;
            }
    for (qsizetype at = 0; at <= n; ++at) {
        if (!boundary[static_cast<std::size_t>(at)]) continue;
        const QStringView rest = QStringView(text).mid(at);
        for (const QString& p : pieces) {
            if (p.startsWith(rest)) return true;
            if (rest.startsWith(p)) boundary[static_cast<std::size_t>(at + p.size())] = true;
        }
    }
    return false;
}

}  // namespace

TEST(FormMessages, NestedShapesInBothLanguages) {
    const std::string gpx = "/tmp/走行 %2/a.gpx";
    // Names full of ": " that would take the matching a minute, or past its limit of steps, are
    // shown as they stand, at once; the next line is translated.
    std::string name = "/tmp/";
    for (int i = 0; i < 400; ++i) name += "a: ";
    const std::string hostile = name + ": line 3: " + name + ", " + name + "; " + name;
    const std::string nameFirst = name + "x.gpx: no track points";
    struct Case {
        std::string English;
        std::string Japanese;
    };
    const Case cases[] = {
        {gpx + ": line 3: no track points",
         "/tmp/走行 %2/a.gpx: 3 行目: トラックポイントがありません"},
        {gpx + ": line 12: not well-formed (invalid token)",
         "/tmp/走行 %2/a.gpx: 12 行目: 整形式ではありません（不正なトークン）"},
        {"Cannot open file \"/d/c.pth\": Permission denied",
         "ファイル \"/d/c.pth\" を開けません: アクセスが拒否されました"},
        {"/d/x.csv: " + std::string(NotReadMessage) + "; it looks like an Excel workbook",
         "/d/x.csv: GPX、NMEA、RaceChrono CSV、VBOX、FIT、TrackAddict CSV、RaceRender CSV、GoPro "
         "の動画、.dtb のどのファイルでもありません（このプログラムが読み込める種類）。Excel "
         "のブックのようです"},
        {"Failed to create AVI video file: Cannot create /o/v.avi: No space left on device",
         "AVI ビデオファイルを作成できませんでした: /o/v.avi を作成できません: "
         "ディスクの空き容量がありません"},
        {"Cannot complete /o/v.mp4: Read-only file system",
         "/o/v.mp4 を完成できません: 読み取り専用のファイルシステムです"},
        {"/o/v.mp4: cannot write the video (No space left on device)",
         "/o/v.mp4: 映像を書き込めません（ディスクの空き容量がありません）"},
        {"a.nmea: NMEA, 120 points at 10.0 Hz, 2 laps by the given gate, best L2 1:01.250 (the "
         "file's lap numbers repeat: laps numbered in session order); repaired: 3 void fixes "
         "dropped, 1 duplicate rows dropped, read up to a fault (line 9: mismatched tag)",
         "a.nmea: NMEA、120 点（10.0 Hz）、指定のラインで 2 周、ベスト L2 "
         "1:01.250（ファイルの周回番号が重複するため、記録の順に番号を付けました）。修正: "
         "無効な測位 3 個を除外、重複した行 1 個を除外、異常の手前まで読み込みました（9 行目: "
         "タグが対応していません）"},
        {"b.fit: FIT, 5 points at 1.0 Hz, no lap at the given gate: loaded whole (the track "
         "passes 40 m from the gate, heading 10 against the gate's 190: reversed?); repaired: "
         "read up to a fault (cut short at byte 90 of the 120 its header gives; a message cut "
         "short at byte 80)",
         "b.fit: FIT、5 点（1.0 Hz）、指定のラインでは周回がないため全体を読み込みました（軌跡は"
         "ラインから 40 m の所を進行方向 10 で通ります。ラインの向きは 190: 逆向き？）。修正: "
         "異常の手前まで読み込みました（ヘッダが示す 120 バイトのうち 90 バイト目で切れています。"
         "80 バイト目: メッセージが途中で切れています）"},
        {"GX010005.MP4: GoPro, 91 points at 18.0 Hz, no start/finish line: loaded whole; repaired: "
         "18 points lost in damaged telemetry",
         "GX010005.MP4: GoPro、91 点（18.0 Hz）、"
         "スタート/フィニッシュラインがないため全体を読み込みました。"
         "修正: 破損したテレメトリで失われた点 18 個"},
        {"sync: 1.500 s (clocks + speed match 0.93)", "同期: 1.500 秒（時計 + 速度の照合 0.93）"},
        {"a.gpx: no track points\nb.vbo: no data rows",
         "a.gpx: トラックポイントがありません\nb.vbo: データ行がありません"},
        {"a message of no known shape", "a message of no known shape"},
        {hostile + "\na.gpx: no track points", hostile + "\na.gpx: トラックポイントがありません"},
        {nameFirst, nameFirst},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowMessage(c.English).toStdString(), c.Japanese);
    TLanguageHere english(TLanguage::English);
    for (const Case& c : cases) EXPECT_EQ(WindowMessage(c.English).toStdString(), c.English);
}

// Each shape's English is what the English window shows (its translation), one Japanese text
// stands for one English shape, and every fixed part of a shape is a text the libraries can make.
TEST(FormMessages, EveryShapeIsOneTheLibrariesMake) {
    const QStringList pieces = LibraryLiterals() + OutsideTexts();
    ASSERT_GT(pieces.size(), 500);
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    std::set<std::string> japanese;
    TLanguageHere english(TLanguage::English);
    for (const TMessageShape& shape : MessageShapes()) {
        const QString text = QString::fromUtf8(shape.English);
        EXPECT_EQ(QCoreApplication::translate("TMessages", shape.Japanese), text);
        EXPECT_TRUE(japanese.insert(shape.Japanese).second) << shape.Japanese;
        for (const QString& part : text.split(placeholder))
            EXPECT_TRUE(Spelled(part, pieces)) << shape.English << " | " << part.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("%[1-9]%[1-9]"))))
            << shape.English;
    }
    // A shape that is no message of the libraries fails.
    EXPECT_FALSE(Spelled(QStringLiteral("the file was eaten by the dog"), pieces));
}

// Damaged and random session files of the fuzzers' corpora, and the sample sessions, through the
// window's load: every box and summary in Japanese.
TEST(FormMessages, SessionFilesLoadedInTheJapaneseWindowSayNoEnglish) {
    Window w(EditionHD2);
    std::vector<fs::path> files;
    for (const char* folder : {"fuzz_gpx", "fuzz_nmea", "fuzz_racechrono", "fuzz_vbox", "fuzz_fit",
                               "fuzz_trackaddict", "fuzz_dtb"}) {
        std::vector<fs::path> corpus =
            fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "fuzz/corpus" / folder);
        std::sort(corpus.begin(), corpus.end());
        for (std::size_t i = 0; i < corpus.size(); i += 6) files.push_back(corpus[i]);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(K2A_SOURCE_DIR) / "samples"))
        if (entry.path().filename().string().rfind("session_", 0) == 0) files.push_back(entry);
    int boxes = 0, summaries = 0;
    for (const fs::path& file : files) {
        w.form.Sessions->LoadSessionFile(Q(file));
        boxes += static_cast<int>(w.dialogs->Errors.size());
        summaries += static_cast<int>(w.dialogs->LapReports.size());
        ExpectJapanese(w, {file});
    }
    EXPECT_GT(boxes, 20);  // the corpora's files are refused for many reasons
    EXPECT_GT(summaries, 20);
}

// The file system's refusals on the window's loads: a missing file, a folder, a pipe, a file too
// large.
TEST(FormMessages, RefusedLoadsInTheJapaneseWindowSayNoEnglish) {
    Window w(EditionHD2);
    const fs::path pipe = w.dir / "pipe.pth";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    w.form.LoadCourseMapFile(Q(pipe));
    const fs::path huge = w.dir / "huge.dtb";  // sparse: more samples than a run may have
    std::ofstream(huge).close();
    fs::resize_file(huge, static_cast<std::uintmax_t>(MaxDtbSamples + 1) * DtbRecordSize);
    w.form.LoadRun(Q(huge));
    const fs::path big = w.dir / "big.gpx";
    std::ofstream(big).close();
    fs::resize_file(big, static_cast<std::uintmax_t>(MaxSessionFileBytes) + 1);
    w.form.Sessions->LoadSessionFile(Q(big));
    w.form.Sessions->LoadSessionFile(Q(w.dir / "missing.gpx"));
    w.form.Sessions->LoadSessionFile(Q(w.dir.Path()));
    EXPECT_EQ(w.dialogs->Errors.size(), 5) << w.dialogs->Errors.join('\n').toStdString();
    ExpectJapanese(w, {pipe, huge, big, w.dir / "missing.gpx", w.dir.Path()});
}

// Exports into a full and into a read-only folder (small file systems mounted where the machine
// lets the test): the error box in Japanese.
TEST(FormMessages, FullDiskAndReadOnlyFolderInTheJapaneseWindow) {
    struct Mount {
        unsigned long Flags;
        const char* Options;
        const char* Why;
    };
    for (const Mount m : {Mount{0, "size=8k", "ディスクの空き容量がありません"},
                          Mount{MS_RDONLY, "size=64k", "読み取り専用のファイルシステムです"}}) {
        Window w(EditionSD);
        const fs::path out = w.dir / "out";
        fs::create_directory(out);
        if (::mount("tmpfs", out.c_str(), "tmpfs", m.Flags, m.Options) != 0)
            GTEST_SKIP() << "no file system can be mounted here";
        w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 5)));
        w.dialogs->Answers.push_back(Q(out / "clip.avi"));
        w.form.ButtonGoClick();
        WaitForExport(w.form);
        ::umount(out.c_str());
        ASSERT_EQ(w.dialogs->Errors.size(), 1) << m.Flags;
        const QString box = w.dialogs->Errors[0];
        EXPECT_TRUE(box.contains(QString::fromUtf8(m.Why))) << box.toStdString();
        ExpectJapanese(w, {out / "clip.avi"});
    }
}

// The English window shows the libraries' messages and summaries as the command line prints them.
TEST(FormMessages, TheEnglishWindowShowsTheLibrariesTextsAsTheyAre) {
    TLanguageHere english(TLanguage::English);
    std::vector<fs::path> files;
    for (const char* folder : {"fuzz_gpx", "fuzz_nmea", "fuzz_racechrono", "fuzz_vbox", "fuzz_fit",
                               "fuzz_trackaddict"}) {
        std::vector<fs::path> corpus =
            fuzzsupport::CorpusFiles(fs::path(K2A_SOURCE_DIR) / "fuzz/corpus" / folder);
        std::sort(corpus.begin(), corpus.end());
        for (std::size_t i = 0; i < corpus.size(); i += 6) files.push_back(corpus[i]);
    }
    int messages = 0, summaries = 0;
    for (const fs::path& file : files) {
        TSessionLaps laps;
        std::string error;
        if (ReadSessionLaps(file.string(), nullptr, nullptr, laps, error, &ReadSessionFile)) {
            ++summaries;
            EXPECT_EQ(WindowMessage(laps.Report).toStdString(), laps.Report);
        } else {
            ++messages;
            EXPECT_EQ(WindowMessage(error).toStdString(), error);
        }
    }
    EXPECT_GT(messages, 20);
    EXPECT_GT(summaries, 20);
}
