// A backup of the whole save store as one JSON document: what the store holds, and checking a backup.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "store/file_replace.h"

namespace corelyn {

class ini_document;

namespace backup {

// Written into every backup; a document with another version is refused rather than half read.
inline constexpr std::string_view format_name = "corelyn-backup";
inline constexpr int format_version = 1;

// Bounds on what a backup may hold, far beyond any real history (a training day every other day
// for five centuries), so that a damaged or hostile file cannot make the import take the machine.
inline constexpr std::size_t max_document_bytes = 32 * 1024 * 1024;
inline constexpr std::size_t max_days = 100'000;
inline constexpr std::size_t max_text_bytes = 256;
// Day numbers above this are no longer exact in a real number.
inline constexpr double max_day_number = 9007199254740992.0;  // 2^53

// A training day's entries; the file may hold either without the other.
struct day_entry {
    double day = 0;  // the day key as a number: whole, 0 or more
    std::optional<std::string> date;
    std::optional<double> dailytotal;
    bool operator==(day_entry const&) const = default;
};

// Every value of the store, each only where the file holds a readable one. A value left out reads
// as its key's default both before and after a restore, so leaving it out keeps every read the
// same; writing the default instead would fix "Nextworkout", whose default is the current time.
struct contents {
    std::optional<double> progress;
    std::optional<double> total;
    std::optional<double> day;
    std::optional<double> nextworkout;
    std::optional<double> firsttime;
    std::vector<day_entry> days;  // ascending by day, no day twice
    bool operator==(contents const&) const = default;
};

// A stored entry the backup leaves out, and why.
struct omitted {
    std::string section;
    std::string key;
    std::string reason;
};

struct collected {
    contents values;
    std::vector<omitted> left_out;
};

// A training day's entries, the date a view into the text that holds it.
struct day_view {
    double day = 0;
    std::optional<std::string_view> date;
    std::optional<double> dailytotal;
};

// What a store holds, its texts views into the document or the contents it was found in, which
// must outlive it: the single values, and each day's entries by section, ascending by day, no day
// twice, together on at most max_days days.
struct found {
    contents singles;  // its days stay empty
    std::vector<std::pair<double, std::string_view>> dates;
    std::vector<std::pair<double, double>> dailytotals;
    std::vector<omitted> left_out;

    // Calls visit(day_view) for every day with an entry, ascending.
    template <class Visit>
    void each_day(Visit const& visit) const
    {
        auto date = dates.begin();
        auto sum = dailytotals.begin();
        while (date != dates.end() || sum != dailytotals.end()) {
            bool const take_date = date != dates.end() && (sum == dailytotals.end() || date->first <= sum->first);
            bool const take_sum = sum != dailytotals.end() && (date == dates.end() || sum->first <= date->first);
            day_view v;
            v.day = take_date ? date->first : sum->first;
            if (take_date) {
                v.date = (date++)->second;
            }
            if (take_sum) {
                v.dailytotal = (sum++)->second;
            }
            visit(v);
        }
    }
};

// What the store's document holds. Day entries are taken under every key that the app reads for a
// day 0 or later: the key's number written as day_key writes it. Keys the app never reads as such
// ("03", "1.5", "x") and negative ones (no training day is numbered below 0) are left out and named,
// as are values that read as their default anyway (a "Total" that is not a number) and values a
// restore would refuse (a "Progress" that is no progress code), so every export restores.
found find(ini_document const& document);
// The same, with its own copies of the texts.
collected collect(ini_document const& document);
// The contents as find gives them, viewing values.
found view_of(contents const& values);

// The document that collect's values give back: the backup's "format", "version" and values,
// handed to sink piece by piece; returns whether the sink took every piece.
bool write_json(found const& values, piece_sink const& sink);
std::string to_json(contents const& values);

// What is wrong with a backup: where (1-based line, and a field such as "days[3].date") and why.
struct problem {
    std::size_t line = 0;
    std::string field;
    std::string reason;
    bool operator==(problem const&) const = default;
};

// Checks the whole document and returns its values, or the first thing wrong with it.
std::variant<contents, problem> from_json(std::string_view text);

// The save file that holds exactly these values, laid out as the app writes it, handed to sink
// piece by piece; returns whether the sink took every piece.
bool write_ini(contents const& values, piece_sink const& sink);
std::string to_ini(contents const& values);

}  // namespace backup
}  // namespace corelyn
