// The history pages' buttons, what each page draws, and the hand-overs between them.
#include "records/record_page.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <span>

#include "core/date_time.h"
#include "outreach/share_post.h"
#include "records/history.h"
#include "store/save_store.h"

namespace corelyn {
namespace {

using row = record_page::row;
constexpr auto armed = arming_need::armed;

constexpr row continue_band{image::spr_continue, 320,   850,
                            {between(800, 900)}, armed, record_action::continue_home};
constexpr row share_band{image::spr_fb, 320, 750, {between(700, 800)}, armed, record_action::share};
// The page turns are texts, so their bands carry no image. They end below 699, so a press at
// y = 699 turns no page.
constexpr row next_full_width{std::nullopt, 510, 630, {between(600, 699)}, armed, record_action::next};
constexpr row next_right{std::nullopt, 510, 660, {between(645, 699), above(370)}, armed, record_action::next};
constexpr row previous_left{std::nullopt,           230, 660, {between(645, 699), below(370)}, armed,
                            record_action::previous};
constexpr row previous_short{std::nullopt,           230, 660, {between(645, 675), below(370)}, armed,
                             record_action::previous};

// In the order the bands are tested.
constexpr std::array first_buttons{continue_band, share_band, next_full_width};
constexpr std::array middle_buttons{continue_band, share_band, next_right, previous_left};
constexpr std::array last_buttons{continue_band, share_band, previous_short};
static_assert(bands_are_disjoint(first_buttons) && bands_are_disjoint(middle_buttons) &&
                  bands_are_disjoint(last_buttons),
              "a page's bands must not overlap");
static_assert(images_fit_their_bands(first_buttons) && images_fit_their_bands(middle_buttons) &&
                  images_fit_their_bands(last_buttons),
              "every page image lies inside its band");

constexpr int row_spacing = 30;
constexpr int date_x = 230;
constexpr int sum_x = 510;
constexpr int body_font = 3;

struct page_layout {
    std::span<row const> buttons;
    int first_row;  // the page's top row in the history list
    int row_count;
    int first_row_y;
    bool shows_totals;
    int captions_y;  // "Last 35 Training Days" and "Sit Ups Done"
    bool shows_previous;
    std::optional<int> next_y;  // "Next >>>"
};

constexpr std::array<page_layout, record_page_count> pages{{
    {first_buttons, 0, 5, 480, true, 450, false, 630},
    {middle_buttons, 5, 10, 360, false, 330, true, 660},
    {middle_buttons, 15, 10, 360, false, 330, true, 660},
    {last_buttons, 25, 10, 360, false, 330, true, std::nullopt},
}};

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
static_assert(pages[0].first_row_y + (pages[0].row_count - 1) * row_spacing == 600 &&
                  pages[3].first_row_y + (pages[3].row_count - 1) * row_spacing == 630,
              "the rows end above the page-turn texts");

page_layout const& layout_of(int page)
{
    assert(page >= 1 && page <= record_page_count && "pages are numbered 1 to 4");
    return pages[static_cast<std::size_t>(page - 1)];
}

}  // namespace

record_page::record_page(int page) : screen(kind::record_page, layout_of(page).buttons, 0), page_(page) {}

// Only page 1 loads the counts; the other pages show the count it loaded, so all four agree.
void record_page::created(shell& s)
{
    if (page_ != 1) {
        return;
    }
    auto store = s.store().open();
    s.g().total = store.read(keys::total);
    s.g().daysfollowed = store.read(keys::day);
}

void record_page::act(shell& s, record_action const& action)
{
    switch (action) {
        case record_action::continue_home:
            s.destroy_all(kind::share_post, name_of(share_variant::record));
            s.go_to_room(room::rm_start);
            break;
        case record_action::share: s.create<share_post>(share_variant::record); break;
        case record_action::next:
            s.create<record_page>(page_ + 1);
            s.destroy_self();
            break;
        case record_action::previous:
            s.create<record_page>(page_ - 1);
            s.destroy_self();
            break;
    }
}

void record_page::on_draw(canvas& c) const
{
    page_layout const& page = layout_of(page_);
    c.text(1, 320, 230, "Record");
    if (page.shows_totals) {
        c.text(body_font, date_x, 330, "Total Number of Sit Ups Done");
        c.text(body_font, sum_x, 330, whole_text(c.g.total));
        c.text(body_font, date_x, 360, "Total Number of Training Days");
        c.text(body_font, sum_x, 360, whole_text(day_number(c.g.daysfollowed)));
        c.text(body_font, date_x, 390, "Next Training Day");
        c.text(body_font, sum_x, 390, date_text(date_of(c.g.nextworkout)));
    }
    c.text(body_font, date_x, page.captions_y, "Last 35 Training Days");
    c.text(body_font, sum_x, page.captions_y, "Sit Ups Done");

    auto view = c.store.open();
    for (int i = 0; i < page.row_count; ++i) {
        int const y = page.first_row_y + i * row_spacing;
        history_row const shown = read_history_row(view, c.g.daysfollowed, page.first_row + i);
        if (shown.date) {
            c.text(body_font, date_x, y, *shown.date);
        }
        if (shown.sum) {
            c.text(body_font, sum_x, y, *shown.sum);
        }
    }
    view.close();

    if (page.shows_previous) {
        c.text(body_font, date_x, 660, "<<< Previous");
    }
    if (page.next_y) {
        c.text(body_font, sum_x, *page.next_y, "Next >>>");
    }
    c.draw(share_band);
    c.draw(continue_band);
}

}  // namespace corelyn
