// Measures loading the reminder file in the order the app writes it and in the reverse order,
// against a bare reader of the same file's fire times, and the memory a loaded list costs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "core/number_text.h"
#include "platform/desktop/reminders.h"
#include "store/file_replace.h"
#include "store/ini_text.h"

namespace {

namespace fs = std::filesystem;
using namespace corelyn;

// The reminders as the app writes them, earliest first or latest first.
std::string reminder_text(long count, bool falling)
{
    std::string text;
    for (long i = 0; i < count; ++i) {
        long const step = falling ? count - i : i;
        append_ini_section(text, "reminder " + std::to_string(i + 1));
        append_ini_entry(text, "Fire", format_real(46000.0 + static_cast<double>(step) / 1000.0), false);
        append_ini_entry(text, "Title", "Time to Workout!", true);
        append_ini_entry(text, "Body", "Every sit-up counts.", true);
        append_ini_entry(text, "Data", "daily_reward", true);
    }
    return text;
}

// The densest file a hand could make: a fire time and nothing else in each reminder.
std::string bare_text(long count)
{
    std::string text;
    for (long i = 0; i < count; ++i) {
        append_ini_section(text, "reminder " + std::to_string(i + 1));
        append_ini_entry(text, "Fire", format_real(46000.0 + static_cast<double>(i) / 1000.0), false);
    }
    return text;
}

// The yardstick: read the file, pick out every fire time and sort them, keeping no text at all.
class fire_times final : public ini_line_reader {
public:
    void section(std::string_view) override {}
    void entry(ini_entry const& line) override
    {
        if (line.key == "Fire") {
            if (std::optional<double> const at = parse_real(line.value)) {
                times.push_back(*at);
            }
        }
    }
    std::vector<double> times;
};

void load_reminders(benchmark::State& state, fs::path const* directory)
{
    posix_file_system files;
    for (auto _ : state) {
        std::optional<reminder_list> list = reminder_list::load(files, *directory);
        benchmark::DoNotOptimize(list->size());
    }
}

void read_fire_times(benchmark::State& state, fs::path const* directory)
{
    posix_file_system files;
    for (auto _ : state) {
        std::optional<std::string> text = read_file(files, *directory / reminder_file_name);
        fire_times reader;
        scan_ini(*text, reader);
        std::stable_sort(reader.times.begin(), reader.times.end());
        benchmark::DoNotOptimize(reader.times.data());
    }
}

long peak_kilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs in a process of its own: loads the list and prints how much the peak resident memory grew
// while it did, in kilobytes.
int measure_memory(char const* directory)
{
    long const before = peak_kilobytes();
    posix_file_system files;
    std::optional<reminder_list> const list = reminder_list::load(files, directory);
    if (!list) {
        std::fprintf(stderr, "cannot read the reminders in %s\n", directory);
        return 1;
    }
    benchmark::DoNotOptimize(&list);
    std::printf("%ld\n", peak_kilobytes() - before);
    return 0;
}

std::optional<double> peak_bytes_of_loading(fs::path const& directory)
{
    std::string const command =
        fs::read_symlink("/proc/self/exe").string() + " --measure-memory " + directory.string();
    std::unique_ptr<FILE, int (*)(FILE*)> child(::popen(command.c_str(), "r"), ::pclose);
    long kilobytes = 0;
    if (!child || std::fscanf(child.get(), "%ld", &kilobytes) != 1) {
        return std::nullopt;
    }
    return static_cast<double>(kilobytes) * 1024.0;
}

struct subject {
    std::string name;
    fs::path directory;
    std::size_t size = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--measure-memory") {
        return measure_memory(argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    std::random_device seed;
    fs::path const root = fs::temp_directory_path() / ("corelyn_reminders_bench_" + std::to_string(::getpid()) +
                                                       "_" + std::to_string(seed()));
    fs::create_directory(root);
    std::vector<std::unique_ptr<subject>> subjects;
    auto const add = [&](std::string const& name, std::string const& text) {
        auto made = std::make_unique<subject>(subject{name, root / name, text.size()});
        fs::create_directory(made->directory);
        posix_file_system files;
        if (!replace_file(files, made->directory / reminder_file_name, text)) {
            std::fprintf(stderr, "cannot write %s\n", made->directory.c_str());
            std::exit(1);
        }
        // Side by side, so that both see the same state of a shared, noisy machine.
        benchmark::RegisterBenchmark(("load/" + name).c_str(), load_reminders, &made->directory)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("fire_times/" + name).c_str(), read_fire_times, &made->directory)
            ->Unit(benchmark::kMillisecond);
        subjects.push_back(std::move(made));
    };
    for (long const count : {100'000L, 400'000L}) {
        for (bool const falling : {false, true}) {
            add(std::to_string(count) + (falling ? "_falling" : "_rising"), reminder_text(count, falling));
        }
    }
    add("1000000_bare_rising", bare_text(1'000'000));

    bench::recording_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (auto const& s : subjects) {
        auto const load = reporter.microseconds("load/" + s->name);
        auto const anchor = reporter.microseconds("fire_times/" + s->name);
        std::optional<double> const peak = peak_bytes_of_loading(s->directory);
        if (load && anchor) {
            std::printf("%-20s %5.1f MB: load %8.1f ms, fire times alone %8.1f ms, ratio %.2f; "
                        "peak memory %.2f bytes per byte of file\n",
                        s->name.c_str(), static_cast<double>(s->size) / 1e6, *load / 1000.0, *anchor / 1000.0,
                        *load / *anchor, peak ? *peak / static_cast<double>(s->size) : 0.0);
        }
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
