// Opens web addresses in the desktop's browser by starting the opener program directly, never
// through a shell, so no character of an address can become part of a command.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace corelyn {

class system_browser {
public:
    // program is looked up on PATH; the address is its one and only argument.
    explicit system_browser(std::string program = "xdg-open") : program_(std::move(program)) {}
    system_browser(system_browser const&) = delete;
    system_browser& operator=(system_browser const&) = delete;
    ~system_browser();

    // Starts the program for a web address and returns at once; whether a browser showed the
    // page is not known. Returns false, starting nothing, for anything but a web address (an
    // opener also takes file names and options) or when the program could not be started.
    bool open(std::string_view address);

    // Collects the openers that have finished, so none lingers as a zombie; the window calls it
    // once a frame, and open does too. With none started it does nothing.
    void collect_finished()
    {
        if (!running_.empty()) {
            reap();
        }
    }

private:
    void reap();

    std::string program_;
    std::vector<pid_t> running_;
};

}  // namespace corelyn
