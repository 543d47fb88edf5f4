// The history pages over hand-written save files: which days each page shows, the two columns,
// damaged values, the bands of every page, arming, share requests, and that nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app_fixture.h"
#include "core/date_time.h"
#include "core/number_text.h"
#include "records/history.h"
#include "records/record_page.h"

namespace corelyn {

// Failures show a row as its two columns.
void PrintTo(history_row const& row, std::ostream* out)
{
    *out << "{" << (row.date ? '"' + row.date->substr(0, 40) + '"' : "blank") << ", "
         << (row.sum ? '"' + *row.sum + '"' : "blank") << "}";
}

namespace {

constexpr int armed_after = 14;  // frames to wait after a page appears before a press acts

struct history_app : testing::app_fixture {
    // Opens the history and turns to the page, waiting out each page's arming.
    void show_page(int target)
    {
        open_history();
        frames(armed_after);
        for (int p = 1; p < target; ++p) {
            if (p == 1) {
                press(320, 650);
            } else {
                press(500, 660);
            }
            frames(armed_after);
        }
        ASSERT_EQ(page(), target);
    }

    // The rows the page drew, top to bottom.
    std::vector<history_row> rows() const
    {
        int const top = page() == 1 ? 480 : 360;
        int const count = page() == 1 ? 5 : 10;
        std::vector<history_row> shown;
        for (int i = 0; i < count; ++i) {
            history_row r;
            auto const dates = texts_at(230, top + 30 * i);
            auto const sums = texts_at(510, top + 30 * i);
            EXPECT_LE(dates.size(), 1U);
            EXPECT_LE(sums.size(), 1U);
            if (!dates.empty()) {
                EXPECT_EQ(dates[0].font, font::body);
                EXPECT_EQ(dates[0].alignment, align::centre);
                r.date = dates[0].text;
            }
            if (!sums.empty()) {
                EXPECT_EQ(sums[0].font, font::body);
                r.sum = sums[0].text;
            }
            shown.push_back(r);
        }
        return shown;
    }

    std::string text_at(int x, int y) const
    {
        auto const found = texts_at(x, y);
        return found.size() == 1 ? found[0].text : "<" + std::to_string(found.size()) + " texts>";
    }
};

// Every day in [first, last] carries an entry that names its key, so a page that asks for the
// wrong key shows the wrong name. Keys below 0 are written too: a page must never show them.
std::string marked_days(std::string const& day_text, long first, long last)
{
    std::string dates = "[Date]\n";
    std::string sums = "[Dailytotal]\n";
    for (long k = first; k <= last; ++k) {
        dates += std::to_string(k) + "=d" + std::to_string(k) + "\n";
        sums += std::to_string(k) + "=" + std::to_string(k + 100) + "\n";
    }
    return "[save1]\nTotal=25\nDay=" + day_text + "\n" + dates + sums;
}

history_row marked(long k) { return {"d" + std::to_string(k), std::to_string(k + 100)}; }

struct keys_case {
    char const* day_text;  // "Day" as the file holds it
    long fixture_days;     // around which day the file holds marked entries
    int page;
    std::optional<long> top_key;  // the key of the page's top row, if it shows one
    int filled;                   // rows from the top that show a day; the rest are blank
};

constexpr keys_case keys_cases[] = {
    {"0", 0, 1, {}, 0},
    {"0", 0, 4, {}, 0},
    {"3", 3, 1, 2, 3},
    {"3", 3, 2, {}, 0},
    {"3", 3, 4, {}, 0},
    {"40", 40, 1, 39, 5},
    {"40", 40, 2, 34, 10},
    {"40", 40, 3, 24, 10},
    {"40", 40, 4, 14, 10},
    {"35", 35, 4, 9, 10},
    {"36", 36, 4, 10, 10},
    {"6", 6, 2, 0, 1},
    {"-3", 0, 1, {}, 0},
    {"abc", 0, 1, {}, 0},
    // A fractional count is taken as the whole number shown above the list, rounded up as day keys are.
    {"3.5", 4, 1, 3, 4},
    {"2.4", 2, 1, 2, 3},
    {"-0.4", 0, 1, {}, 0},
    // Large counts and exponent notation in the file still give plain decimal keys.
    {"1000000", 1000000, 1, 999999, 5},
    {"1e6", 1000000, 4, 999974, 10},
};

TEST(record_pages, show_the_days_below_the_count_newest_first_and_nothing_below_key_0)
{
    for (keys_case const& c : keys_cases) {
        SCOPED_TRACE(std::string("Day=") + c.day_text + " page " + std::to_string(c.page));
        history_app h;
        std::string const file =
            marked_days(c.day_text, std::max(-3L, c.fixture_days - 45), c.fixture_days + 5);
        h.write_save_file(file);
        h.show_page(c.page);
        std::vector<history_row> expected(c.page == 1 ? 5 : 10);
        for (int i = 0; i < c.filled; ++i) {
            expected[static_cast<std::size_t>(i)] = marked(*c.top_key - i);
        }
        EXPECT_EQ(h.rows(), expected);
        EXPECT_EQ(h.save_file_text(), file) << "a history page never writes the store";
    }
}

TEST(record_pages, page_one_shows_the_counts_as_whole_numbers)
{
    struct counts_case {
        char const* total;
        char const* day;
        char const* total_shown;
        char const* days_shown;
    };
    constexpr counts_case cases[] = {
        {"25", "3", "25", "3"},        {"100000", "1000000", "100000", "1000000"},
        {"1e5", "36", "100000", "36"}, {"12.6", "3.5", "13", "4"},
        {"-7", "-3", "-7", "-3"},      {"-0.2", "abc", "0", "0"},
    };
    for (counts_case const& c : cases) {
        SCOPED_TRACE(std::string("Total=") + c.total + " Day=" + c.day);
        history_app h;
        h.write_save_file(std::string("[save1]\nTotal=") + c.total + "\nDay=" + c.day + "\n");
        h.open_history();
        EXPECT_EQ(h.text_at(510, 330), c.total_shown);
        EXPECT_EQ(h.text_at(510, 360), c.days_shown);
    }

    history_app huge;
    huge.write_save_file("[save1]\nDay=1e300\n");
    huge.open_history();
    std::string const shown = huge.text_at(510, 360);
    EXPECT_EQ(shown.size(), 301U);
    EXPECT_EQ(shown.find_first_not_of("0123456789"), std::string::npos) << shown.substr(0, 40);
    EXPECT_EQ(huge.rows(), std::vector<history_row>(5));
}

struct entry_case {
    std::optional<std::string> date;  // the line's value as the file holds it, or no line
    std::optional<std::string> sum;
    history_row shown;
};

TEST(record_pages, decide_the_date_and_the_sum_of_a_row_each_by_itself)
{
    std::string const long_date(2000, '7');
    std::vector<entry_case> const cases = {
        {"1/2/2026", "0", {"1/2/2026", {}}},
        {{}, "15", {{}, "15"}},
        {"None", "-4", {}},
        {"", "12.6", {"", "13"}},
        {"<b>&amp; 31/2/-5 ;rm -rf", "0.3", {"<b>&amp; 31/2/-5 ;rm -rf", {}}},
        {long_date, "abc", {long_date, {}}},
        {"  None  ", "1e3", {{}, "1000"}},
        {"\"None\"", "7.5", {{}, "8"}},
        {"none", "-0.2", {"none", {}}},
        {{}, {}, {}},
    };
    std::string dates = "[Date]\n";
    std::string sums = "[Dailytotal]\n";
    int const days = static_cast<int>(cases.size());
    for (int i = 0; i < days; ++i) {
        std::string const key = std::to_string(days - 1 - i);
        auto const& c = cases[static_cast<std::size_t>(i)];
        if (c.date) {
            dates += key + "=" + *c.date + "\n";
        }
        if (c.sum) {
            sums += key + "=" + *c.sum + "\n";
        }
    }
    history_app h;
    std::string const file = "[save1]\nDay=" + std::to_string(days) + "\n" + dates + sums;
    h.write_save_file(file);
    h.show_page(1);
    std::vector<history_row> shown = h.rows();
    h.press(320, 650);
    h.frames(1);
    std::vector<history_row> const second = h.rows();
    shown.insert(shown.end(), second.begin(), second.begin() + (days - 5));
    for (int i = 0; i < days; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(shown[static_cast<std::size_t>(i)], cases[static_cast<std::size_t>(i)].shown);
    }
    EXPECT_EQ(h.save_file_text(), file);
}

TEST(record_pages, page_one_shows_the_next_training_day_the_menu_loaded)
{
    struct next_case {
        std::optional<std::string> stored;
        char const* shown;
    };
    std::vector<next_case> const cases = {
        {{}, "23/12/2026"},  // the recording platform's clock
        {format_real(make_date_time({2027, 1, 4}, 18, 5)), "4/1/2027"},
        {format_real(make_date_time({2026, 3, 5})), "5/3/2026"},
        {"abc", "23/12/2026"},
    };
    for (next_case const& c : cases) {
        SCOPED_TRACE(c.stored.value_or("no key"));
        history_app h;
        h.write_save_file("[save1]\n" + (c.stored ? "Nextworkout=" + *c.stored + "\n" : std::string()));
        h.open_history();
        EXPECT_EQ(h.text_at(510, 390), c.shown);
    }
}

enum class outcome { stays, home, share, page_1, page_2, page_3, page_4 };

struct band_case {
    int page;
    int x;
    int y;
    outcome result;
};

constexpr band_case band_cases[] = {
    // What every page has: continue and share.
    {1, 320, 900, outcome::stays},
    {1, 320, 899, outcome::home},
    {1, 0, 801, outcome::home},
    {1, 320, 800, outcome::stays},
    {1, 639, 799, outcome::share},
    {1, 320, 701, outcome::share},
    {1, 320, 700, outcome::stays},
    {3, 320, 801, outcome::home},
    {3, 320, 701, outcome::share},
    {4, 320, 899, outcome::home},
    {4, 320, 799, outcome::share},
    // Page 1: next over the whole width, up to 699.
    {1, 320, 699, outcome::stays},
    {1, 0, 698, outcome::page_2},
    {1, 639, 601, outcome::page_2},
    {1, 320, 600, outcome::stays},
    {1, 100, 660, outcome::page_2},
    // Pages 2 and 3: the band from 645 to 699 split at x 370, which belongs to neither.
    {2, 369, 660, outcome::page_1},
    {2, 370, 660, outcome::stays},
    {2, 371, 660, outcome::page_3},
    {2, 100, 646, outcome::page_1},
    {2, 100, 645, outcome::stays},
    {2, 100, 698, outcome::page_1},
    {2, 100, 699, outcome::stays},
    {2, 639, 698, outcome::page_3},
    {2, 500, 645, outcome::stays},
    {2, 500, 699, outcome::stays},
    {2, 320, 620, outcome::stays},
    {3, 369, 698, outcome::page_2},
    {3, 371, 646, outcome::page_4},
    {3, 370, 680, outcome::stays},
    // Page 4: only previous, from 645 to 675 on the left.
    {4, 369, 674, outcome::page_3},
    {4, 0, 646, outcome::page_3},
    {4, 100, 675, outcome::stays},
    {4, 100, 680, outcome::stays},
    {4, 100, 645, outcome::stays},
    {4, 370, 660, outcome::stays},
    {4, 500, 660, outcome::stays},
    {4, 320, 620, outcome::stays},
};

TEST(record_pages, take_each_band_strictly_inside_its_bounds_on_every_page)
{
    for (band_case const& c : band_cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        history_app h;
        h.show_page(c.page);
        int const clicks = h.device.clicks;
        h.press(c.x, c.y);
        EXPECT_EQ(h.device.clicks, clicks + 1);
        EXPECT_EQ(h.live(kind::share_post).size(), c.result == outcome::share ? 1U : 0U);
        EXPECT_EQ(h.app.current_room(), c.result == outcome::home ? room::rm_start : room::rm_record);
        std::optional<int> expected_page;
        switch (c.result) {
            case outcome::home: break;
            case outcome::stays:
            case outcome::share: expected_page = c.page; break;
            case outcome::page_1: expected_page = 1; break;
            case outcome::page_2: expected_page = 2; break;
            case outcome::page_3: expected_page = 3; break;
            case outcome::page_4: expected_page = 4; break;
        }
        EXPECT_EQ(h.page(), expected_page);
    }
}

TEST(record_pages, take_no_band_for_fifteen_frames_after_every_page_switch)
{
    history_app h;
    h.open_history();
    // Page 1 appeared in this frame; its next band acts on the fifteenth frame of its life.
    for (auto const& [x, y, from, to] : {std::tuple{320, 650, 1, 2},
                                         {500, 660, 2, 3},
                                         {500, 660, 3, 4},
                                         {100, 660, 4, 3},
                                         {100, 660, 3, 2},
                                         {100, 660, 2, 1}}) {
        SCOPED_TRACE("from page " + std::to_string(from));
        h.press(x, y);
        h.frames(armed_after - 2);
        h.press(x, y);
        EXPECT_EQ(h.page(), from);
        h.press(x, y);
        EXPECT_EQ(h.page(), to);
    }
    h.press(320, 750);
    h.press(320, 850);
    EXPECT_TRUE(h.live(kind::share_post).empty());
    EXPECT_EQ(h.app.current_room(), room::rm_record);
}

TEST(record_pages, share_requests_live_across_page_switches_until_continue)
{
    history_app h;
    h.write_save_file("[save1]\nTotal=25\nDay=3\n");
    h.show_page(1);
    h.press(320, 750);
    h.press(320, 750);
    ASSERT_EQ(h.live(kind::share_post).size(), 2U);
    for (auto const* request : h.live(kind::share_post)) {
        EXPECT_EQ(request->variant(), "record");
    }
    ASSERT_EQ(h.device.social_network_.dialogs.size(), 2U);
    EXPECT_EQ(h.device.social_network_.dialogs[1].fields.at(0).value,
              "I have done a total of 25 sit ups in 3 training days.");

    h.press(320, 650);
    h.frames(armed_after);
    h.press(500, 660);
    h.frames(armed_after);
    ASSERT_EQ(h.page(), 3);
    EXPECT_EQ(h.live(kind::share_post).size(), 2U);
    h.press(320, 850);
    EXPECT_TRUE(h.live(kind::share_post).empty());
    EXPECT_EQ(h.app.current_room(), room::rm_start);
    EXPECT_EQ(h.live(kind::menu_screen).size(), 1U);
}

TEST(record_pages, only_page_one_loads_the_counts_and_every_page_follows_the_file_within_a_second)
{
    history_app h;
    h.write_save_file(marked_days("3", 0, 2));
    h.show_page(1);
    EXPECT_EQ(h.rows()[0], marked(2));

    // Edited outside the app while the page is shown: the rows follow within a second, the
    // counts loaded on creation stay until page 1 is created again.
    h.write_save_file("[save1]\nTotal=99\nDay=40\n[Date]\n2=edited by hand\n[Dailytotal]\n39=5\n");
    h.frames(record_page::rows_read_every_frames);
    EXPECT_EQ(h.rows()[0], (history_row{"edited by hand", {}}));
    EXPECT_EQ(h.text_at(510, 330), "25");
    EXPECT_EQ(h.text_at(510, 360), "3");

    h.press(320, 650);
    h.frames(armed_after);
    EXPECT_EQ(h.rows(), std::vector<history_row>(10)) << "page 2 counts from the 3 days page 1 loaded";
    h.press(100, 660);
    EXPECT_EQ(h.page(), 1);
    EXPECT_EQ(h.text_at(510, 330), "99");
    EXPECT_EQ(h.text_at(510, 360), "40");
    EXPECT_EQ(h.rows()[0], (history_row{{}, "5"}));

    std::filesystem::remove(h.save_file());
    h.frames(record_page::rows_read_every_frames);
    EXPECT_EQ(h.rows(), std::vector<history_row>(5));
    EXPECT_FALSE(h.save_file_text()) << "reading never creates the file";
}

}  // namespace
}  // namespace corelyn
