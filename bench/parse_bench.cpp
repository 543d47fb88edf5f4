// Measures how fast a save file parses and how much memory its parsed form costs, per size and shape.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "store/file_replace.h"
#include "store/hash_index.h"
#include "store/ini_text.h"

namespace {

namespace fs = std::filesystem;
using namespace corelyn;

constexpr std::size_t megabyte = 1'000'000;

// A long, real history: the five single values and two entries per training day.
std::string history_text(std::size_t size)
{
    std::string text = "[save1]\nProgress=231\nTotal=123456\nDay=0\nNextworkout=46379.5\nFirsttime=0\n";
    std::string dates = "\n[Date]\n";
    std::string totals = "\n[Dailytotal]\n";
    for (long day = 0; text.size() + dates.size() + totals.size() < size; ++day) {
        std::string const key = std::to_string(day);
        dates += key + "=\"" + std::to_string(1 + day % 28) + "/" + std::to_string(1 + day % 12) + "/" +
                 std::to_string(2000 + day / 365) + "\"\n";
        totals += key + "=" + std::to_string(20 + day % 37) + "\n";
    }
    return text + dates + totals;
}

// A hostile but valid file: a section of its own for every value, the most costly shape per byte.
std::string sections_text(std::size_t size)
{
    std::string text;
    for (long n = 0; text.size() < size; ++n) {
        text += "[" + std::to_string(n) + "]\nv=1\n";
    }
    return text;
}

// One key over and over: every line but the first repeats it.
std::string same_key_text(std::size_t size)
{
    std::string text = "[s]\n";
    while (text.size() < size) {
        text += "a=\n";
    }
    return text;
}

// One empty section name over and over.
std::string same_section_text(std::size_t size)
{
    std::string text;
    while (text.size() < size) {
        text += "[\n";
    }
    return text;
}

// Keys chosen against the index's hash as far as a file's author can know it: the hash is keyed by
// a secret of the parsing process, so the author can only guess a key (all zero here) and pick
// 8-byte keys that under it would all start their search in the first sixteenth of the table.
std::string crafted_text(std::size_t size)
{
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
    hash_key const guessed{};
    std::string text = "[c]\n";
    std::string key(8, ' ');
    for (std::uint64_t n = 0; text.size() < size; ++n) {
        for (std::size_t i = 0; i < key.size(); ++i) {
            key[i] = letters[(n >> (6 * i)) & 63];
        }
        // The entries of the first section: salt 1.
        if (keyed_hash(guessed, 1, key) >> 60 == 0) {
            text += key;
            text += "=1\n";
        }
    }
    return text;
}

// The n-th of the shortest texts made of letters: every one-letter text first, then every two-letter one.
std::string nth_text(std::size_t n, std::string_view letters)
{
    std::string text;
    for (++n; n > 0; n = (n - 1) / letters.size()) {
        text += letters[(n - 1) % letters.size()];
    }
    return text;
}

// What may start a key, or go in a section name, where the line holds nothing else: no blank, no
// '=', no character that starts a comment or a section, no ']'.
constexpr std::string_view name_letters = "!\"$%&'()*+,-./0123456789:<>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ\\^_`abcdefghijklmnopqrstuvwxyz{|}~";

// The most entries a byte can hold, none a repeat: every one-letter key under each of many sections.
std::string shortest_text(std::size_t size, char line_end)
{
    std::string text;
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += '[';
        text += nth_text(n, name_letters);
        text += line_end;
        for (char const key : name_letters) {
            text += key;
            text += '=';
            text += line_end;
        }
    }
    return text;
}

std::string shortest_text(std::size_t size) { return shortest_text(size, '\n'); }

// Every one-byte key from '0' to 'z' under each of many sections with four-letter names: more
// section lines a byte than shortest, each looked up before the keys after it can be.
std::string four_letter_sections_text(std::size_t size)
{
    std::string text;
    for (unsigned n = 0; text.size() < size; ++n) {
        text += '[';
        for (unsigned place = 1; place < 26 * 26 * 26 * 26; place *= 26) {
            text += static_cast<char>('A' + n / place % 26);
        }
        text += '\n';
        for (char key = '0'; key <= 'z'; ++key) {
            if (key != '=' && key != ';' && key != '[') {
                text += key;
                text += "=\n";
            }
        }
    }
    return text;
}

// The same with a carriage return alone at the end of each line, as old editors save.
std::string shortest_cr_text(std::size_t size) { return shortest_text(size, '\r'); }

// A new section for every entry, with the shortest names there are.
std::string tiny_sections_text(std::size_t size)
{
    std::string text;
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += '[' + nth_text(n, name_letters) + "\nk=\n";
    }
    return text;
}

// Section lines alone, every name new.
std::string empty_sections_text(std::size_t size)
{
    std::string text;
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += '[' + nth_text(n, name_letters) + '\n';
    }
    return text;
}

// Lines that hold a key and nothing else, so no line is an entry.
std::string key_only_text(std::size_t size)
{
    std::string text = "[s]\n";
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += nth_text(n, name_letters) + '\n';
    }
    return text;
}

// Lines of 64 KiB, a different key on each.
std::string long_lines_text(std::size_t size)
{
    std::string text = "[s]\n";
    std::string const value(64 * 1024, 'v');
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += nth_text(n, name_letters) + '=' + value + '\n';
    }
    return text;
}

// Sixty-byte keys that differ only in their last bytes, so every comparison runs the whole key.
std::string last_bytes_text(std::size_t size)
{
    std::string text = "[s]\n";
    std::string const prefix(60, 'k');
    for (std::size_t n = 0; text.size() < size; ++n) {
        std::string const last = nth_text(n, name_letters);
        text += prefix + std::string(4 - last.size(), '_') + last + "=\n";
    }
    return text;
}

// Two sections in turn, one new key each time, then the whole of it again: every line of the second
// half repeats an entry whose section is found from records interleaved with the other's.
std::string alternating_text(std::size_t size)
{
    std::string half;
    for (std::size_t n = 0; half.size() < size / 2; ++n) {
        std::string const key = nth_text(n, name_letters);
        half += "[\n" + key + "=\n[a\n" + key + "=\n";
    }
    return half + half;
}

// Every key twice, the second time with another value, which then replaces the first.
std::string rewritten_text(std::size_t size)
{
    std::string first = "[s]\n";
    std::string second;
    for (std::size_t n = 0; first.size() + second.size() < size; ++n) {
        std::string const key = nth_text(n, name_letters);
        first += key + "=\n";
        second += key + "=1\n";
    }
    return first + second;
}

struct shape {
    char const* name;
    std::string (*make)(std::size_t);
};

// The realistic history comes first: every other shape's time is given as a multiple of its time.
constexpr shape shapes[] = {{"history", history_text},
                            {"sections", sections_text},
                            {"crafted", crafted_text},
                            {"a=", same_key_text},
                            {"[", same_section_text},
                            {"shortest", shortest_text},
                            {"shortest_cr", shortest_cr_text},
                            {"four_letter_sections", four_letter_sections_text},
                            {"tiny_sections", tiny_sections_text},
                            {"empty_sections", empty_sections_text},
                            {"key_only", key_only_text},
                            {"long_lines", long_lines_text},
                            {"last_bytes", last_bytes_text},
                            {"alternating", alternating_text},
                            {"rewritten", rewritten_text}};
constexpr std::size_t sizes[] = {1 * megabyte, 64 * megabyte};

std::string label(shape const& s, std::size_t size)
{
    return std::string(s.name) + "_" + std::to_string(size / megabyte) + "MB";
}

// The history's run just before the shape's, which the shape's time is divided by.
std::string anchor_label(shape const& s, std::size_t size)
{
    return label(shapes[0], size) + "/before_" + label(s, size);
}

void parse(benchmark::State& state, std::string const* text)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::string copy = *text;
        state.ResumeTiming();
        auto document = std::make_unique<ini_document>(parse_ini(std::move(copy)));
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text->size()));
}

long peak_kilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs in a process of its own: reads the file as the store does, parses it, and prints how much the
// peak resident memory grew while it did, in kilobytes.
int measure_memory(char const* file)
{
    long const before = peak_kilobytes();
    posix_file_system files;
    std::optional<std::string> text = read_file(files, file);
    if (!text) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return 1;
    }
    ini_document const document = parse_ini(std::move(*text));
    benchmark::DoNotOptimize(&document);
    std::printf("%ld\n", peak_kilobytes() - before);
    return 0;
}

// The peak memory growth of a fresh process parsing path, in bytes.
std::optional<double> peak_bytes_of_parsing(fs::path const& path)
{
    std::string const command =
        fs::read_symlink("/proc/self/exe").string() + " --measure-memory " + path.string();
    std::unique_ptr<FILE, int (*)(FILE*)> child(::popen(command.c_str(), "r"), ::pclose);
    long kilobytes = 0;
    if (!child || std::fscanf(child.get(), "%ld", &kilobytes) != 1) {
        return std::nullopt;
    }
    return static_cast<double>(kilobytes) * 1024.0;
}

// Prints as usual and keeps each benchmark's bytes per second.
class recording_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            // A single run, or the median of repeated ones (--benchmark_repetitions).
            bool const median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
                auto const rate = run.counters.find("bytes_per_second");
                if (rate != run.counters.end()) {
                    bytes_per_second[run.run_name.function_name] = rate->second.value;
                }
            }
        }
    }

    std::map<std::string, double> bytes_per_second;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--measure-memory") {
        return measure_memory(argv[2]);
    }
    // A file of 64 MB parses once in the default time, so one pause of the machine would decide its
    // figure: each is the median of three runs unless the command line says how many.
    bool const repetitions_given = std::any_of(argv + 1, argv + argc, [](char const* argument) {
        return std::string_view(argument).starts_with("--benchmark_repetitions");
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }

    std::random_device seed;
    fs::path const directory =
        fs::temp_directory_path() /
        ("corelyn_parse_bench_" + std::to_string(::getpid()) + "_" + std::to_string(seed()));
    fs::create_directory(directory);
    struct subject {
        shape const* kind;
        std::string name;
        std::size_t size;
        std::string text;
        fs::path file;
    };
    std::vector<std::unique_ptr<subject>> subjects;
    std::map<std::size_t, std::string const*> histories;
    for (shape const& s : shapes) {
        for (std::size_t const size : sizes) {
            if (&s != &shapes[0]) {
                // The history again just before each shape, so that a shape and its anchor run
                // side by side and not minutes apart on a machine whose speed drifts.
                benchmark::internal::Benchmark* const anchor =
                    benchmark::RegisterBenchmark(("parse/" + anchor_label(s, size)).c_str(), parse, histories.at(size))
                        ->Unit(benchmark::kMillisecond);
                if (!repetitions_given) {
                    anchor->Repetitions(3)->ReportAggregatesOnly(true);
                }
            }
            auto made = std::make_unique<subject>();
            made->kind = &s;
            made->name = label(s, size);
            made->size = size;
            made->text = s.make(size);
            made->file = directory / (made->name + ".ini");
            posix_file_system files;
            if (!replace_file(files, made->file, made->text)) {
                std::fprintf(stderr, "cannot write %s\n", made->file.c_str());
                return 1;
            }
            benchmark::internal::Benchmark* const run =
                benchmark::RegisterBenchmark(("parse/" + made->name).c_str(), parse, &made->text)
                    ->Unit(benchmark::kMillisecond);
            if (!repetitions_given) {
                run->Repetitions(3)->ReportAggregatesOnly(true);
            }
            if (&s == &shapes[0]) {
                histories[size] = &made->text;
            }
            subjects.push_back(std::move(made));
        }
    }

    recording_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Each shape against the realistic history of the same size, parsed just before it.
    for (auto const& s : subjects) {
        auto const rate = reporter.bytes_per_second.find("parse/" + s->name);
        if (rate == reporter.bytes_per_second.end()) {
            continue;  // left out by --benchmark_filter
        }
        auto anchor = reporter.bytes_per_second.find("parse/" + anchor_label(*s->kind, s->size));
        if (anchor == reporter.bytes_per_second.end()) {
            anchor = reporter.bytes_per_second.find("parse/" + label(shapes[0], s->size));
        }
        std::optional<double> const peak = peak_bytes_of_parsing(s->file);
        double const megabytes = static_cast<double>(s->text.size()) / megabyte;
        std::printf("parse %-26s %5.1f MB: %7.1f MB/s", s->name.c_str(), megabytes, rate->second / megabyte);
        if (anchor != reporter.bytes_per_second.end()) {
            std::printf(", %5.2f x the history's time", anchor->second / rate->second);
        }
        std::printf(", peak memory %5.2f bytes per byte of file\n",
                    peak ? *peak / static_cast<double>(s->text.size()) : 0.0);
    }
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    return 0;
}
