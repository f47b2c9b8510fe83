/*
 * Shows an export in the status bar. Started restarts the elapsed clock and shows the bar and the
 * stop button. Every FrameMade from the export run feeds Advanced with CurTime divided by EndTime,
 * and Ended hides both widgets again. Done then asks the user what to do with the finished file
 * and opens it or its folder through OpenUrl.
 */
#include "app/MainWindowProgress.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <cmath>

#include "app/MainWindow.h"

namespace {
// The bar moves in tenths of a percent, while %p% prints whole percents from value over range.
constexpr int BarSteps = 1000;
}  // namespace

TProgressController::TProgressController(TFormMain& form)
    : QObject(&form), OpenUrl(&QDesktopServices::openUrl), form_(form) {
    ProgressExport = new QProgressBar(form_.StatusBar);
    ProgressExport->setObjectName(QStringLiteral("ProgressExport"));
    ProgressExport->setRange(0, BarSteps);
    ProgressExport->setToolTip(tr("出力の進み具合と残り時間"));
    ProgressExport->setMinimumWidth(160);
    ButtonStop = new QToolButton(form_.StatusBar);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setIcon(form_.style()->standardIcon(QStyle::SP_MediaStop));
    ButtonStop->setToolTip(tr("出力を中止（書きかけのファイルは残しません）"));
    ButtonStop->setAutoRaise(true);
    ButtonStop->setFocusPolicy(Qt::NoFocus);
    // Left of the playback's controls; seen only while an export runs.
    form_.StatusBar->insertPermanentWidget(0, ProgressExport);
    form_.StatusBar->insertPermanentWidget(1, ButtonStop);
    ProgressExport->hide();
    ButtonStop->hide();
    connect(ButtonStop, &QToolButton::clicked, &form_, &TFormMain::StopExport);
    connect(&form_.ExportRun(), &TExportRun::FrameMade, this, [this] {
        const TModel& model = form_.Model();
        // Skipped when EndTime is 0, which avoids a division by zero. For example, 30 s of a 120 s
        // run gives 0.25.
        if (model.EndTime > 0) Advanced(static_cast<double>(model.CurTime.Load() / model.EndTime));
    });
}

QString TProgressController::TimeLeftText(qint64 elapsedMs, double share) {
    // Below 1%, above 1, NaN or a negative elapsed time shows the calculating text, since an
    // estimate from so little is unstable.
    if (!(share > 0.01) || !(share <= 1) || elapsedMs < 0) return tr("残り時間を計算中");
    // The remaining share at the rate so far. For example, 20000 ms at 0.25 gives 20 × 0.75 / 0.25
    // = 60 s, shown as "残り 1:00".
    const double left = static_cast<double>(elapsedMs) / 1000 * (1 - share) / share;
    // The cap of 359999 s prints at most "5999:59", since minutes are not split into hours.
    const long long seconds = std::llround(std::min(left, 359999.0));
    return tr("残り %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TProgressController::Started() {
    clock_.start();
    ProgressExport->setValue(0);
    ProgressExport->setFormat(QStringLiteral("%p%  ") + TimeLeftText(0, 0));
    ProgressExport->show();
    ButtonStop->setEnabled(true);
    ButtonStop->show();
}

void TProgressController::Advanced(double share) {
    // A NaN or infinite share leaves the bar as it was; anything else is clamped to 0..1.
    if (!std::isfinite(share)) return;
    share = std::clamp(share, 0.0, 1.0);
    ProgressExport->setValue(static_cast<int>(std::lround(share * BarSteps)));
    ProgressExport->setFormat(QStringLiteral("%p%  ") + TimeLeftText(clock_.elapsed(), share));
}

void TProgressController::Ended() {
    ProgressExport->hide();
    ButtonStop->hide();
}

void TProgressController::Done(const QString& file, const QString& details) {
    const QFileInfo info(file);
    // The dialog shows the absolute path. Close does nothing further.
    switch (form_.Dialogs().ExportDone(&form_, info.absoluteFilePath(), details)) {
        case TExportDoneChoice::OpenFolder:
            OpenUrl(QUrl::fromLocalFile(info.absolutePath()));
            break;
        case TExportDoneChoice::Play:
            OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
            break;
        case TExportDoneChoice::Close:
            break;
    }
}
