// Measures the two ways a history page can get its rows, side by side: read from the store on
// every frame, or read once when the page is created; and checks which of them still shows the
// file as it is after it was edited outside the app.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "bench_support.h"
#include "core/date_time.h"
#include "platform/desktop/temporary_directory.h"
#include "platform/replay/replay_platform.h"
#include "records/history.h"
#include "records/record_page.h"
#include "shell/canvas.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace {

using namespace corelyn;

// Page 2: ten rows, twenty reads, the most any page makes.
constexpr int first_row = 5;
constexpr int row_count = 10;
using page_rows = std::array<history_row, row_count>;

// A save file of days training days in a directory of its own.
class history_file {
public:
    explicit history_file(int days) : directory_("corelyn-rows-bench-"), days_(days)
    {
        if (directory_.path().empty()) {
            std::fprintf(stderr, "cannot create a directory for the benchmark\n");
            std::exit(1);
        }
        write(std::nullopt);
        store_ = std::make_unique<save_store>(directory_.path(), [] {
            return make_date_time({2026, 12, 23}, 9, 30);
        });
        // The first open parses the file; the app does that once, not every frame.
        store_->view().close();
    }

    // Writes the file as another program would, optionally with the top row of page 2 changed.
    void write(std::optional<std::string> const& edited_date) const
    {
        std::string text = "[save1]\nDay=" + std::to_string(days_) + "\n[Date]\n";
        date_time const first = make_date_time({2000, 1, 1}, 7, 30);
        int const edited_day = days_ - 1 - first_row;
        for (int day = 0; day < days_; ++day) {
            std::string const date =
                day == edited_day && edited_date ? *edited_date : date_text(date_of(add_days(first, day)));
            text += std::to_string(day) + "=" + date + "\n";
        }
        text += "[Dailytotal]\n";
        for (int day = 0; day < days_; ++day) {
            text += std::to_string(day) + "=" + std::to_string(20 + day % 37) + "\n";
        }
        std::ofstream(directory_.path() / store_file_name, std::ios::binary | std::ios::trunc) << text;
    }

    save_store& store() { return *store_; }
    int days() const { return days_; }

private:
    temporary_directory directory_;
    int days_;
    std::unique_ptr<save_store> store_;
};

// The drawing state a page draws into, as the shell keeps it from frame to frame.
struct frame_canvas {
    explicit frame_canvas(history_file& file) : store(file.store()) { vars.daysfollowed = file.days(); }
    // The canvas of one frame, drawing over the items of the frame before.
    canvas next() { return canvas(list, current, vars, store_reader(store)); }
    store_reader reader() { return store_reader(store); }

    save_store& store;
    draw_list list;
    colour current = colour::black;
    globals vars;
};

page_rows read_rows(store_reader const& reader, double days)
{
    page_rows rows;
    auto view = reader.open();
    for (int i = 0; i < row_count; ++i) {
        rows[static_cast<std::size_t>(i)] = read_history_row(view, days, first_row + i);
    }
    view.close();
    return rows;
}

void draw_rows(canvas& c, page_rows const& rows)
{
    for (int i = 0; i < row_count; ++i) {
        history_row const& shown = rows[static_cast<std::size_t>(i)];
        if (shown.date) {
            c.text(font::body, 230, 360 + 30 * i, *shown.date);
        }
        if (shown.sum) {
            c.text(font::body, 510, 360 + 30 * i, *shown.sum);
        }
    }
}

// One frame's rows when the page reads them as it draws.
void rows_every_frame(benchmark::State& state, history_file* file)
{
    frame_canvas frame(*file);
    for (auto _ : state) {
        canvas out = frame.next();
        draw_rows(out, read_rows(frame.reader(), frame.vars.daysfollowed));
        benchmark::DoNotOptimize(frame.list.items.data());
    }
}

// One frame's rows when the page read them once, on creation.
void rows_once_on_creation(benchmark::State& state, history_file* file)
{
    frame_canvas frame(*file);
    page_rows const rows = read_rows(frame.reader(), frame.vars.daysfollowed);
    for (auto _ : state) {
        canvas out = frame.next();
        draw_rows(out, rows);
        benchmark::DoNotOptimize(frame.list.items.data());
    }
}

// A whole frame of the app while page 2 is shown: timers, the advert controller's step, drawing.
void whole_frame_on_page_2(benchmark::State& state, history_file* file)
{
    // The replay platform without a trace: no frame on the page writes a trace line anyway.
    std::ostream discard(nullptr);
    replay::replay_platform device(discard, make_date_time({2026, 12, 23}, 9, 30));
    shell app(device, file->store(), app_rooms);
    auto const wait = [&app](int frames) {
        for (int i = 0; i < frames; ++i) {
            app.run_frame({});
        }
    };
    wait(16);
    app.run_frame({{point{320, 780}}});
    wait(15);
    app.run_frame({{point{320, 650}}});
    wait(15);
    auto const live = app.live();
    bool const on_page_2 = std::any_of(live.begin(), live.end(), [](controller const* c) {
        return c->what() == kind::record_page && c->number() == 2;
    });
    if (!on_page_2) {
        state.SkipWithError("the presses did not lead to page 2");
        return;
    }
    for (auto _ : state) {
        app.run_frame({});
        benchmark::DoNotOptimize(app.drawing().items.data());
    }
}

// Whether each way of reading shows a row that another program changed while the page is shown.
void report_outside_edit(history_file& file)
{
    frame_canvas frame(file);
    page_rows const on_creation = read_rows(frame.reader(), frame.vars.daysfollowed);
    file.write("edited outside");
    page_rows const now = read_rows(frame.reader(), frame.vars.daysfollowed);
    bool const every_frame_shows = now[0].date == "edited outside";
    bool const once_shows = on_creation[0].date == "edited outside";
    file.write(std::nullopt);
    std::printf("after an outside edit: every frame shows it: %s; once on creation shows it: %s\n",
                every_frame_shows ? "yes" : "no", once_shows ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    history_file short_history(40);
    history_file long_history(10000);
    struct variant {
        char const* name;
        void (*run)(benchmark::State&, history_file*);
    };
    constexpr variant variants[] = {
        {"rows_every_frame", rows_every_frame},
        {"rows_once_on_creation", rows_once_on_creation},
        {"whole_frame_on_page_2", whole_frame_on_page_2},
    };
    // Interleaved, so that both ways see the same state of a shared, noisy machine.
    for (history_file* file : {&short_history, &long_history}) {
        for (variant const& v : variants) {
            std::string const name = std::string(v.name) + "/" + std::to_string(file->days()) + "_days";
            benchmark::RegisterBenchmark(name.c_str(), v.run, file)->Unit(benchmark::kMicrosecond);
        }
    }

    bench::recording_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (history_file* file : {&short_history, &long_history}) {
        std::string const days = std::to_string(file->days()) + "_days";
        auto const every = reporter.microseconds("rows_every_frame/" + days);
        auto const once = reporter.microseconds("rows_once_on_creation/" + days);
        auto const frame = reporter.microseconds("whole_frame_on_page_2/" + days);
        if (every && once && frame) {
            // At 30 frames a second a frame lasts 33,333 us.
            std::printf(
                "%s: rows every frame %.2f us, once on creation %.2f us, ratio %.1f, difference %.2f us "
                "(%.3f %% of a frame); a whole frame on page 2 as shipped %.2f us\n",
                days.c_str(), *every, *once, *every / *once, *every - *once,
                (*every - *once) / 33333.0 * 100.0, *frame);
        }
    }
    report_outside_edit(short_history);
    return 0;
}
