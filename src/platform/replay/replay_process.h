// A replay as a process: the script read from a file or standard input, a trace on a descriptor
// that keeps its write error, and the signals that end a run caught, so that its scratch directory
// goes on every way out.
#pragma once

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/common/overlays_showing.h"
#include "shell/room.h"

namespace corelyn::replay {

// --replay: runs the script in the file named (- for standard input) with the trace on standard
// output, on the save store in data_dir, or without one in a fresh temporary directory removed at
// the end. Returns the exit code; a signal that ends the run ends the process by that signal once
// the directory is gone, and a trace nobody reads any more by SIGPIPE.
int run_replay(std::string const& script_name, std::optional<std::filesystem::path> const& data_dir,
               room_table const& rooms, screenshot_writer const& shoot);

// A buffered stream buffer over a file descriptor that remembers why writing failed.
class descriptor_output final : public std::streambuf {
public:
    explicit descriptor_output(int descriptor);
    descriptor_output(descriptor_output const&) = delete;
    descriptor_output& operator=(descriptor_output const&) = delete;
    ~descriptor_output() override;

    // The errno of the first write that failed, or 0.
    [[nodiscard]] int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    int descriptor_;
    std::vector<char> buffer_;
    int error_ = 0;
};

// While alive, SIGTERM, SIGINT and SIGHUP only note that they came, and SIGPIPE is ignored so a
// closed pipe shows as the write error EPIPE; a signal the process was started ignoring stays so.
// One at a time.
class exit_signals {
public:
    exit_signals();
    exit_signals(exit_signals const&) = delete;
    exit_signals& operator=(exit_signals const&) = delete;
    ~exit_signals();

    // The signal that came, or 0.
    [[nodiscard]] static int caught();

    // Ends the process by signal as if it had not been caught, so the caller sees the usual status.
    [[noreturn]] static void end_by(int signal);

private:
    // The actions before, one for each signal handled.
    struct sigaction previous_[4];
};

}  // namespace corelyn::replay
