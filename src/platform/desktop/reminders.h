// The desktop's reminders: those scheduled and not yet shown, kept in a small file of their own
// beside the save file, and shown when they fall due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/platform.h"
#include "store/file_replace.h"

namespace corelyn {

// Apart from "savedata.ini", so erasing the progress leaves the reminders already scheduled.
inline constexpr std::string_view reminder_file_name = "reminders.ini";

// The reminders of one file, earliest first. The texts are kept once, in one buffer, so a list
// costs little more than its file.
class reminder_list {
public:
    // What the file in directory holds, or nothing if something is there that could not be read
    // whole (a FIFO, a device, a file over the size limit, one without read permission): writing
    // over it would lose the reminders it holds. A missing file holds none; a section that is not a
    // reminder, or has no readable fire time, is skipped.
    static std::optional<reminder_list> load(file_system& files, std::filesystem::path const& directory);
    // Replaces the file crash-safely with this list; returns whether every step succeeded. The file
    // is left as it was on failure.
    [[nodiscard]] bool save(file_system& files, std::filesystem::path const& directory) const;

    // Keeps fire order, and reminders due at the same moment keep the order they came in. Line
    // breaks in the texts become blanks.
    void add(notification const& note);
    // Removes every reminder whose fire time has come and returns the newest of them: they all ask
    // for the same training day, and a pile of notifications would only be noise.
    std::optional<notification> take_due(date_time now);
    [[nodiscard]] std::optional<date_time> next_fire_time() const;
    [[nodiscard]] std::size_t size() const { return pending_.size(); }
    // Every reminder, earliest first.
    [[nodiscard]] std::vector<notification> notifications() const;

private:
    struct text_span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct reminder {
        date_time fire_at = 0;
        text_span title;
        text_span body;
        text_span data;
    };
    class reader;

    text_span add_text(std::string_view text);
    [[nodiscard]] std::string_view view(text_span span) const;
    [[nodiscard]] notification at(std::size_t index) const;

    // The file's text as it was read, then the texts added since.
    std::string text_;
    std::vector<reminder> pending_;
};

// Keeps the reminders of a running app: schedules into the file and shows what falls due. The file
// is read again before each change, so another process that delivered or added reminders in the
// meantime is respected. Once the file is found unreadable it is neither read nor written again in
// this run, so the reminders it holds stay for a run that can read them.
class desktop_reminders {
public:
    // Hands a reminder to the notification service without waiting for it; answer runs later, in
    // the frame loop, with whether the service took the reminder.
    using show_function = std::function<void(notification const&, std::function<void(bool taken)> answer)>;

    desktop_reminders(std::filesystem::path directory, show_function show,
                      std::shared_ptr<file_system> files = std::make_shared<posix_file_system>());

    void schedule(notification const& note);
    // Shows the newest of the reminders due at now. They leave the file once the service has taken
    // it, and stay for a later run or launch if it did not; either way this run shows them once.
    // While none is due this is one comparison, so it can run every frame; the first call reads the
    // file.
    void deliver_due(date_time now);

private:
    struct state;
    // Shared with the answers still owed, which may come after this object is gone.
    std::shared_ptr<state> state_;
    show_function show_;
    // The earliest fire time as the file was last read or written; the lowest date-time until the
    // file is first read.
    std::optional<date_time> next_;
};

}  // namespace corelyn
