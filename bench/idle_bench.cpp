// The idle benchmark: runs the app's window beside the floors of floor_loop, side by side in one
// run, on SDL's offscreen driver and on X (an Xvfb server of its own for every program), and
// prints each goal as a ratio of the app to its floor:
//   start-up to the first present against the loop that presents once and then only polls;
//   CPU of the idle main menu (client and X server) against the loop that shows a new picture in
//   the icon's square every 8th frame; CPU of still screens, and of the menu under the
//   interstitial, against the loop that only polls; peak memory against the polling loop's.
//   idle_bench [--seconds N] [--settle N] [--rounds N] [--parts N] [--driver offscreen|x11|both]
// N seconds of idle frames are measured (default 20) from --settle seconds after each program's
// first present (default 6), in --parts parts (default 5) whose ratios' median is the figure;
// start-up is the median of --rounds starts of each (default 11).
// Every program opens a window of the size the app picks on that driver.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

std::atomic<int> stop_signal{0};

void on_stop_signal(int signal) { stop_signal = signal; }

// Thrown when the benchmark itself is asked to stop, so every child is stopped on the way out.
struct stopped : std::runtime_error {
    stopped() : std::runtime_error("stopped") {}
};

void check_stop()
{
    if (stop_signal != 0) {
        throw stopped();
    }
}

void sleep_until(clock_type::time_point when)
{
    while (clock_type::now() < when) {
        check_stop();
        std::this_thread::sleep_for(std::min<clock_type::duration>(when - clock_type::now(),
                                                                   std::chrono::milliseconds(100)));
    }
}

long long monotonic_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now().time_since_epoch()).count();
}

// CPU time of every thread of a process so far, in seconds, from the scheduler's nanosecond counts.
double cpu_seconds_of(pid_t pid)
{
    double total = 0;
    std::error_code ec;
    std::filesystem::path const tasks = "/proc/" + std::to_string(pid) + "/task";
    for (auto const& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        double ns = 0;
        in >> ns;
        total += ns * 1e-9;
    }
    return total;
}

// The environment of this process with some variables set (a value) or removed (nothing).
std::vector<std::string> environment_with(std::map<std::string, std::optional<std::string>> const& changes)
{
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string const entry = *e;
        std::string const name = entry.substr(0, entry.find('='));
        if (changes.find(name) == changes.end()) {
            out.push_back(entry);
        }
    }
    for (auto const& [name, value] : changes) {
        if (value) {
            out.push_back(name + "=" + *value);
        }
    }
    return out;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

// A child process with default signal handling whatever this one ignores or blocks, its standard
// output read through a pipe (or, if asked, another descriptor at the number given), its standard
// error kept unless it is to be quiet. Stopping asks it to quit with SIGINT, as a window close would, and kills it
// if it has not ended within a few seconds.
class child {
public:
    child(std::filesystem::path const& program, std::vector<std::string> args, std::vector<std::string> env,
          int extra_out_fd = -1, bool quiet = false)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], extra_out_fd >= 0 ? extra_out_fd : STDOUT_FILENO);
        if (quiet) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        args.insert(args.begin(), program.string());
        std::vector<char*> argv = pointers_to(args);
        std::vector<char*> envp = pointers_to(env);
        started_ns = monotonic_ns();
        int const failed = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(fds[1]);
        out_ = fds[0];
        if (failed != 0) {
            close(out_);
            pid_ = -1;
            throw std::runtime_error(program.string() + ": " + std::strerror(failed));
        }
        name_ = program.filename().string() + (args.size() > 1 ? " " + args[1] : "");
    }
    child(child const&) = delete;
    child& operator=(child const&) = delete;
    ~child()
    {
        stop();
        close(out_);
    }

    // The next line that starts with key followed by a space, without the key (with an empty key,
    // the next line); waits at most timeout for it.
    std::string read(std::string const& key, std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        auto const deadline = clock_type::now() + timeout;
        while (true) {
            for (std::size_t end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n')) {
                std::string const line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (key.empty()) {
                    return line;
                }
                if (line.rfind(key + " ", 0) == 0) {
                    return line.substr(key.size() + 1);
                }
            }
            check_stop();
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
            if (left.count() <= 0) {
                throw std::runtime_error(name_ + " printed no '" + key + "' in time");
            }
            pollfd p{out_, POLLIN, 0};
            int const ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
            if (ready > 0) {
                char chunk[4096];
                ssize_t const got = ::read(out_, chunk, sizeof chunk);
                if (got <= 0) {
                    throw std::runtime_error(name_ + " ended before it printed '" + key + "'");
                }
                buffer_.append(chunk, static_cast<std::size_t>(got));
            }
        }
    }

    double cpu_seconds() const { return cpu_seconds_of(pid_); }

    // A field of /proc/PID/status, such as "VmHWM:", as its first word.
    std::string status(char const* field) const
    {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(field, 0) == 0) {
                std::istringstream rest(line.substr(std::strlen(field)));
                std::string value;
                rest >> value;
                return value;
            }
        }
        return "?";
    }

    // Asks the program to end with signal, waits up to timeout, then kills it. Returns whether
    // it ended of itself.
    bool stop(int signal = SIGINT, std::chrono::seconds timeout = std::chrono::seconds(5))
    {
        if (pid_ <= 0) {
            return true;
        }
        kill(pid_, signal);
        auto const deadline = clock_type::now() + timeout;
        bool ended = false;
        while (clock_type::now() < deadline) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            std::fprintf(stderr, "idle_bench: %s did not end in time and was killed\n", name_.c_str());
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        return ended;
    }

    long long started_ns = 0;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::string name_;
};

// An X server of its own for one program, on a display number it picked itself, so runs never
// collide with each other or anything else on the machine. A screen of 1280 x 1200 lets the app
// open at the canvas's own 640 x 960.
class x_server {
public:
    x_server()
        : process_("/usr/bin/Xvfb",
                   {"-displayfd", std::to_string(display_fd), "-screen", "0", "1280x1200x24", "-nolisten", "tcp",
                    "-noreset"},
                   environment_with({}), display_fd, true)
    {
        display_ = ":" + trim(process_.read_all_of_first_line());
    }

    std::string const& display() const { return display_; }
    double cpu_seconds() const { return process_.cpu_seconds(); }

private:
    // A descriptor number no program here uses for anything else.
    static constexpr int display_fd = 9;

    struct server_process : child {
        using child::child;
        // Xvfb writes the display number alone on a line.
        std::string read_all_of_first_line() { return read("", std::chrono::seconds(20)); }
    };

    static std::string trim(std::string s)
    {
        s.erase(s.find_last_not_of(" \r\n") + 1);
        return s;
    }

    server_process process_;
    std::string display_;
};

enum class driver { offscreen, x11 };

char const* name_of(driver d) { return d == driver::offscreen ? "offscreen" : "x11"; }

// One program on one driver, with its X server if it has one.
class run {
public:
    run(driver d, std::filesystem::path const& program, std::vector<std::string> args)
    {
        std::map<std::string, std::optional<std::string>> env{{"WAYLAND_DISPLAY", std::nullopt}};
        if (d == driver::x11) {
            server_ = std::make_unique<x_server>();
            env["SDL_VIDEODRIVER"] = "x11";
            env["DISPLAY"] = server_->display();
        } else {
            env["SDL_VIDEODRIVER"] = "offscreen";
            env["DISPLAY"] = std::nullopt;
        }
        process_ = std::make_unique<child>(program, std::move(args), environment_with(env));
    }

    child& process() { return *process_; }
    double server_cpu_seconds() const { return server_ ? server_->cpu_seconds() : 0.0; }

private:
    std::unique_ptr<x_server> server_;
    std::unique_ptr<child> process_;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

struct options {
    double seconds = 20;
    double settle = 6;
    int rounds = 11;
    int parts = 5;
    std::vector<driver> drivers{driver::offscreen, driver::x11};
};

options parse(int argc, char** argv)
{
    options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string const flag = argv[i];
        std::string const value = argv[i + 1];
        if (flag == "--seconds") {
            o.seconds = std::max(1.0, std::atof(value.c_str()));
        } else if (flag == "--settle") {
            o.settle = std::max(0.0, std::atof(value.c_str()));
        } else if (flag == "--rounds") {
            o.rounds = std::max(1, std::atoi(value.c_str()));
        } else if (flag == "--parts") {
            o.parts = std::max(1, std::atoi(value.c_str()));
        } else if (flag == "--driver" && (value == "offscreen" || value == "x11" || value == "both")) {
            o.drivers = value == "both" ? std::vector<driver>{driver::offscreen, driver::x11}
                                        : std::vector<driver>{value == "x11" ? driver::x11 : driver::offscreen};
        } else {
            std::fprintf(stderr, "usage: idle_bench [--seconds N] [--settle N] [--rounds N] [--parts N] "
                                 "[--driver offscreen|x11|both]\n");
            std::exit(2);
        }
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "idle_bench: %s needs a value\n", argv[argc - 1]);
        std::exit(2);
    }
    return o;
}

struct window_size {
    int width = 0;
    int height = 0;
};

// The app's window size on a driver, from one start of the app.
window_size app_window(driver d, std::filesystem::path const& app)
{
    run probe(d, app, {"menu"});
    std::istringstream in(probe.process().read("window"));
    window_size size;
    in >> size.width >> size.height;
    if (size.width <= 0 || size.height <= 0) {
        throw std::runtime_error("the app reported no window size");
    }
    return size;
}

// Milliseconds from the start of a program to its first present.
double startup_ms(driver d, std::filesystem::path const& program, std::vector<std::string> args)
{
    run r(d, program, std::move(args));
    double const at = std::atof(r.process().read("first_present").c_str());
    return (at - static_cast<double>(r.process().started_ns)) * 1e-6;
}

// One program's idle figures.
struct idle {
    std::string label;
    driver on;
    std::unique_ptr<run> running;
    double client_start = 0;
    double server_start = 0;
    double client_s = 0;
    double server_s = 0;
    // Client and server CPU in each part of the measured time.
    std::vector<double> parts;
    double peak_rss_mb = 0;
    std::string threads;
    std::string frames;

    double total_s() const { return client_s + server_s; }
};

struct floors_and_app {
    window_size size;
    double app_startup_ms = 0;
    double floor_startup_ms = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    options const opts = parse(argc, argv);
    struct sigaction action{};
    action.sa_handler = on_stop_signal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::filesystem::path const dir = std::filesystem::canonical("/proc/self/exe").parent_path();
    std::filesystem::path const app = dir / "idle_app";
    std::filesystem::path const floor = dir / "floor_loop";

    try {
        std::map<driver, floors_and_app> per_driver;
        for (driver const d : opts.drivers) {
            floors_and_app& f = per_driver[d];
            f.size = app_window(d, app);
            std::vector<std::string> const still{"still", std::to_string(f.size.width),
                                                 std::to_string(f.size.height)};
            // Alternating, so that both see the same machine.
            std::vector<double> app_ms;
            std::vector<double> floor_ms;
            for (int round = 0; round < opts.rounds; ++round) {
                floor_ms.push_back(startup_ms(d, floor, still));
                app_ms.push_back(startup_ms(d, app, {"menu"}));
            }
            f.app_startup_ms = median(app_ms);
            f.floor_startup_ms = median(floor_ms);
        }

        // Steady state: every program on every driver at once.
        std::vector<idle> all;
        for (driver const d : opts.drivers) {
            window_size const s = per_driver[d].size;
            std::string const w = std::to_string(s.width);
            std::string const h = std::to_string(s.height);
            struct program {
                char const* label;
                std::filesystem::path const& path;
                std::vector<std::string> args;
            };
            for (program const& p : {
                     program{"app, main menu", app, {"menu"}},
                     program{"app, menu under the interstitial", app, {"panel"}},
                     program{"app, settings screen", app, {"settings"}},
                     program{"app, history page 1", app, {"records"}},
                     program{"app, training under its dialog", app, {"training"}},
                     program{"floor: 200x200 area every 8th frame", floor, {"area", w, h}},
                     program{"floor: one present, then poll", floor, {"still", w, h}},
                 }) {
                idle i;
                i.label = p.label;
                i.on = d;
                i.running = std::make_unique<run>(d, p.path, p.args);
                all.push_back(std::move(i));
            }
        }
        for (idle& i : all) {
            i.running->process().read("first_present");
        }
        auto const began = clock_type::now();
        auto const settle = std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(opts.settle));
        auto const window =
            std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(opts.seconds));
        sleep_until(began + settle);
        std::vector<double> part_start(all.size());
        for (std::size_t k = 0; k < all.size(); ++k) {
            all[k].client_start = all[k].running->process().cpu_seconds();
            all[k].server_start = all[k].running->server_cpu_seconds();
            part_start[k] = all[k].client_start + all[k].server_start;
        }
        // The time is measured in parts, so that a moment in which another program on the machine
        // took the processors from some of these shows in one part's ratios, not in the median.
        for (int part = 1; part <= opts.parts; ++part) {
            sleep_until(began + settle + window * part / opts.parts);
            for (std::size_t k = 0; k < all.size(); ++k) {
                double const now = all[k].running->process().cpu_seconds() + all[k].running->server_cpu_seconds();
                all[k].parts.push_back(now - part_start[k]);
                part_start[k] = now;
            }
        }
        for (idle& i : all) {
            i.client_s = i.running->process().cpu_seconds() - i.client_start;
            i.server_s = i.running->server_cpu_seconds() - i.server_start;
            i.peak_rss_mb = std::atof(i.running->process().status("VmHWM:").c_str()) / 1024.0;
            i.threads = i.running->process().status("Threads:");
        }
        for (idle& i : all) {
            i.running->process().stop();
            try {
                i.frames = i.running->process().read("frames", std::chrono::seconds(1));
            } catch (std::runtime_error const&) {
                i.frames = "(no frame counts)";
            }
            i.running.reset();
        }
        run redraw(driver::offscreen, app, {"redraw", "200"});
        double const redraw_us = std::atof(redraw.process().read("redraw_cpu_us").c_str());

        std::printf("start-up to the first present, median of %d starts each:\n", opts.rounds);
        for (driver const d : opts.drivers) {
            floors_and_app const& f = per_driver[d];
            std::printf("  %-9s window %d x %d: app %.1f ms, floor %.1f ms: %.2fx%s\n", name_of(d), f.size.width,
                        f.size.height, f.app_startup_ms, f.floor_startup_ms, f.app_startup_ms / f.floor_startup_ms,
                        d == driver::offscreen ? " (goal <= 1.5x)" : "");
        }
        std::printf("\nidle CPU over %.0f s from %.0f s after the first present, in ms:\n", opts.seconds, opts.settle);
        std::printf("  %-10s %-38s %8s %8s %8s %9s %7s  %s\n", "driver", "program", "client", "X", "total",
                    "peak MB", "threads", "frame counts");
        for (idle const& i : all) {
            std::printf("  %-10s %-38s %8.1f %8.1f %8.1f %9.1f %7s  %s\n", name_of(i.on), i.label.c_str(),
                        i.client_s * 1e3, i.server_s * 1e3, i.total_s() * 1e3, i.peak_rss_mb, i.threads.c_str(),
                        i.frames.c_str());
        }
        auto const find = [&all](driver d, std::string const& label) -> idle const& {
            for (idle const& i : all) {
                if (i.on == d && i.label == label) {
                    return i;
                }
            }
            throw std::logic_error("no run " + label);
        };
        // The median over the parts of the time of the ratio within each part.
        auto const ratio = [](idle const& app_run, idle const& floor_run) {
            std::vector<double> ratios;
            for (std::size_t p = 0; p < app_run.parts.size(); ++p) {
                ratios.push_back(app_run.parts[p] / floor_run.parts[p]);
            }
            return median(ratios);
        };
        std::printf("\nratios, client and X server together, median of the ratios in %d parts of the time "
                    "(goal <= 1.25x each):\n",
                    opts.parts);
        for (driver const d : opts.drivers) {
            idle const& area = find(d, "floor: 200x200 area every 8th frame");
            idle const& still = find(d, "floor: one present, then poll");
            std::printf("  %-9s %-34s / area floor  %.2fx\n", name_of(d), "main menu",
                        ratio(find(d, "app, main menu"), area));
            for (char const* label : {"app, menu under the interstitial", "app, settings screen", "app, history page 1",
                                      "app, training under its dialog"}) {
                std::printf("  %-9s %-34s / still floor %.2fx\n", name_of(d), std::strchr(label, ',') + 2,
                            ratio(find(d, label), still));
            }
        }
        std::printf("\npeak RSS of the idle main menu against the polling floor (goal <= +10 MB):\n");
        for (driver const d : opts.drivers) {
            idle const& menu = find(d, "app, main menu");
            idle const& still = find(d, "floor: one present, then poll");
            std::printf("  %-9s %.1f MB against %.1f MB: %+.1f MB\n", name_of(d), menu.peak_rss_mb, still.peak_rss_mb,
                        menu.peak_rss_mb - still.peak_rss_mb);
        }
        std::printf("\nCPU per full redraw of the main menu (offscreen): %.1f us\n", redraw_us);
        std::printf("frame counts are over each program's whole run, against 30 a second (goal: 0 late after 3 s)\n");
    } catch (stopped const&) {
        std::fprintf(stderr, "idle_bench: stopped; every child has been stopped\n");
        return 128 + stop_signal;
    } catch (std::exception const& e) {
        std::fprintf(stderr, "idle_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
