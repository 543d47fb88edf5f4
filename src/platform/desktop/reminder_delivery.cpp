// Delivers the due reminders of the reminder file once, on the desktop's notification service.
#include "platform/desktop/reminder_delivery.h"

#include <optional>
#include <string>
#include <system_error>

#include "platform/desktop/desktop_notifier.h"
#include "platform/desktop/local_clock.h"
#include "platform/desktop/reminders.h"
#include "store/file_replace.h"

namespace corelyn {

bool deliver_reminders(file_system& files, std::filesystem::path const& directory, date_time now,
                       std::function<bool(notification const&)> const& show)
{
    std::optional<reminder_list> list = reminder_list::load(files, directory);
    if (!list) {
        return false;
    }
    std::optional<notification> const shown = list->take_due(now);
    if (!shown || !show(*shown)) {
        return false;
    }
    // Shown first and dropped after: if the file cannot be rewritten, the reminder shows once more
    // later, which is better than one never shown.
    (void)list->save(files, directory);
    return true;
}

bool has_reminder_file(std::filesystem::path const& data_dir)
{
    std::error_code ec;
    return std::filesystem::symlink_status(data_dir / reminder_file_name, ec).type() !=
           std::filesystem::file_type::not_found;
}

int run_reminder_delivery(std::filesystem::path const& data_dir)
{
    posix_file_system files;
    desktop_notifier notifier({std::string(notifier_app_name), {}});
    deliver_reminders(files, data_dir, local_now(), [&notifier](notification const& note) {
        bool taken = false;
        notifier.show(note, [&taken](bool answer) { taken = answer; });
        notifier.finish();
        return taken;
    });
    return 0;
}

}  // namespace corelyn
