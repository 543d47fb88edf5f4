// The export benchmark: the app's store commands (--export, --export-csv, --export-chart, --import)
// beside plain_writer, which writes byte-identical files with the least work, on a save file of 10
// and of 100,000 training days, side by side in one run. Prints each command's CPU and wall time
// as a ratio of the anchor's (medians of alternating runs) and the app's peak memory.
//   export_bench [--runs N]   N runs of each program per command and size (default 7)
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "training/progression.h"
#include "training/training_plan.h"
#include "platform/desktop/temporary_directory.h"

// Spawns the app and the anchor in turn on the same generated save file and takes each child's CPU
// time, elapsed time and peak memory. For each size, main writes a store and makes the files the
// timed commands need as input, then runs each command's two programs alternately. A command's row
// of medians is printed only after the two output files matched byte for byte; a mismatch or a
// failed child ends the whole benchmark. The peaks are kept until the end, where the two sizes are
// compared.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct usage {
    double cpu_s = 0;
    double wall_s = 0;
    double peak_mb = 0;
};

// Runs a program to its end and returns what it used; its output goes nowhere it could disturb.
usage run(std::vector<std::string> args)
{
    // The pointers lead into args' own strings, so args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    // argv[0] is taken as a path with no search of PATH, so callers pass full paths.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage used{};
    // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would add up the times of all
    // earlier ones and keep their largest peak. Death by a signal counts as failure too.
    if (wait4(pid, &status, 0, &used) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "export_bench: %s failed\n", args[0].c_str());
        std::exit(1);
    }
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    usage u;
    u.cpu_s = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
              static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
    // The nanosecond difference may be negative and still adds up: from 1.9 s to 3.1 s is 2 - 0.8
    // = 1.2 s. The span includes the child's start and exit.
    u.wall_s = static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
    // Linux gives ru_maxrss in kilobytes: 20480 becomes 20.0.
    u.peak_mb = static_cast<double>(used.ru_maxrss) / 1024.0;
    return u;
}

// Compared piece by piece: a child's peak memory counts this process's at the moment it starts,
// so this process never holds a whole output.
bool same_bytes(fs::path const& a, fs::path const& b)
{
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    std::vector<char> p(1 << 16);
    std::vector<char> q(1 << 16);
    // A file of 70,000 bytes takes reads of 65,536 and 4,464; the short one sets eof and ends the
    // loop. Files of different length differ in gcount at some read.
    while (x && y) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) {
            return false;
        }
    }
    // A file that could not be opened never reaches eof, so it compares as different, even with
    // another missing one.
    return x.eof() && y.eof();
}

// A save file of days training days laid out as the app writes it: a day every other day, each
// with the sum of its code's plan, the code moving on by a feedback the user might give.
void write_store(fs::path const& directory, int days)
{
    std::vector<int> sums;
    int code = 111;
    // The fixed seed makes every run write the same save file.
    std::uint32_t choice = 12345;
    for (int day = 0; day < days; ++day) {
        // Relies on 111 and every code reached from it having a plan and a next step.
        corelyn::plan_row const plan = *corelyn::plan_for(code);
        sums.push_back(plan.set1 + plan.set2 + plan.set3);
        // Unsigned arithmetic wraps at 2^32 by rule. The low bits of such a generator repeat
        // quickly, so the feedback comes from the upper half: the first step gives 3554416254,
        // shifted 54236, modulo 3 is 2.
        choice = choice * 1103515245U + 12345U;
        auto const feedback = static_cast<corelyn::feedback_choice>((choice >> 16) % 3);
        code = corelyn::next_step(code, feedback)->code;
    }
    std::string text = "[save1]\nProgress=523\nTotal=" + std::to_string(days * 31) + "\nDay=" + std::to_string(days) +
                       "\nNextworkout=46000\nFirsttime=0\n\n[Date]\n";
    corelyn::date_time const first = corelyn::make_date_time({2000, 1, 1}, 7, 30);
    for (int day = 0; day < days; ++day) {
        // Day 0 is 1 January 2000 and day 9 is 19 January.
        text += std::to_string(day) + "=\"" + corelyn::date_text(corelyn::date_of(corelyn::add_days(first, 2 * day))) +
                "\"\n";
    }
    text += "\n[Dailytotal]\n";
    for (int day = 0; day < days; ++day) {
        text += std::to_string(day) + "=" + std::to_string(sums[static_cast<std::size_t>(day)]) + "\n";
    }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // child reads it.
    std::ofstream(directory / "savedata.ini", std::ios::binary | std::ios::trunc) << text;
}

// Sorts its own copy. Needs at least one value, which the minimum of one run ensures; for an even
// count it takes the upper middle value, the third smallest of four.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct measured {
    usage app;
    usage anchor;
};

}  // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    // Stops before the last argument so that a value always follows; a trailing --runs is ignored.
    // Text that is no number gives 0, raised to 1.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    // Paths start from this executable, so the working directory does not matter: plain_writer
    // lies beside it, the app one directory up.
    fs::path const here = fs::canonical("/proc/self/exe").parent_path();
    std::string const app = (here.parent_path() / "corelyn").string();
    std::string const anchor = (here / "plain_writer").string();
    corelyn::temporary_directory scratch("corelyn-export-bench-");
    if (scratch.path().empty()) {
        std::fprintf(stderr, "export_bench: cannot create a scratch directory\n");
        return 1;
    }

    std::printf("median of %d alternating runs each; CPU is user + system time\n", runs);
    std::printf("%-14s %8s %10s %10s %7s %10s %10s %7s %9s\n", "command", "days", "app cpu ms", "anchor", "ratio",
                "app wall", "anchor", "ratio", "app MB");
    std::vector<std::pair<std::string, double>> peaks;
    for (int const days : {10, 100'000}) {
        fs::path const store = scratch.path() / ("store-" + std::to_string(days));
        fs::path const restored = scratch.path() / ("restored-" + std::to_string(days));
        fs::create_directories(store);
        fs::create_directories(restored);
        write_store(store, days);
        std::string const dir = store.string();
        // These names are shared by both sizes, so the second size overwrites the first one's
        // files.
        auto const out = [&scratch](char const* name) { return (scratch.path() / name).string(); };
        // The chart's anchor writes the app's own chart, so it is first made once.
        run({app, "--export-chart", out("app.svg"), "--data-dir", dir});
        // Both imports read this backup. The timed --export writes app.json instead, so the input
        // stays the same through all rounds.
        run({app, "--export", out("backup.json"), "--data-dir", dir});
        struct command {
            char const* name;
            std::vector<std::string> app_args;
            std::vector<std::string> anchor_args;
            std::string app_output;
            std::string anchor_output;
        };
        // Empty output names mark the import, whose result goes into the restored directory for
        // both programs.
        std::vector<command> const commands{
            {"--export", {app, "--export", out("app.json"), "--data-dir", dir},
             {anchor, "export", dir, out("plain.json")}, out("app.json"), out("plain.json")},
            {"--export-csv", {app, "--export-csv", out("app.csv"), "--data-dir", dir},
             {anchor, "csv", dir, out("plain.csv")}, out("app.csv"), out("plain.csv")},
            {"--export-chart", {app, "--export-chart", out("app.svg"), "--data-dir", dir},
             {anchor, "chart", dir, out("plain.svg"), out("app.svg")}, out("app.svg"), out("plain.svg")},
            {"--import", {app, "--import", out("backup.json"), "--data-dir", restored.string()},
             {anchor, "import", out("backup.json"), restored.string()}, "", ""},
        };
        for (command const& c : commands) {
            std::vector<double> app_cpu, app_wall, app_peak, anchor_cpu, anchor_wall;
            fs::path const imported_by_app = scratch.path() / "imported-by-app.ini";
            for (int r = 0; r < runs; ++r) {
                usage const a = run(c.app_args);
                // Both imports are compared through the same restored file, so the app's result is
                // set aside before the anchor runs.
                if (c.app_output.empty() && r == 0) {
                    fs::copy_file(restored / "savedata.ini", imported_by_app, fs::copy_options::overwrite_existing);
                }
                usage const b = run(c.anchor_args);
                app_cpu.push_back(a.cpu_s);
                app_wall.push_back(a.wall_s);
                app_peak.push_back(a.peak_mb);
                anchor_cpu.push_back(b.cpu_s);
                anchor_wall.push_back(b.wall_s);
            }
            // Compared after the last round, so the reading falls outside the measured times.
            bool const same = c.app_output.empty() ? same_bytes(imported_by_app, restored / "savedata.ini")
                                                   : same_bytes(c.app_output, c.anchor_output);
            if (!same) {
                std::fprintf(stderr, "export_bench: %s at %d days: the anchor's file differs from the app's\n", c.name,
                             days);
                return 1;
            }
            double const ac = median(app_cpu);
            double const bc = median(anchor_cpu);
            double const aw = median(app_wall);
            double const bw = median(anchor_wall);
            double const peak = median(app_peak);
            std::printf("%-14s %8d %10.1f %10.1f %6.2fx %10.1f %10.1f %6.2fx %9.1f\n", c.name, days, ac * 1e3,
                        bc * 1e3, ac / bc, aw * 1e3, bw * 1e3, aw / bw, peak);
            peaks.emplace_back(std::string(c.name) + "/" + std::to_string(days), peak);
        }
    }
    std::printf("\npeak memory at 100,000 days against 10 (goal: at most 16 MB more):\n");
    for (char const* name : {"--export", "--export-csv", "--export-chart", "--import"}) {
        double small = 0;
        double large = 0;
        for (auto const& [key, peak] : peaks) {
            // Whole keys are compared, so "--export" does not pick up "--export-csv/10", nor "/10"
            // the figure for "/100000".
            if (key == std::string(name) + "/10") {
                small = peak;
            } else if (key == std::string(name) + "/100000") {
                large = peak;
            }
        }
        // Peaks of 12.0 and 15.5 MB print as +3.5 MB, the growth that comes with the longer
        // history.
        std::printf("  %-14s %+.1f MB\n", name, large - small);
    }
    std::printf("goals: --export, --export-csv and --import at most 2x the anchor; --export-chart at most 2x "
                "the anchor that writes the same chart\n");
    return 0;
}
