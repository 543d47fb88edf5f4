// Starts the browser opener with posix_spawnp in a process group of its own, its output silenced.
#include "platform/desktop/system_browser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/common/web_address.h"

extern char** environ;

namespace corelyn {
namespace {

// The spawn settings, released however the spawn ends.
struct spawn_setup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};

    spawn_setup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    spawn_setup(spawn_setup const&) = delete;
    spawn_setup& operator=(spawn_setup const&) = delete;
    ~spawn_setup()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
};

}  // namespace

system_browser::~system_browser() { collect_finished(); }

bool system_browser::open(std::string_view address)
{
    collect_finished();
    if (!is_web_address(address)) {
        return false;
    }

    spawn_setup setup;
    // The app logs nothing, and neither does the browser it starts from here.
    for (int const fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null",
                                         fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    // A group of its own keeps the browser alive when the app is stopped from its terminal, and the
    // child starts with the default signal handling whatever the app set up for itself.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(
        &setup.attributes,
        static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));

    std::string program = program_;
    std::string argument(address);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0) {
        return false;
    }
    running_.push_back(child);
    return true;
}

void system_browser::reap()
{
    std::erase_if(running_, [](pid_t child) {
        int status = 0;
        pid_t const done = waitpid(child, &status, WNOHANG);
        // A child that is gone for any other reason (already collected) is no longer ours either.
        return done == child || done == -1;
    });
}

}  // namespace corelyn
