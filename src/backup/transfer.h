// Moving the progress between devices, whatever the files are: an export of what the store holds,
// and a backup checked whole before it may replace the save file, with the messages that tell the
// user about each.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "backup/backup.h"
#include "store/file_replace.h"

namespace corelyn::backup {

enum class export_kind { backup, csv, chart };

// The JSON backup, the CSV table or the SVG chart of what the store holds, handed to sink piece by
// piece; returns whether the sink took every piece.
bool write_export(export_kind kind, found const& values, piece_sink const& sink);

// One line for each of the first ten entries an export left out ("corelyn: left out [Date] x:
// ...") and one that counts the rest, so a hand-made file of a million bad keys buries nothing.
std::string left_out_report(std::vector<omitted> const& left_out);

// Why a backup may not replace the save file: the whole message, naming the backup's file.
struct refusal {
    std::string message;
    bool operator==(refusal const&) const = default;
};

// The values that restore the backup, or why it may not: larger than any backup, or a fault at a
// line and field. text may be cut one byte past the largest backup.
std::variant<contents, refusal> check_restore(std::string_view text, std::string_view file_name);

}  // namespace corelyn::backup
