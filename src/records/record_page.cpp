// The history pages' buttons, what each page draws, and the hand-overs between them.
#include "records/record_page.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <span>

#include "core/date_time.h"
#include "core/number_text.h"
#include "outreach/share_post.h"
#include "records/history.h"
#include "store/save_store.h"

namespace corelyn {
namespace {

using row = record_page::row;

constexpr row continue_band{.image = image::spr_continue,
                            .at = {320, 850},
                            .band = {.y = between(800, 900)},
                            .action = record_action::continue_home};
constexpr row share_band{.image = image::spr_fb,
                         .at = {320, 750},
                         .band = {.y = between(700, 800)},
                         .action = record_action::share};
// The page turns are texts, so their bands carry no image. They end below 699, so a press at
// y = 699 turns no page.
constexpr row next_full_width{.band = {.y = between(600, 699)}, .action = record_action::next};
// The split at 370 is the middle between the two text columns, (230 + 510) / 2, so each half holds
// one page-turn text.
constexpr row next_right{.band = {.x = above(370), .y = between(645, 699)}, .action = record_action::next};
constexpr row previous_left{.band = {.x = below(370), .y = between(645, 699)},
                            .action = record_action::previous};
// The last page's band ends at 675 instead of 699, so it is shorter than the one on the middle
// pages.
constexpr row previous_short{.band = {.x = below(370), .y = between(645, 675)},
                             .action = record_action::previous};

// Every band of every page needs arming, in the order the bands are tested.
constexpr screen_table first_table{arming::timer_0, {continue_band, share_band, next_full_width}};
// Pages 2 and 3 share this table, since both can turn either way. The first table has no previous
// and the last no next, which keeps the page numbers in range.
constexpr screen_table middle_table{arming::timer_0, {continue_band, share_band, next_right, previous_left}};
constexpr screen_table last_table{arming::timer_0, {continue_band, share_band, previous_short}};

// Row i of a page is drawn at first_row_y + i * 30; the checks below count on the same spacing.
constexpr int row_spacing = 30;
constexpr int date_x = 230;
constexpr int sum_x = 510;

// Holds all that differs between the pages. The table takes the presses while previous_y and
// next_y only place the texts, so a change to one needs the matching change to the other.
struct page_layout {
    screen_rows<record_action> table;
    int first_row;  // the page's top row in the history list
    int row_count;
    int first_row_y;
    bool shows_totals;
    int captions_y;                   // "Last 35 Training Days" and "Sit Ups Done"
    std::optional<int> previous_y{};  // "<<< Previous"
    std::optional<int> next_y{};      // "Next >>>"
};

// The pages show rows 0 to 4, 5 to 14, 15 to 24 and 25 to 34. The first has only five because the
// totals take up its upper part.
constexpr std::array<page_layout, record_page_count> pages{{
    {.table = first_table,
     .first_row = 0,
     .row_count = 5,
     .first_row_y = 480,
     .shows_totals = true,
     .captions_y = 450,
     .next_y = 630},
    {.table = middle_table,
     .first_row = 5,
     .row_count = 10,
     .first_row_y = 360,
     .shows_totals = false,
     .captions_y = 330,
     .previous_y = 660,
     .next_y = 660},
    {.table = middle_table,
     .first_row = 15,
     .row_count = 10,
     .first_row_y = 360,
     .shows_totals = false,
     .captions_y = 330,
     .previous_y = 660,
     .next_y = 660},
    {.table = last_table,
     .first_row = 25,
     .row_count = 10,
     .first_row_y = 360,
     .shows_totals = false,
     .captions_y = 330,
     .previous_y = 660},
}};

// Each page must start where the one before ended: next runs 0, 5, 15, 25, 35. A gap, an overlap
// or a wrong total stops the build.
constexpr bool pages_cover_the_list_in_order()
{
    int next = 0;
    for (page_layout const& page : pages) {
        if (page.first_row != next) {
            return false;
        }
        next += page.row_count;
    }
    return next == history_length;
}
static_assert(pages_cover_the_list_in_order(), "the pages show the 35 rows once each, newest first");
// Page 1 ends at 480 + 4 * 30 = 600, above its text at 630; page 4 ends at 360 + 9 * 30 = 630,
// above its text at 660. Pages 2 and 3 have the same rows and heights as page 4.
static_assert(pages[0].first_row_y + (pages[0].row_count - 1) * row_spacing == 600 &&
                  pages[3].first_row_y + (pages[3].row_count - 1) * row_spacing == 630,
              "the rows end above the page-turn texts");

// Page numbers start at 1 and the array at 0, so page 1 is pages[0]. Any other number is a
// caller's mistake, caught by the assert in debug builds.
page_layout const& layout_of(int page)
{
    assert(page >= 1 && page <= record_page_count && "pages are numbered 1 to 4");
    return pages[static_cast<std::size_t>(page - 1)];
}

}  // namespace

record_page::record_page(int page) : screen(kind::record_page, layout_of(page).table), page_(page) {}

// read_rows() and on_draw() index rows_ up to row_count without checking, so no layout may have
// more rows than most_rows.
static_assert(std::all_of(pages.begin(), pages.end(),
                          [](page_layout const& p) { return p.row_count <= record_page::most_rows; }),
              "a page keeps room for each of its rows");

// Only page 1 loads the counts; the other pages show the count it loaded, so all four agree.
void record_page::created(shell& s)
{
    // The counts must be loaded before read_rows(), which works out each row's day from
    // daysfollowed. The block also ends the opened store's life before read_rows() takes its view.
    if (page_ == 1) {
        auto store = s.store().open();
        s.g().total = store.read(keys::total);
        s.g().daysfollowed = store.read(keys::day);
    }
    read_rows(s);
}

// Timer 0 arms the page; timer 1 reads the rows again.
void record_page::timer_ran_out(shell& s, int timer)
{
    if (timer == 1) {
        read_rows(s);
    }
}

// Fills rows_ for on_draw() and sets timer 1 again on every call. That keeps the reading going:
// created() starts it and timer_ran_out() repeats it.
void record_page::read_rows(shell& s)
{
    page_layout const& page = layout_of(page_);
    auto view = s.store().view();
    // Opening the view looks at the file; the rows are read again only where it changed.
    std::pair<std::uint64_t, double> const source{view.generation(), s.g().daysfollowed};
    if (rows_source_ != source) {
        for (int i = 0; i < page.row_count; ++i) {
            // With 12 training days, the top row of page 2 is list row 5 and reads day 12 - 1 - 5
            // = 6. Its eighth row would be day -1, so it comes back blank, which also clears
            // anything an earlier read left there.
            rows_[static_cast<std::size_t>(i)] = read_history_row(view, s.g().daysfollowed, page.first_row + i);
        }
        rows_source_ = source;
    }
    // Closed before the timer is set, so the view is not held open between two reads.
    view.close();
    s.set_timer(1, rows_read_every_frames);
}

void record_page::act(shell& s, record_action const& action)
{
    switch (action) {
        case record_action::continue_home:
            // Any share post opened from this page is removed before the room changes; the
            // variant's name picks out those of the record pages.
            s.destroy_all(kind::share_post, name_of(share_variant::record));
            s.go_to_room(room::rm_start);
            break;
        case record_action::share: s.create<share_post>(share_variant::record); break;
        // Needs no range check, as only pages with a following page have a next band; previous is
        // likewise absent on page 1.
        case record_action::next: s.replace_self_with<record_page>(page_ + 1); break;
        case record_action::previous: s.replace_self_with<record_page>(page_ - 1); break;
    }
}

// Draws from the rows read earlier and the shared counts, and does not open the store.
void record_page::on_draw(canvas& c) const
{
    page_layout const& page = layout_of(page_);
    c.text(font::title, 320, 230, "Record");
    if (page.shows_totals) {
        c.text(font::body, date_x, 330, "Total Number of Sit Ups Done");
        c.text(font::body, sum_x, 330, total_text_(c.g.total));
        c.text(font::body, date_x, 360, "Total Number of Training Days");
        // Uses the same day_number() as the rows' days, so the count shown and the newest row
        // always agree.
        c.text(font::body, sum_x, 360, days_text_(day_number(c.g.daysfollowed)));
        c.text(font::body, date_x, 390, "Next Training Day");
        c.text(font::body, sum_x, 390,
               next_day_text_(c.g.nextworkout, [](double when) { return date_text(date_of(when)); }));
    }
    c.text(font::body, date_x, page.captions_y, "Last 35 Training Days");
    c.text(font::body, sum_x, page.captions_y, "Sit Ups Done");

    for (int i = 0; i < page.row_count; ++i) {
        int const y = page.first_row_y + i * row_spacing;
        history_row const& shown = rows_[static_cast<std::size_t>(i)];
        // Date and sum are tested apart, so a row can show just one of them, and a blank row still
        // keeps its place in the list.
        if (shown.date) {
            c.text(font::body, date_x, y, *shown.date);
        }
        if (shown.sum) {
            c.text(font::body, sum_x, y, *shown.sum);
        }
    }

    if (page.previous_y) {
        c.text(font::body, date_x, *page.previous_y, "<<< Previous");
    }
    if (page.next_y) {
        c.text(font::body, sum_x, *page.next_y, "Next >>>");
    }
    // The buttons are drawn from the same rows that the tables test for presses, so a picture and
    // its position stay defined in one place.
    c.draw(share_band);
    c.draw(continue_band);
}

}  // namespace corelyn
