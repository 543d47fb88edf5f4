// Shows the reminders that fell due while the app was closed, for a timer that runs without it.
#pragma once

#include <filesystem>
#include <functional>

#include "core/date_time.h"
#include "core/platform.h"

namespace corelyn {

class file_system;

// Shows the newest of the reminders in directory's reminder file that are due at now, as the app
// does at launch, and drops them all from the file; the others stay for later. show says whether
// a notification service took the reminder: where none did, the file stays as it was, so the
// reminders wait for the next run or the app's next launch instead of being lost. Returns whether
// a reminder was shown.
bool deliver_reminders(file_system& files, std::filesystem::path const& directory, date_time now,
                       std::function<bool(notification const&)> const& show);

// Whether data_dir holds a reminder file at all (of any kind: what it holds is for delivery to
// judge); without one there is nothing to deliver.
bool has_reminder_file(std::filesystem::path const& data_dir);

// --deliver-reminders: the same with the desktop's notification service at the local time.
// Returns the exit code, 0 also when nothing was due or no service took the reminder.
int run_reminder_delivery(std::filesystem::path const& data_dir);

}  // namespace corelyn
