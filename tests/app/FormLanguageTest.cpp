// The window's language: the choice of the user, of --lang and of the locale; every text of the
// English window in English, the Japanese window as it always was, and Qt's own texts alike.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "FormTestSupport.h"
#include "app/AnalysisController.h"
#include "app/AnalysisWindows.h"
#include "app/CommandLine.h"
#include "app/CompressorDialog.h"
#include "app/Language.h"
#include "app/LapListDialog.h"
#include "app/MainWindowComposite.h"
#include "app/MainWindowLanguage.h"
#include "app/MediaOptionsDialog.h"
#include "app/SideBySideDialog.h"
#include "export/ExportRun.h"
#include "support/CameraClips.h"

using namespace formtest;

namespace {

// The user's settings of a test in its own folder; set before anything reads them.
struct TPreferencesHere {
    explicit TPreferencesHere(const std::filesystem::path& dir) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(dir / "prefs"));
    }
};

// The window's language for one test; Japanese (the program's own texts) again after it.
struct TLanguageHere {
    explicit TLanguageHere(TLanguage language) { EXPECT_TRUE(InstallTranslations(language)); }
    ~TLanguageHere() { InstallTranslations(TLanguage::Japanese); }
};

bool HasJapanese(const QString& text) {
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

// Every text a user can see or hover in the window: captions, hints, list items, menus.
QStringList WindowTexts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        texts << w->toolTip();
        if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        if (auto* m = qobject_cast<QMenu*>(w)) texts << m->title();
        if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
        if (auto* t = qobject_cast<QTableWidget*>(w))
            for (int c = 0; c < t->columnCount(); ++c)
                if (const QTableWidgetItem* h = t->horizontalHeaderItem(c)) texts << h->text();
        if (w->isWindow()) texts << w->windowTitle();
    }
    for (QAction* a : window.findChildren<QAction*>()) texts << a->text() << a->toolTip();
    return texts;
}

// The texts of the modal dialog `show` opens, read once it is up, then cancelled.
QStringList ModalTexts(const std::function<void()>& show) {
    QStringList texts;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen = true;
        texts = WindowTexts(*dialog);
        dialog->reject();
    });
    show();
    EXPECT_TRUE(seen);
    return texts;
}

}  // namespace

TEST(FormLanguage, LocaleMenuChoiceAndCommandLineDecide) {
    testsupport::TempDir dir;
    TPreferencesHere prefs(dir.Path());
    struct Case {
        const char* locale;
        TLanguage language;
    };
    for (const Case& c : {Case{"C", TLanguage::Japanese}, Case{"POSIX", TLanguage::Japanese},
                          Case{"ja_JP", TLanguage::Japanese}, Case{"en_US", TLanguage::English},
                          Case{"de_DE", TLanguage::English}, Case{"fr", TLanguage::English}}) {
        EXPECT_EQ(LanguageForLocale(QString::fromLatin1(c.locale)), c.language) << c.locale;
        EXPECT_EQ(WindowLanguage(std::nullopt, QString::fromLatin1(c.locale)), c.language);
    }
    // The menu's choice wins over the locale; --lang wins over both for its run.
    SaveLanguage(TLanguage::Japanese);
    EXPECT_EQ(WindowLanguage(std::nullopt, QStringLiteral("en_US")), TLanguage::Japanese);
    SaveLanguage(TLanguage::English);
    EXPECT_EQ(WindowLanguage(std::nullopt, QStringLiteral("C")), TLanguage::English);
    EXPECT_EQ(WindowLanguage(LanguageByName("ja"), QStringLiteral("en_US")), TLanguage::Japanese);

    std::string error;
    const auto cl = ParseCommandLine({"--lang", "en"}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(LanguageByName(cl->Lang), TLanguage::English);
    EXPECT_FALSE(ParseCommandLine({"--lang", "fr"}, error));
    EXPECT_EQ(error, "--lang must be ja or en");
}

TEST(FormLanguage, TheMenuRemembersTheChoice) {
    Window w(EditionHD2);
    TPreferencesHere prefs(w.dir.Path());
    TLanguageController& l = *w.form.Language;
    EXPECT_TRUE(l.ActionJapanese->isChecked());  // the window is in Japanese
    l.ActionEnglish->trigger();
    EXPECT_EQ(SavedLanguage(), TLanguage::English);
    ASSERT_EQ(w.dialogs->Infos.size(), 1);  // from the next start
    l.ActionJapanese->trigger();
    EXPECT_EQ(SavedLanguage(), TLanguage::Japanese);
    EXPECT_EQ(w.dialogs->Infos.size(), 1);  // the language shown: nothing to say
}

TEST(FormLanguage, TheEnglishWindowHasNoJapaneseText) {
    TLanguageHere english(TLanguage::English);
    Window w(EditionHD2);
    TFormMain& f = w.form;
    // The language menu names itself in both languages, and Japanese in Japanese, by design.
    const QStringList bilingual{QStringLiteral("言語 / Language"), QStringLiteral("日本語")};
    for (const QString& text : WindowTexts(f))
        EXPECT_TRUE(!HasJapanese(text) || bilingual.contains(text)) << text.toStdString();
    EXPECT_EQ(f.MenuFile->title(), "&File");
    EXPECT_EQ(f.MenuView->title(), "&View");
    EXPECT_EQ(f.MenuOutput->title(), "&Output");
    EXPECT_EQ(f.ButtonGo->text(), "Write AVI");

    // The messages the window raises.
    f.Sessions->SetGateClick();  // no run loaded
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 60)));
    QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int n) {
        if (n == 3) f.close();
    });
    w.dialogs->Answers.push_back(Q(w.dir / "clip.avi"));
    f.ButtonGoClick();
    WaitForExport(f);
    ASSERT_EQ(w.dialogs->Infos.size(), 1);
    ASSERT_EQ(w.dialogs->Questions.size(), 1);
    for (const QString& text : w.dialogs->Infos + w.dialogs->Questions + w.dialogs->Errors)
        EXPECT_FALSE(HasJapanese(text)) << text.toStdString();

    // The compressor dialog, and Qt's own buttons.
    int dialogs = 0;
    for (const auto& item : f.AviWriter.CompressorItems()) {
        if (item.Code.empty()) continue;
        try {
            f.AviWriter.SelectCompressor(item.Code);
        } catch (const std::exception&) {
            continue;  // not usable here; its dialog is never shown
        }
        const auto& info = f.AviWriter.Compressor();
        if (!info) continue;
        ++dialogs;
        TCompressorDialog dialog(*info, {}, &f);
        for (const QString& text : WindowTexts(dialog))
            EXPECT_FALSE(HasJapanese(text)) << text.toStdString();
    }
    EXPECT_GT(dialogs, 0);
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancel");
}

TEST(FormLanguage, TheJapaneseWindowIsAsItWas) {
    TLanguageHere japanese(TLanguage::Japanese);
    Window w(EditionHD2);
    TFormMain& f = w.form;
    EXPECT_EQ(f.MenuFile->title(), "ファイル(&F)");
    EXPECT_EQ(f.ButtonGo->text(), "AVI出力");
    EXPECT_EQ(f.SpeedButtonLoad->toolTip(), "走行データ読込");
    EXPECT_EQ(f.ComboBox3->itemText(0), "最高画質");
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_TRUE(box.button(QDialogButtonBox::Cancel)->text().startsWith("キャンセル"))
        << box.button(QDialogButtonBox::Cancel)->text().toStdString();
}

TEST(FormLanguage, ClosingDuringAnExportAsksAndNoGoesOn) {
    Window w(EditionSD);
    TFormMain& f = w.form;
    f.show();
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 10)));
    w.dialogs->ConfirmAnswer = false;
    QObject::connect(&f.ExportRun(), &TExportRun::FrameMade, [&](int n) {
        if (n == 3) f.close();
    });
    w.dialogs->Answers.push_back(Q(w.dir / "clip.avi"));
    f.ButtonGoClick();
    WaitForExport(f);
    ASSERT_EQ(w.dialogs->Questions.size(), 1);
    EXPECT_TRUE(w.dialogs->Questions[0].contains("中止")) << w.dialogs->Questions[0].toStdString();
    EXPECT_TRUE(f.isVisible());  // the export went on to its end and the window stayed
    EXPECT_GT(testsupport::FfprobeFrames(w.dir / "clip.avi"), 100);
}

TEST(FormLanguage, DesktopKeysLoadHelpAndQuit) {
    Window w(EditionHD2);
    TFormMain& f = w.form;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // The compressor list does not hold the first focus (its keys would change the compressor).
    EXPECT_FALSE(f.ComboBox1->hasFocus());
    w.dialogs->Answers.push_back(Q(w.WriteRun("a.dtb", StraightRun(35, 139, 5))));
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(f.Model().LapDtCount, 1);
    // The time shows the runs' end at once (as for runs of the command line), the slider's page
    // is a second.
    f.LoadRun(Q(w.WriteRun("b.dtb", StraightRun(35, 139, 9))));
    EXPECT_TRUE(f.Player->LabelTime->text().endsWith("0:08.000"))
        << f.Player->LabelTime->text().toStdString();
    EXPECT_EQ(f.Player->SliderTime->pageStep(), 1000);
    QTest::keyClick(&f, Qt::Key_F1);
    ASSERT_EQ(w.dialogs->Infos.size(), 1);
    EXPECT_TRUE(w.dialogs->Infos[0].contains("Ctrl+O"));
    QTest::keyClick(&f, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(f.isVisible());
}

// Every dialog and window the English window opens besides the main one: the lap list, the MP4
// options, the camera's sync dialog, the side-by-side dialog, the plots, the sector table and
// the help.
TEST(FormLanguage, EveryDialogOfTheEnglishWindowIsEnglish) {
    TLanguageHere english(TLanguage::English);
    Window w(EditionHD2);
    TFormMain& f = w.form;
    w.LoadByButton(w.WriteRun("a.dtb", StraightRun(35, 139, 6)));
    w.LoadByButton(w.WriteRun("b.dtb", StraightRun(35, 139, 7, 40)));
    ASSERT_EQ(f.Model().LapDtCount, 2);
    cliptest::TClipRecipe recipe;
    recipe.Seconds = 2;
    cliptest::MakeClip(w.dir / "camera.mp4", recipe);

    std::vector<std::pair<std::string, QStringList>> windows;
    const std::vector<TLapListRow> laps{{"L1", "1:02.000", "120.0", true},
                                        {"L2", "1:03.000", "118.0", false}};
    windows.emplace_back("lap list", ModalTexts([&] {
                             ShowLapList(&f, QStringLiteral("x.gpx"), QStringLiteral("2 laps"),
                                         laps);
                         }));
    for (TMediaContainer container : {TMediaContainer::Mp4, TMediaContainer::Webm}) {
        windows.emplace_back("media options", ModalTexts([&] {
                                 TMediaChoice choice;
                                 ShowMediaOptionsDialog(&f, choice, container);
                             }));
    }
    TSyncDialog sync(f.Model(), Q(w.dir / "camera.mp4"), TCompositeChoices{}, std::nullopt);
    QString error;
    ASSERT_TRUE(sync.Open(error)) << error.toStdString();
    windows.emplace_back("sync", WindowTexts(sync));
    TSideBySideDialog side(f.Model(), std::make_shared<TSideBySideDialogs>(), Q(w.dir.Path()));
    side.SetCamera(0, Q(w.dir / "camera.mp4"));
    windows.emplace_back("side by side", WindowTexts(side));
    f.Analysis().ActionPlots->trigger();
    f.Analysis().ActionSectorTable->trigger();
    ASSERT_NE(f.Analysis().PlotWindow(), nullptr);
    ASSERT_NE(f.Analysis().TableWindow(), nullptr);
    windows.emplace_back("plots", WindowTexts(*f.Analysis().PlotWindow()));
    windows.emplace_back("sector table", WindowTexts(*f.Analysis().TableWindow()));
    f.ActionKeys->trigger();
    ASSERT_EQ(w.dialogs->Infos.size(), 1);
    windows.emplace_back("help", w.dialogs->Infos);

    for (const auto& [name, texts] : windows) {
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
            return t.size() > 3;
        })) << name;
        for (const QString& text : texts)
            EXPECT_FALSE(HasJapanese(text)) << name << ": " << text.toStdString();
    }
}
