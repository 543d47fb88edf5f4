// The monkey soak's event choice, its invariants over the live controllers and the save file,
// and the shrinking of a failing run.
#include "app/rooms.h"
#include "core/number_text.h"
#include "monkey.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <random>
#include <utility>

#include "core/drawing.h"
#include "platform/desktop/temporary_directory.h"
#include "shell/controller.h"
#include "store/save_store.h"
#include "training/progress_code.h"

namespace corelyn::soak {
namespace {

// Every run starts at the same wall-clock time, so a printed script replays the same.
replay::set_clock start_clock() { return {make_date_time({2026, 3, 5}, 9, 0)}; }

bool is_screen(kind k) { return k != kind::oControl && k != kind::share_post; }

controller const* live_screen(shell const& app)
{
    for (controller const* c : app.live()) {
        if (is_screen(c->what())) {
            return c;
        }
    }
    return nullptr;
}

bool is_whole(double value) { return std::isfinite(value) && std::nearbyint(value) == value; }

// Which version of the save file is on disk: a replacement is a new file, so its inode changes.
struct file_version {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    time_t modified_s = 0;
    long modified_ns = 0;
    bool operator==(file_version const&) const = default;
};

file_version version_of(std::filesystem::path const& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return {};
    }
    return {true, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

// Chooses the next event from what the live screen offers: presses mostly inside its bands or on
// their bounds, keys, waits long enough to arm a screen and now and then to outlast a rest, dialog
// answers while one is open, advert statuses, the platform and jumps of the clock.
class monkey {
public:
    explicit monkey(std::uint32_t seed) : random_(seed) {}

    command next(replay::session const& run)
    {
        if (run.dialog_open() && chance(0.2)) {
            if (chance(0.3)) {
                return replay::answer_dialog{false, 0};
            }
            constexpr std::array<int, 9> telling{-7, 0, 10, 11, 20, 21, 25, 1000, 2147483647};
            int const number = chance(0.6) ? telling[pick_index(telling.size())] : pick(-50, 60);
            return replay::answer_dialog{true, static_cast<double>(number)};
        }
        if (chance(0.03)) {
            constexpr std::array<char const*, 4> statuses{"Ready", "NotReady", "Loading", "ready"};
            return replay::set_ad_status{statuses[pick_index(statuses.size())]};
        }
        if (chance(0.01)) {
            return replay::set_platform{chance(0.5)};
        }
        if (chance(0.005)) {
            return replay::set_clock{random_time()};
        }
        if (chance(0.05)) {
            return replay::send_key{replay::key_names[pick_index(replay::key_names.size())].key};
        }
        if (chance(0.3)) {
            if (chance(0.003)) {
                return replay::wait_frames{pick(300, 3700)};
            }
            return replay::wait_frames{chance(0.85) ? pick(1, 20) : pick(20, 60)};
        }
        return aim(run);
    }

private:
    replay::press aim(replay::session const& run)
    {
        controller const* screen = live_screen(run.app());
        std::vector<rect> const bands = screen == nullptr ? std::vector<rect>{} : screen->bands();
        double const roll = unit();
        if (!bands.empty() && roll < 0.6) {
            return inside(bands[pick_index(bands.size())]);
        }
        if (!bands.empty() && roll < 0.75) {
            return on_a_bound(bands[pick_index(bands.size())]);
        }
        if (roll < 0.97) {
            return {pick(0, canvas_width - 1), pick(0, canvas_height - 1)};
        }
        return {pick(-100, canvas_width + 100), pick(-100, canvas_height + 100)};
    }

    // A value the span holds, on the canvas where the span reaches it.
    int within(span s, int size)
    {
        int const lo = std::max(s.first, 0);
        int const hi = std::min(s.last, size - 1);
        if (lo > hi) {
            return pick(0, size - 1);
        }
        return pick(lo, hi);
    }

    // One of the values a strict or inclusive bound turns on: the bound itself and its neighbour
    // inside, at either end.
    int near_bound(span s, int size)
    {
        std::array<long long, 4> const candidates{s.first - 1LL, s.first, s.last, s.last + 1LL};
        long long const v = candidates[pick_index(candidates.size())];
        if (v < -1 || v > size) {
            return within(s, size);
        }
        return static_cast<int>(v);
    }

    replay::press inside(rect b) { return {within(b.x, canvas_width), within(b.y, canvas_height)}; }

    replay::press on_a_bound(rect b)
    {
        bool const x_is_limited = b.x.first > 0 || b.x.last < canvas_width - 1;
        if (x_is_limited && chance(0.4)) {
            return {near_bound(b.x, canvas_width), within(b.y, canvas_height)};
        }
        return {within(b.x, canvas_width), near_bound(b.y, canvas_height)};
    }

    // Mostly ordinary moments, sometimes just before midnight at the end of a month or a year.
    date_time random_time()
    {
        int const year = pick(2020, 2040);
        if (chance(0.3)) {
            int const month = pick(1, 12);
            date_time const first_of_next =
                month == 12 ? make_date_time({year + 1, 1, 1}) : make_date_time({year, month + 1, 1});
            return first_of_next - pick(1, 30) / 86400.0;
        }
        return make_date_time({year, pick(1, 12), pick(1, 28)}, pick(0, 23), pick(0, 59), pick(0, 59));
    }

    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
    bool chance(double p) { return unit() < p; }
    int pick(int lo, int hi)
    {
        auto const range = static_cast<std::uint64_t>(static_cast<long long>(hi) - lo + 1);
        return static_cast<int>(lo + static_cast<long long>(random_() % range));
    }
    std::size_t pick_index(std::size_t size) { return static_cast<std::size_t>(random_() % size); }

    std::mt19937_64 random_;
};

// The invariants: after every frame exactly one screen and one advert controller live and no store
// access is open; after every event the save file holds a state the app could have written.
class checker {
public:
    checker(replay::session const& run, std::filesystem::path const& directory, extra_check const& extra)
        : run_(run), file_(directory / store_file_name), reader_(directory), extra_(extra)
    {
    }

    // Counted for the figures and checked; the first fault is kept.
    void after_frame()
    {
        ++figures_.frames;
        if (failure_) {
            return;
        }
        int screens = 0;
        int adverts = 0;
        for (controller const* c : run_.app().live()) {
            screens += is_screen(c->what()) ? 1 : 0;
            adverts += c->what() == kind::oControl ? 1 : 0;
        }
        if (screens != 1) {
            fail("exactly one screen controller is alive", std::to_string(screens) + " are");
        } else if (adverts != 1) {
            fail("the advert controller lives beside every screen", std::to_string(adverts) + " are alive");
        } else if (run_.store().access_open()) {
            fail("no store access is left open after a handler", "one is open");
        }
        note_screen();
    }

    std::optional<fault> after_event(std::size_t event)
    {
        event_ = event;
        ++figures_.events;
        if (!failure_) {
            check_file();
        }
        if (!failure_ && extra_) {
            if (auto const broken = extra_(run_)) {
                fail(*broken, "");
            }
        }
        controller const* screen = live_screen(run_.app());
        screen_before_ = screen == nullptr ? kind::count : screen->what();
        return failure_;
    }

    soak_figures const& figures() const { return figures_; }

private:
    void fail(std::string invariant, std::string detail)
    {
        failure_ = fault{event_, std::move(invariant), std::move(detail)};
    }

    void note_screen()
    {
        controller const* screen = live_screen(run_.app());
        if (screen == last_screen_ || screen == nullptr) {
            return;
        }
        last_screen_ = screen;
        std::string name(name_of(screen->what()));
        if (auto const n = screen->number()) {
            name += " " + std::to_string(*n);
        }
        ++figures_.screens_shown[name];
    }

    // Only a new version of the file can break these, so an unchanged file is not read again.
    void check_file()
    {
        file_version const now = version_of(file_);
        if (now == version_) {
            return;
        }
        version_ = now;
        ++figures_.store_writes;

        auto view = reader_.view();
        double const progress = view.read(keys::progress);
        double const total = view.read(keys::total);
        double const day = view.read(keys::day);
        std::string const values = "Total " + format(total) + ", Day " + format(day);
        if (!is_valid_code(progress)) {
            return fail("\"Progress\" is one of the 72 codes", format(progress));
        }
        if (!is_whole(total) || !is_whole(day) || total < 0 || day < 0) {
            return fail("\"Total\" and \"Day\" are whole numbers, 0 or more", values);
        }
        bool const reset = screen_before_ == kind::reset_screen && !now.exists;
        if (reset) {
            ++figures_.resets;
        } else if (total < total_ || day < day_) {
            return fail("\"Total\" and \"Day\" never decrease but by a reset",
                        values + " after Total " + format(total_) + ", Day " + format(day_));
        }
        if (day > day_ + 1) {
            return fail("\"Day\" grows by one day at a time", values + " after Day " + format(day_));
        }
        total_ = total;
        day_ = day;
        figures_.most_days = std::max(figures_.most_days, day);

        double sums = 0;
        for (double d = 0; d < day; ++d) {
            double const sum = view.read(keys::dailytotal, d);
            if (view.read(keys::date, d) == keys::date.fallback || !(sum > 0)) {
                return fail("each day below \"Day\" has its date and sum", "day " + format(d));
            }
            sums += sum;
        }
        if (view.read(keys::date, day) != keys::date.fallback || view.read(keys::dailytotal, day) != 0) {
            return fail("no day entry lies at or above \"Day\"", values);
        }
        if (total != sums + sets_under_way()) {
            return fail("\"Total\" is the days' sums and the finished sets of the day under way",
                        values + ", the days' sums " + format(sums));
        }
    }

    // The sets of today already added to "Total" while the workout goes on.
    double sets_under_way() const
    {
        controller const* screen = live_screen(run_.app());
        kind const k = screen == nullptr ? kind::count : screen->what();
        if (k != kind::set_screen && k != kind::rest_screen && k != kind::tutorial_screen) {
            return 0;
        }
        globals const& g = run_.app().g();
        return (g.set >= 2 ? g.set1 : 0) + (g.set >= 3 ? g.set2 : 0);
    }

    static std::string format(double value)
    {
        return std::isfinite(value) ? format_real(value) : "not finite";
    }

    replay::session const& run_;
    std::filesystem::path file_;
    save_store reader_;
    extra_check const& extra_;
    file_version version_;
    double total_ = 0;
    double day_ = 0;
    kind screen_before_ = kind::count;
    controller const* last_screen_ = nullptr;
    std::size_t event_ = 0;
    std::optional<fault> failure_;
    soak_figures figures_;
};

// A session on a fresh store with the checker watching, started at the soak's clock.
struct checked_session {
    explicit checked_session(extra_check const& extra)
        : directory("corelyn-soak-"),
          discard(nullptr),
          run(directory.path(), app_rooms, discard),
          check(run, directory.path(), extra)
    {
        run.after_each_frame([this] { check.after_frame(); });
        run.run(start_clock());
    }

    temporary_directory directory;
    std::ostream discard;
    replay::session run;
    checker check;
};

// Waits next to each other as one wait: the same frames, one event fewer.
std::vector<command> joined_waits(std::vector<command> const& events)
{
    std::vector<command> out;
    out.reserve(events.size());
    for (command const& c : events) {
        auto const* wait = std::get_if<replay::wait_frames>(&c);
        auto* before = out.empty() ? nullptr : std::get_if<replay::wait_frames>(&out.back());
        if (wait != nullptr && before != nullptr) {
            before->frames += wait->frames;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

run_result soak(std::uint32_t seed, long count, extra_check const& extra)
{
    checked_session session(extra);
    monkey chooser(seed);
    run_result result;
    result.events.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        result.events.push_back(chooser.next(session.run));
        session.run.run(result.events.back());
        if (auto const broken = session.check.after_event(result.events.size() - 1)) {
            result.failure = broken;
            break;
        }
    }
    result.figures = session.check.figures();
    return result;
}

std::optional<fault> replay_events(std::span<command const> events, extra_check const& extra)
{
    checked_session session(extra);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (session.run.run(events[i])) {
            return std::nullopt;
        }
        if (auto const broken = session.check.after_event(i)) {
            return broken;
        }
    }
    return std::nullopt;
}

std::vector<command> shrink(std::vector<command> events, std::string const& invariant,
                            extra_check const& extra, long max_events)
{
    long replayed = 0;
    // The list up to the event that broke the invariant, or nothing if it no longer breaks it.
    auto const still_fails = [&](std::vector<command> candidate) -> std::optional<std::vector<command>> {
        replayed += static_cast<long>(candidate.size());
        auto const broken = replay_events(candidate, extra);
        if (!broken || broken->invariant != invariant) {
            return std::nullopt;
        }
        candidate.resize(broken->event + 1);
        return candidate;
    };
    auto const spent = [&] { return replayed >= max_events; };

    if (auto const cut = still_fails(events)) {
        events = *cut;
    } else {
        return events;
    }
    // A fault usually needs only the last few events from a fresh start; trying the shortest
    // tails first spares replaying a long run many times over.
    for (std::size_t tail = 16; tail < events.size() && !spent(); tail *= 2) {
        if (auto const cut = still_fails({events.end() - static_cast<std::ptrdiff_t>(tail), events.end()})) {
            events = *cut;
            break;
        }
    }
    // Takes a candidate, with its neighbouring waits joined, if it still fails.
    auto const take = [&](std::vector<command> const& candidate) {
        if (auto const cut = still_fails(joined_waits(candidate))) {
            events = *cut;
            return true;
        }
        return false;
    };
    bool shorter = true;
    while (shorter && !spent()) {
        shorter = false;
        for (std::size_t chunk = std::max<std::size_t>(events.size() / 2, 1); chunk >= 1 && !spent();
             chunk /= 2) {
            for (std::size_t i = 0; i < events.size() && !spent();) {
                std::vector<command> candidate = events;
                auto const from = candidate.begin() + static_cast<std::ptrdiff_t>(i);
                candidate.erase(from, from + static_cast<std::ptrdiff_t>(std::min(chunk, events.size() - i)));
                if (take(candidate)) {
                    shorter = true;
                } else {
                    i += chunk;
                }
            }
        }
        // A press or key that only clicks still takes its frame, which the arming of what follows
        // counts on; as a wait of one frame it keeps the timing and can join the waits beside it.
        for (std::size_t i = 0; i < events.size() && !spent(); ++i) {
            if (std::holds_alternative<replay::press>(events[i]) || std::holds_alternative<replay::send_key>(events[i])) {
                std::vector<command> candidate = events;
                candidate[i] = replay::wait_frames{1};
                shorter = take(candidate) || shorter;
            }
        }
        // Each wait as short as it can be: a search for the fewest frames that still fail.
        for (std::size_t i = 0; i < events.size() && !spent(); ++i) {
            auto const* wait = std::get_if<replay::wait_frames>(&events[i]);
            if (wait == nullptr) {
                continue;
            }
            long fails_at = wait->frames;
            long passes_at = 0;
            while (fails_at - passes_at > 1 && !spent()) {
                long const middle = passes_at + (fails_at - passes_at) / 2;
                std::vector<command> candidate = events;
                std::get<replay::wait_frames>(candidate[i]).frames = middle;
                if (still_fails(candidate)) {
                    fails_at = middle;
                } else {
                    passes_at = middle;
                }
            }
            if (fails_at != wait->frames) {
                std::vector<command> candidate = events;
                std::get<replay::wait_frames>(candidate[i]).frames = fails_at;
                shorter = take(candidate) || shorter;
            }
        }
    }
    return events;
}

std::string script_of(std::span<command const> events)
{
    std::string out = replay::script_line_text(start_clock()) + "\n";
    for (command const& c : events) {
        out += replay::script_line_text(c) + "\n";
    }
    return out;
}

}  // namespace corelyn::soak
