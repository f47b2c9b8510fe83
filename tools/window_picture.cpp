// Writes a picture of kestr2aviHD2's window with runs and a course map loaded and a moment chosen,
// for README (`make pictures`):
//     window_picture [--lang ja|en] OUT.png SECONDS MAP.pth RUN.dtb ...
// The window is drawn on the offscreen platform, so no display is needed.
#include <QApplication>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdio>
#include <optional>
#include <string>

#include "app/Language.h"
#include "app/MainWindow.h"
#include "editions/Edition.h"
#include "rundata/StatesAtTime.h"

int main(int argc, char** argv) {
    // The window's language: Japanese unless asked for another.
    std::optional<TLanguage> language = TLanguage::Japanese;
    if (argc > 2 && std::string(argv[1]) == "--lang") {
        language = LanguageByName(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 5 || !language) {
        std::fprintf(stderr, "usage: %s [--lang ja|en] OUT.png SECONDS MAP.pth RUN.dtb ...\n",
                     argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallTranslations(*language);
    TFormMain form(EditionHD2);
    form.show();
    for (int i = 4; i < argc; ++i) form.LoadRun(QString::fromLocal8Bit(argv[i]));
    form.LoadCourseMapFile(QString::fromLocal8Bit(argv[3]));
    // The moment as a click on the map leaves it.
    const long double seconds = std::stold(argv[2]);
    form.Model().CurTime.Store(seconds);
    BringStatesToTime(form.Model(), seconds);
    form.PaintBoxViewPaint();
    QApplication::processEvents();
    // The view is centred on the first run: so is the scroll box.
    for (QScrollBar* bar :
         {form.ScrollBox1->horizontalScrollBar(), form.ScrollBox1->verticalScrollBar()})
        bar->setValue((bar->minimum() + bar->maximum()) / 2);
    QApplication::processEvents();

    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || !form.grab().save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], file.errorString().toLocal8Bit().constData());
        return 4;
    }
    return 0;
}
