// Lays the training history out as CSV and as an SVG chart, reconstructing each day's level.
#include "backup/history_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "core/date_time.h"
#include "core/number_text.h"
#include "store/keys.h"
#include "training/level_inference.h"

namespace corelyn::history {

namespace {

// Calls visit(row) for every row in order, without its level: the days from 0 below "Day" (up to
// the most days a backup holds) met with the days that have entries, both ascending.
template <class Visit>
void each_row(backup::found const& values, Visit const& visit)
{
    double const count = values.singles.day.value_or(keys::day.fallback);
    std::size_t next = 0;  // the next day of the count not yet visited
    auto const counted = [count](std::size_t day) {
        return static_cast<double>(day) < count && day < backup::max_days;
    };
    auto const visit_counted_below = [&](double day) {
        for (; counted(next) && static_cast<double>(next) < day; ++next) {
            visit(row{static_cast<double>(next), std::nullopt, std::nullopt, 0});
        }
    };
    values.each_day([&](backup::day_view const& day) {
        visit_counted_below(day.day);
        if (counted(next) && static_cast<double>(next) == day.day) {
            ++next;
        }
        visit(row{day.day, day.date ? std::optional<std::string>(*day.date) : std::nullopt, day.dailytotal, 0});
    });
    visit_counted_below(std::numeric_limits<double>::infinity());
}

}  // namespace

namespace {

std::vector<row> rows_with_levels(backup::found const& values)
{
    std::vector<row> result;
    std::vector<std::optional<double>> sums;
    each_row(values, [&](row const& r) {
        sums.push_back(r.situps);
        result.push_back(r);
    });
    std::vector<int> const levels = infer_levels(sums, values.singles.progress);
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i].level = levels[i];
    }
    return result;
}

}  // namespace

std::vector<row> rows(backup::contents const& values) { return rows_with_levels(backup::view_of(values)); }

namespace {

// The ISO 8601 form of a date text the app writes ("5/3/2026" is "2026-03-05"), or nothing.
std::optional<std::string> iso_date(std::string_view text)
{
    std::array<int, 3> parts{};
    char const* at = text.data();
    char const* const end = text.data() + text.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto const [next, error] = std::from_chars(at, end, parts[i]);
        if (error != std::errc{}) {
            return std::nullopt;
        }
        at = next;
        if (i + 1 < parts.size()) {
            if (at == end || *at != '/') {
                return std::nullopt;
            }
            ++at;
        }
    }
    civil_date const date{parts[2], parts[1], parts[0]};
    if (at != end || date.year < 1 || date.year > 9999 || !is_real_date(date) || date_text(date) != text) {
        return std::nullopt;
    }
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d", date.year, date.month, date.day);
    return std::string(buffer.data());
}

// A text field of the CSV: quoted where it holds a separator, a quote or a line end, and with an
// apostrophe in front where a spreadsheet would take it for a formula, since a hand-edited date
// must not run as one.
std::string csv_text(std::string_view text)
{
    std::string field(text);
    if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) {
        field.insert(field.begin(), '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string result = "\"";
    for (char const c : field) {
        result += c;
        if (c == '"') {
            result += '"';
        }
    }
    return result + '"';
}

std::string shown_date(std::optional<std::string> const& date)
{
    if (!date || *date == keys::date.fallback) {
        return {};
    }
    return iso_date(*date).value_or(*date);
}

}  // namespace

namespace {

constexpr std::string_view csv_heading = "day,date,sit-ups\r\n";

void append_csv_row(std::string& text, row const& r)
{
    text += format_real(r.day + 1);
    text += ',';
    text += csv_text(shown_date(r.date));
    text += ',';
    if (r.situps) {
        text += format_real(*r.situps);
    }
    text += "\r\n";
}

}  // namespace

std::string to_csv(std::vector<row> const& rows)
{
    std::string text(csv_heading);
    for (row const& r : rows) {
        append_csv_row(text, r);
    }
    return text;
}

bool write_csv(backup::found const& values, piece_sink const& sink)
{
    constexpr std::size_t piece_size = 1 << 16;
    std::string text(csv_heading);
    bool taken = true;
    each_row(values, [&](row const& r) {
        append_csv_row(text, r);
        if (text.size() >= piece_size) {
            taken = taken && sink(text);
            text.clear();
        }
    });
    return taken && sink(text);
}

namespace {

// One colour per level, light to deep, so the climb through the programme reads at a glance.
constexpr std::array<std::string_view, 8> level_colours{
    "#9ad9cc", "#6cc5b5", "#3fae9c", "#238f83", "#4a8fc4", "#3b6db0", "#6656c0", "#8e47a8",
};

// The code point that starts text and how many bytes it takes, by the rules of UTF-8 (no overlong
// forms, no surrogates, nothing past U+10FFFF); a length of 0 where text starts with no character.
std::pair<char32_t, std::size_t> first_character(std::string_view text)
{
    auto const lead = static_cast<unsigned char>(text.front());
    std::size_t length = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07u, smallest = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() < length) {
        return {0, 0};
    }
    for (std::size_t k = 1; k < length; ++k) {
        auto const next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0u) != 0x80u) {
            return {0, 0};
        }
        point = (point << 6u) | (next & 0x3Fu);
    }
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return {0, 0};
    }
    return {point, length};
}

// Text as XML 1.0 character data: the markup characters as entities, control characters as blanks,
// and what XML cannot hold or forbids for interchange (bytes that are no UTF-8, U+FFFE, U+FFFF and
// the other noncharacters) as U+FFFD, so that every reader of SVG takes the chart.
std::string xml_text(std::string_view text)
{
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string result;
    while (!text.empty()) {
        auto const [point, length] = first_character(text);
        if (length == 0) {
            result += replacement;
            text.remove_prefix(1);
            continue;
        }
        bool const control = point < 0x20 || (point >= 0x7F && point <= 0x9F);
        bool const noncharacter = (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFEu) == 0xFFFEu;
        switch (point) {
            case '&': result += "&amp;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            case '"': result += "&quot;"; break;
            default:
                if (control) {
                    result += ' ';
                } else if (noncharacter) {
                    result += replacement;
                } else {
                    result += text.substr(0, length);
                }
        }
        text.remove_prefix(length);
    }
    return result;
}

// A count as the chart shows it. A sum of many huge hand-edited days can pass the largest number,
// which has no decimal text; it shows as infinity.
std::string count_text(double count) { return std::isfinite(count) ? format_real(count) : "\u221E"; }

// A coordinate with one decimal, as printf's "%.1f" writes it. The chart writes several a bar, so
// the tenths are counted whole where that cannot round otherwise than printf; a value next to a
// half tenth, or a large one, goes through printf.
void append_px(std::string& out, double value)
{
    double const tenths = value * 10;
    double const fraction = tenths - std::floor(tenths);
    if (std::fabs(tenths) < 1e15 && std::fabs(fraction - 0.5) > 1e-6) {
        auto const whole = static_cast<long long>(std::nearbyint(tenths));
        long long const magnitude = whole < 0 ? -whole : whole;
        if (whole < 0 || (whole == 0 && std::signbit(value))) {
            out += '-';
        }
        out += std::to_string(magnitude / 10);
        out += '.';
        out += static_cast<char>('0' + magnitude % 10);
        return;
    }
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.1f", value);
    out += buffer.data();
}

std::string px(double value)
{
    std::string out;
    append_px(out, value);
    return out;
}

// The smallest of 1, 2 and 5 times a power of ten that is at least value.
double nice_step(double value)
{
    double const power = std::pow(10.0, std::floor(std::log10(std::max(value, 1.0))));
    for (double const factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= value) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

constexpr double left = 72;
constexpr double right = 32;
constexpr double top = 104;
constexpr double plot_height = 320;
constexpr double bottom = 56;
constexpr std::string_view font = "font-family=\"DejaVu Sans, Verdana, sans-serif\"";

}  // namespace

namespace {

// The chart, handed to sink a piece at a time.
bool write_svg_rows(std::vector<row> const& rows, piece_sink const& sink)
{
    constexpr std::size_t piece_size = 1 << 16;
    bool taken = true;
    // Bars get narrower as the history grows, down to two pixels a day, so a long history widens
    // the picture instead of vanishing into hairlines.
    double const count = static_cast<double>(rows.size());
    double const step = rows.empty() ? 64 : std::clamp(960.0 / count, 2.0, 64.0);
    double const plot_width = std::max(480.0, step * count);
    // A short history stands in the middle of the picture rather than at its left edge.
    double const first_x = left + (plot_width - step * count) / 2;
    double const width = left + plot_width + right;
    double const height = top + plot_height + bottom;
    double const base = top + plot_height;

    double highest = 0;
    double total = 0;
    for (row const& r : rows) {
        if (r.situps && *r.situps > 0) {
            highest = std::max(highest, *r.situps);
            total += *r.situps;
        }
    }
    // The scale ends at the first tick at or above the highest bar, or at the bar itself where that
    // tick would pass the largest number; it has at most ten ticks, so the count of them is whole.
    double const tallest = std::max(highest, 10.0);
    double const tick = nice_step(tallest / 5);
    double const steps = std::ceil(tallest / tick);
    double scale_top = tick * steps;
    int ticks = static_cast<int>(steps);
    if (!std::isfinite(scale_top)) {
        scale_top = tallest;
        ticks = static_cast<int>(std::floor(tallest / tick));
    }

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width) + "\" height=\"" +
                      px(height) + "\" viewBox=\"0 0 " + px(width) + " " + px(height) + "\" " +
                      std::string(font) + ">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += "<text x=\"" + px(left) + "\" y=\"40\" font-size=\"22\" font-weight=\"bold\" fill=\"#1d3b38\">" +
           "Sit-ups per training day</text>\n";
    std::string summary = rows.empty() ? "No training days yet"
                                       : format_real(static_cast<double>(rows.size())) +
                                             (rows.size() == 1 ? " training day, " : " training days, ") +
                                             count_text(total) + " sit-ups";
    svg += "<text x=\"" + px(left) + "\" y=\"66\" font-size=\"14\" fill=\"#4d5f5d\">" + xml_text(summary) +
           "</text>\n";

    // The scale: a line and a number every tick.
    for (int k = 0; k <= ticks; ++k) {
        double const value = k * tick;
        double const y = base - value / scale_top * plot_height;
        svg += "<line x1=\"" + px(left) + "\" y1=\"" + px(y) + "\" x2=\"" + px(left + plot_width) +
               "\" y2=\"" + px(y) + "\" stroke=\"" + (value == 0 ? "#7a8a88" : "#e2e8e7") +
               "\" stroke-width=\"1\"/>\n";
        svg += "<text x=\"" + px(left - 8) + "\" y=\"" + px(y + 4) +
               "\" font-size=\"12\" text-anchor=\"end\" fill=\"#4d5f5d\">" + format_real(value) + "</text>\n";
    }

    // Day numbers under the bars, spaced so that they never run into each other.
    double const label_every = nice_step(std::ceil(48.0 / step));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        double const shown = rows[i].day + 1;
        if (i != 0 && std::fmod(shown, label_every) != 0) {
            continue;
        }
        double const x = first_x + (static_cast<double>(i) + 0.5) * step;
        svg += "<text x=\"" + px(x) + "\" y=\"" + px(base + 20) +
               "\" font-size=\"12\" text-anchor=\"middle\" fill=\"#4d5f5d\">" + format_real(shown) +
               "</text>\n";
    }
    svg += "<text x=\"" + px(left + plot_width / 2) + "\" y=\"" + px(base + 44) +
           "\" font-size=\"13\" text-anchor=\"middle\" fill=\"#4d5f5d\">training day</text>\n";

    // A dashed line and the level's name where a level begins; a name that would run into the one
    // before it is left out, the line stays.
    double last_label_end = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].level == rows[i - 1].level) {
            continue;
        }
        double const x = first_x + static_cast<double>(i) * step;
        svg += "<line x1=\"" + px(x) + "\" y1=\"" + px(top - 18) + "\" x2=\"" + px(x) + "\" y2=\"" +
               px(base) + "\" stroke=\"#1d3b38\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n";
        if (x >= last_label_end) {
            svg += "<text x=\"" + px(x + 4) + "\" y=\"" + px(top - 8) +
                   "\" font-size=\"12\" fill=\"#1d3b38\">Level " + std::to_string(rows[i].level) +
                   "</text>\n";
            last_label_end = x + 58;
        }
    }

    double const bar_width = std::max(1.0, step * 0.7);
    std::string const width_text = px(bar_width);
    std::string const corner_text = px(std::min(3.0, bar_width / 4));
    std::string tip;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        row const& r = rows[i];
        if (!r.situps || *r.situps <= 0) {
            continue;
        }
        double const bar_height = std::min(*r.situps, scale_top) / scale_top * plot_height;
        double const x = first_x + static_cast<double>(i) * step + (step - bar_width) / 2;
        tip = "Day ";
        tip += format_real(r.day + 1);
        if (std::string const date = shown_date(r.date); !date.empty()) {
            tip += ", ";
            tip += date;
        }
        tip += ": ";
        tip += format_real(*r.situps);
        tip += " sit-ups, level ";
        tip += std::to_string(r.level);
        auto const colour = level_colours[static_cast<std::size_t>(std::clamp(r.level, 1, 8) - 1)];
        svg += "<rect x=\"";
        append_px(svg, x);
        svg += "\" y=\"";
        append_px(svg, base - bar_height);
        svg += "\" width=\"";
        svg += width_text;
        svg += "\" height=\"";
        append_px(svg, bar_height);
        svg += "\" rx=\"";
        svg += corner_text;
        svg += "\" fill=\"";
        svg += colour;
        svg += "\"><title>";
        svg += xml_text(tip);
        svg += "</title></rect>\n";
        if (svg.size() >= piece_size) {
            taken = taken && sink(svg);
            svg.clear();
        }
    }
    svg += "</svg>\n";
    return taken && sink(svg);
}

}  // namespace

std::string to_svg(std::vector<row> const& rows)
{
    std::string svg;
    write_svg_rows(rows, [&svg](std::string_view piece) {
        svg += piece;
        return true;
    });
    return svg;
}


bool write_svg(backup::found const& values, piece_sink const& sink)
{
    return write_svg_rows(rows_with_levels(values), sink);
}

}  // namespace corelyn::history
