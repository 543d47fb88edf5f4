// Reading and writing the reminder file as INI text, and the delivery of due reminders.
#include "platform/desktop/reminders.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/number_text.h"
#include "store/ini_text.h"

namespace corelyn {
namespace {

constexpr std::string_view section_prefix = "reminder ";

std::string field(ini_document const& document, std::string_view section, std::string_view key)
{
    return std::string(document.find(section, key).value_or(std::string_view{}));
}

bool earlier(notification const& a, notification const& b) { return a.fire_at < b.fire_at; }

}  // namespace

reminder_list reminder_list::load(file_system& files, std::filesystem::path const& directory)
{
    reminder_list list;
    auto const text = read_file(files, directory / reminder_file_name);
    if (!text) {
        return list;
    }
    ini_document const document = parse_ini(std::move(*text));
    for (ini_section const& section : document.sections()) {
        auto const fire = document.find(section.name, "Fire");
        auto const at = fire ? parse_real(*fire) : std::nullopt;
        if (!section.name.starts_with(section_prefix) || !at) {
            continue;
        }
        list.add({*at, field(document, section.name, "Title"), field(document, section.name, "Body"),
                  field(document, section.name, "Data")});
    }
    return list;
}

bool reminder_list::save(file_system& files, std::filesystem::path const& directory) const
{
    ini_document document;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        notification const& note = pending_[i];
        std::string const section = std::string(section_prefix) + std::to_string(i + 1);
        document.set(section, "Fire", format_real(note.fire_at), false);
        document.set(section, "Title", note.title, true);
        document.set(section, "Body", note.body, true);
        document.set(section, "Data", note.data, true);
    }
    return replace_file(files, directory / reminder_file_name, format_ini(document));
}

// Kept in fire order, and stable, so reminders due at the same moment keep the order they came in.
void reminder_list::add(notification note)
{
    auto const at = std::upper_bound(pending_.begin(), pending_.end(), note, earlier);
    pending_.insert(at, std::move(note));
}

std::vector<notification> reminder_list::take_due(date_time now)
{
    auto const first_later = std::find_if(pending_.begin(), pending_.end(),
                                          [now](notification const& n) { return n.fire_at > now; });
    std::vector<notification> due(std::make_move_iterator(pending_.begin()),
                                  std::make_move_iterator(first_later));
    pending_.erase(pending_.begin(), first_later);
    return due;
}

std::optional<date_time> reminder_list::next_fire_time() const
{
    if (pending_.empty()) {
        return std::nullopt;
    }
    return pending_.front().fire_at;
}

std::optional<notification> newest(std::vector<notification> const& due)
{
    if (due.empty()) {
        return std::nullopt;
    }
    return *std::max_element(due.begin(), due.end(), earlier);
}

desktop_reminders::desktop_reminders(std::filesystem::path directory, show_function show,
                                     std::shared_ptr<file_system> files)
    : directory_(std::move(directory)), show_(std::move(show)), files_(std::move(files))
{
    next_ = reminder_list::load(*files_, directory_).next_fire_time();
}

// Whether the file could take the reminder is not reported, as on a phone.
void desktop_reminders::schedule(notification const& note)
{
    reminder_list list = reminder_list::load(*files_, directory_);
    list.add(note);
    (void)list.save(*files_, directory_);
    next_ = next_ ? std::min(*next_, note.fire_at) : note.fire_at;
}

// If the file cannot be rewritten, the reminders shown now come back at the next launch; this run
// still moves on to the next fire time, so it never shows the same reminder twice.
void desktop_reminders::deliver_due(date_time now)
{
    if (!next_ || *next_ > now) {
        return;
    }
    reminder_list list = reminder_list::load(*files_, directory_);
    std::vector<notification> const due = list.take_due(now);
    if (!due.empty()) {
        (void)list.save(*files_, directory_);
    }
    next_ = list.next_fire_time();
    if (auto const shown = newest(due)) {
        show_(*shown);
    }
}

}  // namespace corelyn
