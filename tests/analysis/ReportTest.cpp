/*
 * Tests the sector report in CSV, JSON and text by parsing each output back and comparing it with
 * MakeSectorTable's rows and the runs' speeds. The fixture switches to a decimal-comma locale when
 * one is installed and restores "C" after each test, so numbers must still print with a dot. Run
 * A's name holds a comma, and run C misses the line at 200 m. ReportNumber's formatting, the
 * choice of format from a file name, and mph reports that change only the speed fields are checked
 * as well.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <clocale>
#include <cmath>

#include "analysis/Report.h"
#include "editions/Edition.h"
#include "rundata/RunLoader.h"
#include "support/KnownLaps.h"

namespace {

using knownlaps::MakeLap;
using knownlaps::TLapPlan;

TModel Laps() {
    TModel model(EditionHD2);
    AddRun(model, MakeLap({20, 10, 150, nullptr, "A, quick start"}));
    AddRun(model, MakeLap({10, 20, 150, nullptr, "B"}));
    AddRun(model, MakeLap({15, 15, 400, knownlaps::AroundTheMiddle, "C"}));
    model.SectorLines = knownlaps::Lines();
    return model;
}

// Splits one CSV line, quotes taken off.
QStringList CsvCells(const QString& line) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Inside quotes a doubled quote gives one quote character. A comma splits only outside
        // quotes, and the last cell is added after the loop, so an empty line gives one empty
        // cell.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cell += c;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    return cells << cell;
}

double Number(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);  // QString reads the C locale's dot
    // Text that does not parse, such as "-", becomes NaN, which fails any EXPECT_NEAR.
    return ok ? v : NAN;
}

class ReportTest : public ::testing::Test {
  protected:
    // A locale with a decimal comma where the system has one: the report must not follow it.
    void SetUp() override {
        // Each name is tried in turn, stopping at the first one setlocale accepts. If none is
        // installed, the test runs in the current locale.
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"})
            if (std::setlocale(LC_ALL, name)) break;
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(ReportTest, CsvParsedBack) {
    const TModel model = Laps();
    const TSectorTable table = MakeSectorTable(model);
    const QString csv = QString::fromStdString(SectorReport(model, table, TReportFormat::Csv));
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    // One header row, one row per run, and the best-sectors and theoretical-best rows.
    ASSERT_EQ(lines.size(), 1 + 3 + 2);
    EXPECT_EQ(CsvCells(lines[0]),
              (QStringList{"name", "lap_time_s", "s1_s", "s2_s", "s3_s", "s4_s", "top_speed_kmh",
                           "lowest_speed_kmh", "loss_to_theoretical_best_s"}));
    for (std::size_t r = 0; r < 3; ++r) {
        const QStringList cells = CsvCells(lines[static_cast<int>(r) + 1]);
        ASSERT_EQ(cells.size(), 9);
        EXPECT_EQ(cells[0].toStdString(), model.LapDtRecs[r].Name);
        EXPECT_NEAR(Number(cells[1]), static_cast<double>(table.Rows[r].LapTime), 0.0005);
        for (int k = 0; k < 4; ++k) {
            const long double t = table.Rows[r].Times[static_cast<std::size_t>(k)];
            // A sector missing from the table must print as "-".
            if (std::isnan(t))
                EXPECT_EQ(cells[2 + k], "-");
            else
                EXPECT_NEAR(Number(cells[2 + k]), static_cast<double>(t), 0.0005);
        }
        EXPECT_NEAR(Number(cells[6]), static_cast<double>(model.LapDtRecs[r].MaxSpeed), 0.05);
        if (std::isnan(table.Rows[r].LossToTheoretical))
            EXPECT_EQ(cells[8], "-");
        else
            EXPECT_NEAR(Number(cells[8]), static_cast<double>(table.Rows[r].LossToTheoretical),
                        0.0005);
    }
    EXPECT_EQ(CsvCells(lines[3])[8], "-");  // C, which missed a sector, has no loss
    // Times to the millisecond, with a dot.
    EXPECT_EQ(CsvCells(lines[1])[2], "5.000");
    EXPECT_EQ(CsvCells(lines[3])[3], "-");  // C missed the line at 200 m
    const QStringList best = CsvCells(lines[4]);
    EXPECT_EQ(best[0], "best sectors");
    // These add up to 5 + 7.5 + 5 + 5 = 22.5, the theoretical best on the next row.
    EXPECT_EQ(best.mid(2, 4), (QStringList{"5.000", "7.500", "5.000", "5.000"}));
    const QStringList theoretical = CsvCells(lines[5]);
    EXPECT_EQ(theoretical[0], "theoretical best");
    EXPECT_EQ(theoretical[1], "22.500");
}

TEST_F(ReportTest, JsonParsedBack) {
    const TModel model = Laps();
    const TSectorTable table = MakeSectorTable(model);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromStdString(SectorReport(model, table, TReportFormat::Json)), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray runs = doc["runs"].toArray();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0]["name"].toString(), "A, quick start");
    EXPECT_NEAR(runs[1]["lap_time_s"].toDouble(), 27.5, 0.0005);
    const QJsonArray c = runs[2]["sectors_s"].toArray();
    ASSERT_EQ(c.size(), 4);
    // C's missed sector is null in JSON, where CSV prints "-".
    EXPECT_TRUE(c[1].isNull());
    // C's last sector is 100/15, about 6.667 s.
    EXPECT_NEAR(c[3].toDouble(), 100 / 15.0, 0.0005);
    EXPECT_TRUE(runs[0]["lowest_speed_kmh"].isDouble());
    EXPECT_NEAR(doc["theoretical_best_s"].toDouble(), 22.5, 0.0005);
    EXPECT_EQ(doc["best_sectors_s"].toArray().size(), 4);
}

TEST_F(ReportTest, TextLinesUpItsColumns) {
    const TModel model = Laps();
    const std::string text = SectorReport(model, MakeSectorTable(model), TReportFormat::Text);
    const QStringList lines = QString::fromStdString(text).split('\n', Qt::SkipEmptyParts);
    // The header, three runs and the two summary rows.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[5].startsWith("theoretical best"));
    EXPECT_TRUE(lines[5].contains("22.500"));
    EXPECT_TRUE(lines[1].startsWith("A, quick start"));
    EXPECT_TRUE(lines[1].contains(" 5.000 "));
}

TEST(ReportNumber, DotsDashesAndNoNegativeZero) {
    EXPECT_EQ(ReportNumber(1.23456L, 3), "1.235");
    // -0.0001 rounds to zero at three places and must print without a sign.
    EXPECT_EQ(ReportNumber(-0.0001L, 3), "0.000");
    EXPECT_EQ(ReportNumber(NAN, 3), "-");
    EXPECT_EQ(ReportNumber(INFINITY, 1), "-");
    // A finite value too large to print is shown as "-", like NaN and infinity.
    EXPECT_EQ(ReportNumber(1e300L, 3), "-");
    TReportFormat f;
    // The extension matches regardless of case.
    EXPECT_TRUE(ReportFormatFor("out.JSON", f));
    EXPECT_EQ(f, TReportFormat::Json);
    EXPECT_FALSE(ReportFormatFor("out.xls", f));
}

}  // namespace

// In mph the speeds' fields say so and carry mph; every other field stays as in km/h.
TEST_F(ReportTest, SpeedsInMphNameTheirUnit) {
    TModel model = Laps();
    const TSectorTable table = MakeSectorTable(model);
    const std::string kmh = SectorReport(model, table, TReportFormat::Csv);
    model.Units = TUnits::Mph;
    const QStringList kmhLines = QString::fromStdString(kmh).split('\n', Qt::SkipEmptyParts);
    const QStringList lines = QString::fromStdString(SectorReport(model, table, TReportFormat::Csv))
                                  .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kmhLines.size());
    EXPECT_EQ(CsvCells(lines[0]).mid(6),
              (QStringList{"top_speed_mph", "lowest_speed_mph", "loss_to_theoretical_best_s"}));
    for (int r = 1; r <= 3; ++r) {
        const QStringList cells = CsvCells(lines[r]), before = CsvCells(kmhLines[r]);
        // Name, lap and sector times, and the loss must be identical to those in km/h.
        EXPECT_EQ(cells.mid(0, 6), before.mid(0, 6));
        EXPECT_EQ(cells[8], before[8]);
        const TLapDtRec& run = model.LapDtRecs[static_cast<std::size_t>(r - 1)];
        EXPECT_NEAR(Number(cells[6]), static_cast<double>(run.MaxSpeed / 1.609344L), 0.05);
        EXPECT_NEAR(Number(cells[7]), static_cast<double>(run.MinSpeed / 1.609344L), 0.05);
        // An mph value is always the smaller number, since a mile is longer than a kilometre.
        EXPECT_LT(Number(cells[6]), Number(before[6]));
    }
    // Rows from the fourth on hold no speeds, so they must be unchanged.
    EXPECT_EQ(lines.mid(4), kmhLines.mid(4));  // the best sectors and the theoretical best

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromStdString(SectorReport(model, table, TReportFormat::Json)), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject run = doc["runs"].toArray()[0].toObject();
    // The km/h key is replaced, not kept beside the mph one.
    EXPECT_FALSE(run.contains("top_speed_kmh"));
    EXPECT_NEAR(run["top_speed_mph"].toDouble(),
                static_cast<double>(model.LapDtRecs[0].MaxSpeed / 1.609344L), 0.05);
    EXPECT_TRUE(run["lowest_speed_mph"].isDouble());
    const std::string text = SectorReport(model, table, TReportFormat::Text);
    EXPECT_NE(text.find("top_speed_mph"), std::string::npos);
}
