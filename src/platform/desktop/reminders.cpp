// Reading and writing the reminder file as INI text, and the delivery of due reminders.
#include "platform/desktop/reminders.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string>
#include <utility>

#include "core/number_text.h"
#include "store/ini_text.h"

namespace corelyn {
namespace {

constexpr std::string_view section_prefix = "reminder ";

bool is_control(char c)
{
    auto const byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

// Collects the reminders of a file's text as it is scanned, or only counts them, so that the list
// can be allocated once at its final size.
class reminder_list::reader final : public ini_line_reader {
public:
    reader(std::string const& text, std::vector<reminder>* out) : text_(text), out_(out) {}

    void section(std::string_view name) override
    {
        end_section();
        in_reminder_ = name.starts_with(section_prefix);
    }

    void entry(ini_entry const& line) override
    {
        if (!in_reminder_) {
            return;
        }
        // A repeated key counts with its last value, as everywhere in the app's INI files.
        if (line.key == "Fire") {
            fire_ = parse_real(line.value);
        } else if (line.key == "Title") {
            current_.title = span_of(line.value);
        } else if (line.key == "Body") {
            current_.body = span_of(line.value);
        } else if (line.key == "Data") {
            current_.data = span_of(line.value);
        }
    }

    void end_section()
    {
        if (in_reminder_ && fire_) {
            ++count_;
            if (out_ != nullptr) {
                current_.fire_at = *fire_;
                out_->push_back(current_);
            }
        }
        in_reminder_ = false;
        fire_.reset();
        current_ = {};
    }

    [[nodiscard]] std::size_t count() const { return count_; }

private:
    [[nodiscard]] text_span span_of(std::string_view value) const
    {
        return {static_cast<std::uint32_t>(value.data() - text_.data()), static_cast<std::uint32_t>(value.size())};
    }

    std::string const& text_;
    std::vector<reminder>* out_;
    bool in_reminder_ = false;
    std::optional<double> fire_;
    reminder current_;
    std::size_t count_ = 0;
};

std::optional<reminder_list> reminder_list::load(file_system& files, std::filesystem::path const& directory)
{
    whole_file file = read_whole_file(files, directory / reminder_file_name);
    reminder_list list;
    if (file.what == whole_file::outcome::unreadable) {
        return std::nullopt;
    }
    if (file.what == whole_file::outcome::missing) {
        return list;
    }
    list.text_ = std::move(file.contents);
    // The first pass only counts; the second finds the same reminders, since scanning changes
    // nothing that a second scan would read differently.
    reader counter(list.text_, nullptr);
    scan_ini(list.text_, counter);
    counter.end_section();
    list.pending_.reserve(counter.count());
    reader collector(list.text_, &list.pending_);
    scan_ini(list.text_, collector);
    collector.end_section();
    // Files the app writes are in order already; a sorted list needs no sorting buffer.
    auto const earlier = [](reminder const& a, reminder const& b) { return a.fire_at < b.fire_at; };
    if (!std::is_sorted(list.pending_.begin(), list.pending_.end(), earlier)) {
        std::stable_sort(list.pending_.begin(), list.pending_.end(), earlier);
    }
    return list;
}

bool reminder_list::save(file_system& files, std::filesystem::path const& directory) const
{
    // Allocated once, for what a section line and a fire time usually take, since a long list is
    // most of the memory in use.
    constexpr std::size_t usual_lines = 44;
    constexpr std::size_t text_line = 8;  // a key, '=', the quotes and the line end
    std::size_t estimate = 0;
    for (reminder const& r : pending_) {
        estimate += usual_lines;
        for (text_span const span : {r.title, r.body, r.data}) {
            estimate += span.size > 0 ? text_line + span.size : 0;
        }
    }
    std::string text;
    text.reserve(std::min(estimate, static_cast<std::size_t>(largest_file_read) + 1));
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        reminder const& r = pending_[i];
        append_ini_section(text, std::string(section_prefix) + std::to_string(i + 1));
        append_ini_entry(text, "Fire", format_real(r.fire_at), false);
        // A missing text reads back empty, and leaving it out keeps a rewritten file from growing.
        for (auto const& [key, span] : {std::pair{"Title", r.title}, {"Body", r.body}, {"Data", r.data}}) {
            if (span.size > 0) {
                append_ini_entry(text, key, view(span), true);
            }
        }
        // A file that could not be read back whole would hold its reminders out of reach.
        if (text.size() > static_cast<std::size_t>(largest_file_read)) {
            return false;
        }
    }
    return replace_file(files, directory / reminder_file_name, text);
}

void reminder_list::add(notification const& note)
{
    reminder const added{note.fire_at, add_text(note.title), add_text(note.body), add_text(note.data)};
    auto const at = std::upper_bound(pending_.begin(), pending_.end(), added.fire_at,
                                     [](date_time fire, reminder const& r) { return fire < r.fire_at; });
    pending_.insert(at, added);
}

std::optional<notification> reminder_list::take_due(date_time now)
{
    auto const first_later = std::partition_point(pending_.begin(), pending_.end(),
                                                  [now](reminder const& r) { return r.fire_at <= now; });
    if (first_later == pending_.begin()) {
        return std::nullopt;
    }
    notification newest = at(static_cast<std::size_t>(first_later - pending_.begin()) - 1);
    pending_.erase(pending_.begin(), first_later);
    return newest;
}

std::optional<date_time> reminder_list::next_fire_time() const
{
    if (pending_.empty()) {
        return std::nullopt;
    }
    return pending_.front().fire_at;
}

std::vector<notification> reminder_list::notifications() const
{
    std::vector<notification> all;
    all.reserve(pending_.size());
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        all.push_back(at(i));
    }
    return all;
}

// Line breaks would end the value's line in the file.
reminder_list::text_span reminder_list::add_text(std::string_view text)
{
    assert(text_.size() + text.size() < std::numeric_limits<std::uint32_t>::max() &&
           "a reminder list holds less than 4 GiB of text");
    text_span const added{static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(text.size())};
    text_ += text;
    std::replace_if(text_.begin() + added.offset, text_.end(), is_control, ' ');
    return added;
}

std::string_view reminder_list::view(text_span span) const { return {text_.data() + span.offset, span.size}; }

notification reminder_list::at(std::size_t index) const
{
    reminder const& r = pending_[index];
    return {r.fire_at, std::string(view(r.title)), std::string(view(r.body)), std::string(view(r.data))};
}

struct desktop_reminders::state {
    std::filesystem::path directory;
    std::shared_ptr<file_system> files;
    // The file was found unreadable: what it holds is unknown, so it is not touched again.
    bool blocked = false;

    std::optional<reminder_list> load()
    {
        if (blocked) {
            return std::nullopt;
        }
        std::optional<reminder_list> list = reminder_list::load(*files, directory);
        blocked = !list;
        return list;
    }

    // What was due at now has been shown; whether the file could drop it is not reported, and at
    // worst it shows once more in a later run.
    void forget_due(date_time now)
    {
        std::optional<reminder_list> list = load();
        if (list && list->take_due(now)) {
            (void)list->save(*files, directory);
        }
    }
};

desktop_reminders::desktop_reminders(std::filesystem::path directory, show_function show,
                                     std::shared_ptr<file_system> files)
    : state_(std::make_shared<state>(state{std::move(directory), std::move(files)})),
      show_(std::move(show)),
      next_(std::numeric_limits<date_time>::lowest())
{
}

// Whether the file could take the reminder is not reported, as on a phone.
void desktop_reminders::schedule(notification const& note)
{
    std::optional<reminder_list> list = state_->load();
    if (!list) {
        return;
    }
    list->add(note);
    (void)list->save(*state_->files, state_->directory);
    next_ = next_ ? std::min(*next_, note.fire_at) : note.fire_at;
}

// Moving on to the next fire time before the answer comes keeps a reminder from being shown twice
// in a run, whatever the service answers and however long it takes.
void desktop_reminders::deliver_due(date_time now)
{
    if (!next_ || *next_ > now) {
        return;
    }
    std::optional<reminder_list> list = state_->load();
    if (!list) {
        next_.reset();
        return;
    }
    std::optional<notification> const shown = list->take_due(now);
    next_ = list->next_fire_time();
    if (shown) {
        show_(*shown, [kept = state_, now](bool taken) {
            if (taken) {
                kept->forget_due(now);
            }
        });
    }
}

}  // namespace corelyn
