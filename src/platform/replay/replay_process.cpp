// The trace's descriptor buffer and the caught exit signals of a replay.
#include "platform/replay/replay_process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace corelyn::replay {
namespace {

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

volatile std::sig_atomic_t caught_signal = 0;

extern "C" void note_signal(int signal) { caught_signal = signal; }

}  // namespace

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
