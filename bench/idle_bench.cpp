// The idle benchmark: runs the app's window loop and a bare SDL loop side by side in one run, on
// SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise, and prints for each the
// start-up time to the first presented frame, steady CPU on an idle screen, peak memory, threads,
// and the frames that ran late, with the app's figures as a ratio of the bare loop's.
//   idle_bench [--seconds N]   N seconds of idle frames watched for lateness (default 60)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr auto settle_time = std::chrono::seconds(3);
constexpr auto cpu_window = std::chrono::seconds(12);
constexpr int startup_rounds = 7;

long long monotonic_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now().time_since_epoch()).count();
}

// A child program whose standard output is read line by line.
class child {
public:
    child(std::filesystem::path const& program, std::vector<std::string> const& args)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all{program.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        started_ns = monotonic_ns();
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            std::perror(program.c_str());
            std::exit(1);
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    child(child const&) = delete;
    child& operator=(child const&) = delete;
    ~child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ != nullptr) {
            std::fclose(out_);
        }
    }

    // The next line that starts with key, as the number after it.
    double read(char const* key)
    {
        char line[256];
        while (std::fgets(line, sizeof line, out_) != nullptr) {
            std::size_t const n = std::strlen(key);
            if (std::strncmp(line, key, n) == 0 && line[n] == ' ') {
                last_line = line;
                return std::atof(line + n + 1);
            }
        }
        std::fprintf(stderr, "idle_bench: no '%s' from pid %d\n", key, pid_);
        std::exit(1);
    }

    // CPU time of every thread so far, in seconds, from the scheduler's nanosecond counts.
    double cpu_seconds() const
    {
        double total = 0;
        std::filesystem::path const tasks = "/proc/" + std::to_string(pid_) + "/task";
        for (auto const& task : std::filesystem::directory_iterator(tasks)) {
            std::ifstream in(task.path() / "schedstat");
            double ns = 0;
            in >> ns;
            total += ns * 1e-9;
        }
        return total;
    }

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

    // Asks the program to quit as a window close would, and waits for it.
    void quit()
    {
        kill(pid_, SIGINT);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    long long started_ns = 0;
    std::string last_line;

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

struct figures {
    char const* name = "";
    double startup_ms = 0;
    double cpu_s = 0;
    long peak_rss_kb = 0;
    std::string threads{};
    std::string frames{};
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    long seconds = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--seconds") {
            seconds = std::max(15L, std::atol(argv[i + 1]));
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::filesystem::path const dir = std::filesystem::canonical("/proc/self/exe").parent_path();
    std::filesystem::path const app = dir / "idle_app";
    std::filesystem::path const bare = dir / "bare_loop";
    std::printf("video driver %s, %ld s of idle frames\n", std::getenv("SDL_VIDEODRIVER"), seconds);

    // Start-up: the programs one after the other, alternating, so both see the same machine.
    std::vector<double> app_startup;
    std::vector<double> bare_startup;
    for (int round = 0; round < startup_rounds; ++round) {
        for (bool const is_app : {false, true}) {
            child c(is_app ? app : bare,
                    is_app ? std::vector<std::string>{"menu"} : std::vector<std::string>{});
            double const at = c.read("first_present");
            (is_app ? app_startup : bare_startup).push_back((at - static_cast<double>(c.started_ns)) * 1e-6);
            c.quit();
        }
    }

    // Steady state: all three at once.
    child menu(app, {"menu"});
    child still(app, {"still"});
    child loop(bare, {});
    std::array<child*, 3> const all{&menu, &still, &loop};
    for (child* c : all) {
        c->read("first_present");
    }
    auto const began = clock_type::now();
    std::this_thread::sleep_until(began + settle_time);
    std::array<double, 3> cpu_start{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        cpu_start[i] = all[i]->cpu_seconds();
    }
    std::this_thread::sleep_until(began + settle_time + cpu_window);
    std::array<figures, 3> result{};
    result[0].name = "app, idle main menu";
    result[1].name = "app, idle still screen";
    result[2].name = "bare SDL loop";
    for (std::size_t i = 0; i < all.size(); ++i) {
        result[i].cpu_s = all[i]->cpu_seconds() - cpu_start[i];
    }
    std::this_thread::sleep_until(began + settle_time + std::chrono::seconds(seconds));
    for (std::size_t i = 0; i < all.size(); ++i) {
        result[i].peak_rss_kb = std::atol(all[i]->status("VmHWM:").c_str());
        result[i].threads = all[i]->status("Threads:");
        all[i]->quit();
        all[i]->read("frames");
        result[i].frames = all[i]->last_line;
        result[i].frames.erase(result[i].frames.find_last_not_of('\n') + 1);
    }
    result[0].startup_ms = median(app_startup);
    result[2].startup_ms = median(bare_startup);

    child redraw(app, {"redraw", "200"});
    double const redraw_us = redraw.read("redraw_cpu_us");

    figures const& b = result[2];
    std::printf("\n%-24s %12s %14s %14s %8s  %s\n", "", "start-up ms", "CPU s / 12 s", "peak RSS MB",
                "threads", "frame counts (whole run)");
    for (figures const& f : result) {
        std::printf("%-24s %12s %14.4f %14.1f %8s  %s\n", f.name,
                    f.startup_ms > 0 ? std::to_string(f.startup_ms).substr(0, 6).c_str() : "-", f.cpu_s,
                    static_cast<double>(f.peak_rss_kb) / 1024.0, f.threads.c_str(), f.frames.c_str());
    }
    std::printf(
        "\napp / bare: start-up %.2fx (goal <= 1.5x), CPU idle menu %.2fx, still screen %.2fx "
        "(goal <= 1.25x), peak RSS %+.1f MB (goal <= +40 MB)\n",
        result[0].startup_ms / b.startup_ms, result[0].cpu_s / b.cpu_s, result[1].cpu_s / b.cpu_s,
        static_cast<double>(result[0].peak_rss_kb - b.peak_rss_kb) / 1024.0);
    std::printf("CPU per full redraw of the main menu: %.1f us\n", redraw_us);
    std::printf(
        "frame counts are over each program's whole run, against 30 per second of its seconds "
        "(goal: within 2, and 0 late)\n");
    return 0;
}
