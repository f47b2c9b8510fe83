/*
 * Writes the sector table as CSV, JSON or aligned text. Rows turns a TSectorTable into header and
 * text cells, one row per run, then the best-sectors and theoretical-best rows; Csv and Text both
 * format those cells, while Json builds its own structure straight from the table. Every number
 * goes through ReportNumber, which uses std::to_chars, so the decimal point does not depend on the
 * locale, and a missing value is written as "-" (null in JSON).
 */
#include "analysis/Report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Lowers only the characters of s, so `end` must already be lower case: ".csv" matches "RUN.CSV".
bool EndsWith(const std::string& s, const std::string& end) {
    if (s.size() < end.size()) return false;
    return std::equal(end.rbegin(), end.rend(), s.rbegin(), [](char lower, char c) {
        return std::tolower(static_cast<unsigned char>(c)) == lower;
    });
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& s) {
    // A field with none of these characters is returned unchanged; otherwise each quote is doubled
    // inside surrounding quotes, so a"b becomes "a""b".
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            const char* hex = "0123456789abcdef";
            buf[0] = '\\', buf[1] = 'u', buf[2] = '0', buf[3] = '0', buf[4] = hex[u >> 4],
            buf[5] = hex[u & 15], buf[6] = 0;
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Shares ReportNumber's digits with the other formats; only its missing marker is mapped to JSON
// null.
std::string JsonNumber(long double value, int decimals) {
    const std::string s = ReportNumber(value, decimals);
    return s == "-" ? "null" : s;
}

// A run's top and lowest speed in the model's unit; the lowest is none while no sample set it.
long double TopSpeed(TUnits units, const TLapDtRec& run) { return SpeedIn(units, run.MaxSpeed); }
long double LowestSpeed(TUnits units, const TLapDtRec& run) {
    // Returns NaN for that case, so the report prints it as missing.
    return run.MinSpeed == SpeedMinStart ? NAN : SpeedIn(units, run.MinSpeed);
}

// The table's columns as text, one row per run and the two closing rows.
struct TReportRows {
    std::vector<std::string> Header;
    std::vector<std::vector<std::string>> Rows;
};

// The header is name, lap time, one sN_s column per sector, then the speed and loss columns; a run
// row matches it when row.Times has SectorCount entries, as MakeSectorTable makes it.
TReportRows Rows(TUnits units, const TSectorTable& table) {
    TReportRows r;
    r.Header = {"name", "lap_time_s"};
    for (int k = 1; k <= table.SectorCount; ++k) r.Header.push_back("s" + std::to_string(k) + "_s");
    const std::string unit = SpeedUnitKey(units);
    for (const std::string& h :
         {"top_speed_" + unit, "lowest_speed_" + unit, std::string("loss_to_theoretical_best_s")})
        r.Header.push_back(h);
    for (const TSectorRow& row : table.Rows) {
        const TLapDtRec& run = *row.Run;
        std::vector<std::string> cells{run.Name, ReportNumber(row.LapTime, 3)};
        for (const long double t : row.Times) cells.push_back(ReportNumber(t, 3));
        cells.push_back(ReportNumber(TopSpeed(units, run), 1));
        cells.push_back(ReportNumber(LowestSpeed(units, run), 1));
        cells.push_back(ReportNumber(row.LossToTheoretical, 3));
        r.Rows.push_back(std::move(cells));
    }
    // The best-sectors row has no lap time and fills the three closing columns with "-"; the
    // theoretical row is padded with "-" after its lap time to the header's width.
    std::vector<std::string> best{"best sectors", "-"};
    for (const long double t : table.Best) best.push_back(ReportNumber(t, 3));
    best.insert(best.end(), {"-", "-", "-"});
    r.Rows.push_back(std::move(best));
    std::vector<std::string> theoretical{"theoretical best",
                                         ReportNumber(table.TheoreticalBest, 3)};
    theoretical.resize(r.Header.size(), "-");
    r.Rows.push_back(std::move(theoretical));
    return r;
}

std::string Csv(const TReportRows& r) {
    std::string out;
    auto line = [&out](const std::vector<std::string>& cells) {
        // Commas go only between cells, so no line ends in a comma.
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + CsvField(cells[i]);
        out += "\n";
    };
    line(r.Header);
    for (const auto& row : r.Rows) line(row);
    return out;
}

std::string Text(const TReportRows& r) {
    // Each column's width is its longest cell over the header and all rows.
    std::vector<std::size_t> widths(r.Header.size(), 0);
    auto measure = [&widths](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    };
    measure(r.Header);
    for (const auto& row : r.Rows) measure(row);
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) text += "  ";
            // The pad is never negative because every cell was measured. Example: width 8 and
            // "12.345" give two spaces on the left.
            const std::string pad(widths[i] - cells[i].size(), ' ');
            text += i == 0 ? cells[i] + pad : pad + cells[i];  // names left, numbers right
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + "\n";
    };
    line(r.Header);
    for (const auto& row : r.Rows) line(row);
    return out;
}

std::string Json(TUnits units, const TSectorTable& table) {
    // NaN entries become null, so a missed sector keeps its place in the array.
    auto list = [](const std::vector<long double>& values) {
        std::string out = "[";
        for (std::size_t i = 0; i < values.size(); ++i)
            out += (i ? ", " : "") + JsonNumber(values[i], 3);
        return out + "]";
    };
    const std::string unit = SpeedUnitKey(units);
    std::string out = "{\n  \"runs\": [";
    // From the second run on, each object starts with a comma and is put on its own line; the
    // speed field names carry the unit key, as in the CSV header.
    for (std::size_t i = 0; i < table.Rows.size(); ++i) {
        const TSectorRow& row = table.Rows[i];
        const TLapDtRec& run = *row.Run;
        out += std::string(i ? "," : "") + "\n    {\"name\": " + JsonString(run.Name) +
               ", \"lap_time_s\": " + JsonNumber(row.LapTime, 3) +
               ", \"sectors_s\": " + list(row.Times) + ", \"top_speed_" + unit +
               "\": " + JsonNumber(TopSpeed(units, run), 1) + ", \"lowest_speed_" + unit +
               "\": " + JsonNumber(LowestSpeed(units, run), 1) +
               ", \"loss_to_theoretical_best_s\": " + JsonNumber(row.LossToTheoretical, 3) + "}";
    }
    out += "\n  ],\n  \"best_sectors_s\": " + list(table.Best) +
           ",\n  \"theoretical_best_s\": " + JsonNumber(table.TheoreticalBest, 3) + "\n}\n";
    return out;
}

}  // namespace

// Only the extension decides; `format` is left as it was when false is returned.
bool ReportFormatFor(const std::string& path, TReportFormat& format) {
    if (EndsWith(path, ".csv"))
        format = TReportFormat::Csv;
    else if (EndsWith(path, ".json"))
        format = TReportFormat::Json;
    else if (EndsWith(path, ".txt"))
        format = TReportFormat::Text;
    else
        return false;
    return true;
}

std::string ReportNumber(long double value, int decimals) {
    // Values beyond 1e12 in magnitude count as missing like non-finite ones, which also keeps the
    // digits before the point to at most 13.
    const double v = static_cast<double>(value);
    if (!std::isfinite(v) || std::fabs(v) > 1e12) return "-";
    std::array<char, 64> buf{};
    const auto [end, ec] =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "-";
    std::string s(buf.data(), end);
    // A result made only of '-', '0' and '.' is a negative value that rounded to zero, and its
    // sign is dropped. Example: -0.0004 with 3 decimals gives "-0.000", written "0.000".
    if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-')
        s.erase(0, 1);  // no "-0.000"
    return s;
}

std::string SectorReport(TUnits units, const TSectorTable& table, TReportFormat format) {
    switch (format) {
        case TReportFormat::Csv:
            return Csv(Rows(units, table));
        case TReportFormat::Json:
            return Json(units, table);
        case TReportFormat::Text:
            break;
    }
    // Text is written after the switch rather than inside it, so it is also the result for any
    // other value of the enum.
    return Text(Rows(units, table));
}

std::string SectorReport(const TModel& model, const TSectorTable& table, TReportFormat format) {
    return SectorReport(model.Units, table, format);
}
