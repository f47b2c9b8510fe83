/*
 * Shows a modal table of a session file's laps and returns the indexes of the rows the user
 * picked. Rows are filled from the given entries in order. Each fastest row is bold, starred and
 * selected. OK is enabled only while something is selected, which the selection-change signal
 * keeps up to date, and a double-click accepts just as OK does. After the dialog closes, the
 * selection is read back as row numbers and sorted.
 */
#include "app/LapListDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int DialogWidth = 420;
constexpr int DialogHeight = 420;
// Added after a space to the fastest lap's name, giving, for example, "L7 ★".
const QString FastestMark = QStringLiteral("★");
}  // namespace

std::optional<std::vector<int>> ShowLapList(QWidget* parent, const QString& fileName,
                                            const QString& report,
                                            const std::vector<TLapListRow>& rows, TUnits units) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("LapListDialog"));
    dialog.setWindowTitle(fileName);
    dialog.resize(DialogWidth, DialogHeight);
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new QLabel(report, &dialog);
    caption->setWordWrap(true);
    layout->addWidget(caption);

    // All widgets are children of the dialog on the stack, so they go when the function returns.
    // The table has one row per entry of `rows`, which may be none.
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 3, &dialog);
    table->setObjectName(QStringLiteral("LapTable"));
    // The speed heading takes the units' text through %1, so it names the units the MaxSpeed
    // strings are written in.
    table->setHorizontalHeaderLabels({QCoreApplication::translate("TLapListDialog", "周回"),
                                      QCoreApplication::translate("TLapListDialog", "ラップタイム"),
                                      QCoreApplication::translate("TLapListDialog", "最高速度 %1")
                                          .arg(QString::fromLatin1(SpeedUnitText(units)))});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets Shift and Ctrl pick several laps, and each picked lap becomes one
    // returned index.
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TLapListRow& row = rows[static_cast<std::size_t>(r)];
        const QString texts[] = {
            row.Fastest ? row.Lap + QStringLiteral(" ") + FastestMark : row.Lap, row.LapTime,
            row.MaxSpeed};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Times and speeds are right-aligned so their digits line up; the lap name stays
            // left-aligned.
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row.Fastest) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table->setItem(r, c, item);
        }
        // Selects each fastest row while the table is built, so accepting straight away returns
        // it.
        if (row.Fastest) table->selectRow(r);
    }
    // Also covers a single row that is not marked fastest.
    if (rows.size() == 1) table->selectRow(0);  // the only choice is chosen
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double-click accepts with whatever is selected at that moment, which includes the clicked
    // row.
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    auto updateOk = [table, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(table->selectionModel()->hasSelection());
    };
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog,
                     updateOk);
    // Run once by hand, because the selectRow calls above happen before the connection exists.
    // With several rows and none marked fastest, OK therefore starts disabled.
    updateOk();
    layout->addWidget(buttons);

    // Cancel, Escape and the window's close button all end here with nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<int> chosen;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        chosen.push_back(index.row());
    // selectedRows does not give list order, so the result is sorted; for example, rows 4 and 1
    // picked in that order return {1, 4}.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}
