// The exports and the restore's check, with their messages, for the command line and the browser.
#include "backup/transfer.h"

#include "backup/history_export.h"
#include "core/quoted_text.h"

namespace corelyn::backup {

// Each kind goes to one writer, which streams to sink, and that writer's result is returned
// unchanged, so false means the export may be incomplete.
bool write_export(export_kind kind, found const& values, piece_sink const& sink)
{
    switch (kind) {
        case export_kind::backup: return write_json(values, sink);
        case export_kind::csv: return history::write_csv(values, sink);
        case export_kind::chart: return history::write_svg(values, sink);
    }
    // Reached only by a value outside the three enumerators; sink has then been given nothing.
    return false;
}

std::string left_out_report(std::vector<omitted> const& left_out)
{
    constexpr std::size_t named = 10;
    std::string report;
    for (std::size_t i = 0; i < left_out.size() && i < named; ++i) {
        omitted const& entry = left_out[i];
        report += "corelyn: left out [" + entry.section + "] " + entry.key + ": " + entry.reason + '\n';
    }
    // Exactly ten entries add no closing line; 11 end with "1 more entry" and 12 with "2 more
    // entries". An empty list gives an empty report.
    if (left_out.size() > named) {
        std::size_t const more = left_out.size() - named;
        report += "corelyn: left out " + std::to_string(more) + " more " + (more == 1 ? "entry" : "entries") + '\n';
    }
    return report;
}

std::variant<contents, refusal> check_restore(std::string_view text, std::string_view file_name)
{
    std::string const name = quoted_excerpt(file_name);
    // Checked before parsing, so oversized text never reaches from_json. Text cut one byte past
    // the limit still exceeds it and is refused here, not reported as broken JSON.
    if (text.size() > max_document_bytes) {
        return refusal{"corelyn: " + name + ": is larger than " + std::to_string(max_document_bytes / (1024 * 1024)) +
                       " MiB, which no backup is; the save file is unchanged\n"};
    }
    std::variant<contents, problem> read = from_json(text);
    if (auto const* wrong = std::get_if<problem>(&read)) {
        std::string message = "corelyn: " + name + ": line " + std::to_string(wrong->line) + ": ";
        // Without a field, the message runs from the line number straight to the reason.
        if (!wrong->field.empty()) {
            message += wrong->field + ": ";
        }
        return refusal{message + wrong->reason + "; the save file is unchanged\n"};
    }
    // The problem case has returned above, so read holds contents here and std::get cannot throw.
    return std::get<contents>(std::move(read));
}

}  // namespace corelyn::backup
