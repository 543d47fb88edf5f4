// Moving the progress between devices, whatever the files are: an export of the store's
// document, and a backup checked whole before it may replace the save file, with the messages
// that tell the user about each.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "backup/backup.h"

namespace corelyn {

class ini_document;

namespace backup {

enum class export_kind { backup, csv, chart };

struct exported {
    std::string text;
    std::vector<omitted> left_out;
};

// The JSON backup, the CSV table or the SVG chart of what the document holds.
exported export_of(export_kind kind, ini_document const& document);

// One line for each of the first ten entries an export left out ("corelyn: left out [Date] x:
// ...") and one that counts the rest, so a hand-made file of a million bad keys buries nothing.
std::string left_out_report(std::vector<omitted> const& left_out);

// Why a backup may not replace the save file: the whole message, naming the backup's file.
struct refusal {
    std::string message;
    bool operator==(refusal const&) const = default;
};

// The save file's text that restores the backup, or why it may not: larger than any backup, or a
// fault at a line and field. text may be cut one byte past the largest backup.
std::variant<std::string, refusal> restore_of(std::string_view text, std::string_view file_name);

}  // namespace backup
}  // namespace corelyn
