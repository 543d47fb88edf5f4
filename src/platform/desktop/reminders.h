// The desktop's reminders: those scheduled and not yet shown, kept in a small file of their own
// beside the save file, and shown when they fall due.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/platform.h"
#include "store/file_replace.h"

namespace corelyn {

// Apart from "savedata.ini", so erasing the progress leaves the reminders already scheduled.
inline constexpr std::string_view reminder_file_name = "reminders.ini";

// The reminders of one file, earliest first.
class reminder_list {
public:
    // What the file in directory holds. A missing or unreadable file holds none; an entry without
    // a readable fire time is skipped.
    static reminder_list load(file_system& files, std::filesystem::path const& directory);
    // Replaces the file crash-safely with this list; returns whether every step succeeded. The file
    // is left as it was on failure.
    [[nodiscard]] bool save(file_system& files, std::filesystem::path const& directory) const;

    void add(notification note);
    // Removes and returns every reminder whose fire time has come, earliest first.
    std::vector<notification> take_due(date_time now);
    std::optional<date_time> next_fire_time() const;
    std::vector<notification> const& pending() const { return pending_; }

private:
    std::vector<notification> pending_;
};

// Of several reminders due at once only the newest is worth showing: they all ask for the same
// training day, and a pile of them would only be noise.
std::optional<notification> newest(std::vector<notification> const& due);

// Keeps the reminders of a running app: schedules into the file and shows what falls due. The file
// is read again before each change, so another process that delivered or added reminders in the
// meantime is respected.
class desktop_reminders {
public:
    using show_function = std::function<void(notification const&)>;

    desktop_reminders(std::filesystem::path directory, show_function show,
                      std::shared_ptr<file_system> files = std::make_shared<posix_file_system>());

    void schedule(notification const& note);
    // Shows the newest of the reminders due at now and drops them all. While none is due this is
    // one comparison, so it can run every frame.
    void deliver_due(date_time now);

private:
    std::filesystem::path directory_;
    show_function show_;
    std::shared_ptr<file_system> files_;
    std::optional<date_time> next_;  // the earliest fire time as the file was last read or written
};

}  // namespace corelyn
