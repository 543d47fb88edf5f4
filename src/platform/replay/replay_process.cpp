// Reading the script, the trace's descriptor buffer and the caught exit signals of a replay.
#include "platform/replay/replay_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>

#include "platform/desktop/temporary_directory.h"
#include "platform/replay/replay_driver.h"
#include "platform/replay/replay_platform.h"
#include "store/file_replace.h"

namespace corelyn::replay {
namespace {

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

volatile std::sig_atomic_t caught_signal = 0;

extern "C" void note_signal(int signal) { caught_signal = signal; }

// The most of a script that is read, as much as a save file may hold: an endless source (a device,
// a pipe from a program that never stops) fails instead of filling the memory.
constexpr std::size_t largest_script = static_cast<std::size_t>(largest_file_read);
static_assert(largest_script == std::size_t{64} << 20, "the message names the limit");

// Reads the whole script. A signal that ends the run also ends the reading, and the wait for a
// writer to open a FIFO; the caller then ends by the signal.
std::optional<std::string> read_script(std::string const& name, std::string& text)
{
    int descriptor = STDIN_FILENO;
    if (name != "-") {
        do {
            descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        } while (descriptor < 0 && errno == EINTR && exit_signals::caught() == 0);
        if (descriptor < 0) {
            if (exit_signals::caught() != 0) {
                return std::nullopt;
            }
            return "cannot read " + quoted_excerpt(name) + ": " + std::strerror(errno);
        }
    }
    std::optional<std::string> error;
    char chunk[65536];
    while (!exit_signals::caught()) {
        ssize_t const got = ::read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read " + quoted_excerpt(name) + ": " + std::strerror(errno);
        }
        if (got <= 0) {
            break;
        }
        if (text.size() + static_cast<std::size_t>(got) > largest_script) {
            error = "cannot read " + quoted_excerpt(name) + ": longer than 64 MiB";
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    if (descriptor != STDIN_FILENO) {
        ::close(descriptor);
    }
    return error;
}

}  // namespace

int run_replay(std::string const& script_name, std::optional<std::filesystem::path> const& data_dir,
               room_table const& rooms, screenshot_writer const& shoot)
{
    exit_signals const signals;
    std::string text;
    if (auto const error = read_script(script_name, text)) {
        std::cerr << "replay: " << *error << '\n';
        return 2;
    }
    int code = 0;
    int trace_error = 0;
    if (!exit_signals::caught()) {
        // The scratch directory lives in this block, so it is gone before the process ends by a signal.
        std::optional<temporary_directory> scratch;
        std::filesystem::path dir;
        if (data_dir) {
            dir = *data_dir;
        } else {
            scratch.emplace("corelyn-replay-");
            dir = scratch->path();
            if (dir.empty()) {
                std::cerr << "replay: cannot create a temporary directory\n";
                return 1;
            }
        }
        descriptor_output output(STDOUT_FILENO);
        std::ostream trace(&output);
        code = run_script(
            text, dir, rooms, trace, std::cerr, [] { return exit_signals::caught() != 0; }, shoot);
        trace.flush();
        trace_error = output.error();
    }
    if (int const signal = exit_signals::caught()) {
        exit_signals::end_by(signal);
    }
    // Whoever read the trace has gone (head -1, say): end as a write to a closed pipe ends, quietly.
    if (trace_error == EPIPE) {
        exit_signals::end_by(SIGPIPE);
    }
    if (trace_error != 0) {
        std::cerr << "replay: cannot write the trace: " << std::strerror(trace_error) << '\n';
        return 1;
    }
    return code;
}

descriptor_output::descriptor_output(int descriptor) : descriptor_(descriptor), buffer_(64 * 1024)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

descriptor_output::~descriptor_output() { drain(); }

bool descriptor_output::drain()
{
    char const* at = pbase();
    while (at < pptr() && error_ == 0) {
        ssize_t const written = ::write(descriptor_, at, static_cast<std::size_t>(pptr() - at));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error_ = written < 0 ? errno : EIO;
            break;
        }
        at += written;
    }
    // What could not be written is dropped: nobody will read it.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

descriptor_output::int_type descriptor_output::overflow(int_type c)
{
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int descriptor_output::sync() { return drain() ? 0 : -1; }

exit_signals::exit_signals()
{
    caught_signal = 0;
    struct sigaction noting {};
    noting.sa_handler = note_signal;
    sigemptyset(&noting.sa_mask);
    // No SA_RESTART: a read of the script from a terminal then returns, so the run can end.
    noting.sa_flags = 0;
    struct sigaction ignoring {};
    ignoring.sa_handler = SIG_IGN;
    sigemptyset(&ignoring.sa_mask);
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        ::sigaction(ending_signals[i], nullptr, &previous_[i]);
        // A signal ignored from the start (nohup's SIGHUP, say) was meant to stay ignored.
        if (previous_[i].sa_handler != SIG_IGN) {
            ::sigaction(ending_signals[i], ending_signals[i] == SIGPIPE ? &ignoring : &noting, nullptr);
        }
    }
}

exit_signals::~exit_signals()
{
    for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
        ::sigaction(ending_signals[i], &previous_[i], nullptr);
    }
}

int exit_signals::caught() { return caught_signal; }

void exit_signals::end_by(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Only a signal whose default is to go on gets here.
    std::_Exit(128 + signal);
}

}  // namespace corelyn::replay
