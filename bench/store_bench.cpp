// Measures one history-page access to the save store on a short and a long training history.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/date_time.h"
#include "store/save_store.h"

namespace {

namespace fs = std::filesystem;
using namespace corelyn;

constexpr int rows_per_page = 10;

// A save file with days recorded days of history, in a directory of its own that goes away with it.
class history_file {
public:
    explicit history_file(int days) : days_(days)
    {
        std::random_device seed;
        directory_ = fs::temp_directory_path() / ("corelyn_store_bench_" + std::to_string(::getpid()) + "_" +
                                                  std::to_string(days) + "_" + std::to_string(seed()));
        fs::create_directory(directory_);
        {
            save_store writer(directory_);
            store_access access = writer.open();
            date_time const first = make_date_time({2000, 1, 1}, 7, 30);
            for (int day = 0; day < days; ++day) {
                access.write_string(keys::date.section, day_key(day),
                                    date_text(date_of(add_days(first, day))));
                access.write_real(keys::dailytotal.section, day_key(day), 20 + day % 37);
            }
            access.write_real(keys::day.section, keys::day.name, days);
            if (access.close() != close_result::written) {
                std::fprintf(stderr, "could not write the benchmark's save file in %s\n", directory_.c_str());
                std::exit(1);
            }
        }
        store_ = std::make_unique<save_store>(directory_);
        // The first open parses the file; the app does that once, not every frame.
        (void)store_->open().close();
    }
    history_file(history_file const&) = delete;
    history_file& operator=(history_file const&) = delete;
    ~history_file()
    {
        store_.reset();
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    [[nodiscard]] save_store& store() { return *store_; }
    [[nodiscard]] int days() const { return days_; }

private:
    int days_;
    fs::path directory_;
    std::unique_ptr<save_store> store_;
};

// What the history screen does each frame: open, read the newest page of rows, close.
void history_page_access(benchmark::State& state, history_file* history)
{
    save_store& store = history->store();
    // The newest page: ten consecutive days ending at the newest one.
    double const newest = history->days() - 1;
    for (auto _ : state) {
        store_access access = store.open();
        for (int row = 0; row < rows_per_page; ++row) {
            std::string const key = day_key(newest - row);
            std::string date = access.read_string(keys::date.section, key, "");
            double total = access.read_real(keys::dailytotal.section, key, 0);
            benchmark::DoNotOptimize(date);
            benchmark::DoNotOptimize(total);
        }
        benchmark::DoNotOptimize(access.close());
    }
    state.counters["per_access"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    history_file small(10);
    history_file large(10000);
    benchmark::RegisterBenchmark("store_access/small_10_days", history_page_access, &small)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("store_access/large_10000_days", history_page_access, &large)
        ->Unit(benchmark::kMicrosecond);

    corelyn::bench::recording_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto const small_time = reporter.microseconds("store_access/small_10_days");
    auto const large_time = reporter.microseconds("store_access/large_10000_days");
    if (small_time && large_time) {
        std::printf("store access: small %.2f us, large %.2f us, ratio %.2f\n", *small_time, *large_time,
                    *large_time / *small_time);
    }
    return 0;
}
