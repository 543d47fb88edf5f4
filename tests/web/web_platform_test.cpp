// The web platform's rules without a browser: the save file in browser storage under the real
// store, and the page's frames, presses, keys and dialog answers under the real shell.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/rooms.h"
#include "platform/common/web_share.h"
#include "platform/web/web_app.h"
#include "platform/web/web_files.h"
#include "shell/links.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace corelyn {
namespace {

// --- the save file in browser storage ---

// Browser storage as a test sets it up: it may refuse to be read, or refuse writes (a full quota).
struct storage_state {
    // Without a value there is no file at all, which read() reports as missing; an empty string
    // would still be a file that is found.
    std::optional<std::string> bytes;
    bool refuse_reads = false;
    bool refuse_writes = false;
    // Tells a store that the bytes may have changed. write() and remove() raise it, but a test
    // that sets bytes directly must raise it by hand if the store has already read them.
    std::uint64_t version = 1;
    // Counts only the writes that were accepted: a refused write and a remove() leave it alone.
    int writes = 0;
};

// Keeps no bytes of its own, so two of these on one storage_state act as two pages sharing a
// browser's storage. The state is held by reference and must outlive every store built on it.
class test_storage final : public stored_file {
public:
    explicit test_storage(storage_state& state) : state_(state) {}

    contents read() override
    {
        // Refusal is checked before the bytes, so a file that exists but cannot be read is never
        // reported as missing. The store must tell the two apart: after missing it may write a new
        // file, after refused it may not.
        if (state_.refuse_reads) {
            return {status::refused, {}};
        }
        return state_.bytes ? contents{status::found, *state_.bytes} : contents{status::missing, {}};
    }
    bool write(std::string_view bytes) override
    {
        // Returns before anything is touched, so after a refused write the old bytes, the version
        // and the count all stand.
        if (state_.refuse_writes) {
            return false;
        }
        ++state_.writes;
        state_.bytes = std::string(bytes);
        ++state_.version;
        return true;
    }
    bool remove() override
    {
        // Removing what is not there also succeeds, and refuse_writes has no say here.
        state_.bytes.reset();
        ++state_.version;
        return true;
    }
    std::uint64_t version() override { return state_.version; }

private:
    storage_state& state_;
};

// Each call builds a store with nothing in memory yet, so calling it again on the same state plays
// a page reload. The date and time are fixed, so no result depends on the day the test runs.
save_store store_on(storage_state& state)
{
    auto files = std::make_shared<browser_file_system>("/savedata.ini", std::make_unique<test_storage>(state));
    return save_store("/", std::move(files), [] { return make_date_time({2026, 12, 23}, 9, 30); });
}

TEST(browser_save_file, a_writing_close_stores_the_whole_file_in_one_write_that_a_new_page_reads_back)
{
    storage_state state;
    {
        // The block ends this store's life before the reload below, so what is read back can only
        // have come from the storage.
        save_store store = store_on(state);
        auto access = store.open();
        access.write(keys::total, 120);
        access.write(keys::progress, 523);
        EXPECT_EQ(access.close(), close_result::written);
    }
    ASSERT_TRUE(state.bytes);
    // Two keys were written but the storage saw one write: changes gather in memory until close()
    // sends the whole file.
    EXPECT_EQ(state.writes, 1);
    EXPECT_NE(state.bytes->find("Total=120"), std::string::npos) << *state.bytes;

    // A reload: a fresh store on the same storage.
    save_store reloaded = store_on(state);
    auto view = reloaded.view();
    EXPECT_EQ(view.read(keys::total), 120);
    EXPECT_EQ(view.read(keys::progress), 523);
}

TEST(browser_save_file, a_refused_write_keeps_the_old_file_and_the_next_writing_close_stores_everything)
{
    storage_state state;
    save_store store = store_on(state);
    {
        auto access = store.open();
        access.write(keys::total, 10);
        ASSERT_EQ(access.close(), close_result::written);
    }
    // A copy, because the bytes themselves may change in the steps that follow.
    std::string const old_file = *state.bytes;

    state.refuse_writes = true;
    {
        auto access = store.open();
        access.write(keys::total, 20);
        EXPECT_EQ(access.close(), close_result::failed);
    }
    EXPECT_EQ(*state.bytes, old_file);
    EXPECT_EQ(store.view().read(keys::total), 20) << "the change stays in memory";

    state.refuse_writes = false;
    {
        auto access = store.open();
        // Only the day is changed in this access. The total of 20 left over from the failed close
        // has to go out with it, which the fresh store below proves by reading both.
        access.write(keys::day, 1);
        EXPECT_EQ(access.close(), close_result::written);
    }
    save_store reloaded = store_on(state);
    EXPECT_EQ(reloaded.view().read(keys::total), 20);
    EXPECT_EQ(reloaded.view().read(keys::day), 1);
}

TEST(browser_save_file, storage_that_cannot_be_read_gives_the_defaults_and_is_never_written)
{
    storage_state state;
    state.bytes = "[save1]\nTotal=99\n";
    // The bytes are there but out of reach, so the total reads as the default 0 and not as 99.
    state.refuse_reads = true;
    save_store store = store_on(state);
    EXPECT_EQ(store.view().read(keys::total), 0);
    {
        auto access = store.open();
        access.write(keys::total, 5);
        EXPECT_EQ(access.close(), close_result::failed);
    }
    // Writing here would replace a file the store never saw with defaults plus one change, and the
    // 99 in it would be lost.
    EXPECT_EQ(state.writes, 0);
    EXPECT_EQ(*state.bytes, "[save1]\nTotal=99\n");
    EXPECT_EQ(store.view().read(keys::total), 5) << "the run goes on with its changes in memory";
}

TEST(browser_save_file, another_tabs_write_is_read_at_the_next_access)
{
    storage_state state;
    save_store store = store_on(state);
    EXPECT_EQ(store.view().read(keys::total), 0);
    state.bytes = "[save1]\nTotal=42\n";
    EXPECT_EQ(store.view().read(keys::total), 0) << "the same version is not read again";
    // This stands in for the other tab's write, which would raise the version along with the
    // bytes. Until it rises the store answers from memory, so the total stays 0 with 42 already
    // stored.
    ++state.version;
    EXPECT_EQ(store.view().read(keys::total), 42);
}

TEST(browser_save_file, removing_the_store_empties_the_storage)
{
    storage_state state;
    state.bytes = "[save1]\nTotal=42\n";
    save_store store = store_on(state);
    EXPECT_TRUE(store.remove());
    // The optional itself must be empty: the file is gone, not just cut down to no text.
    EXPECT_FALSE(state.bytes);
    EXPECT_EQ(store.view().read(keys::total), 0);
    EXPECT_TRUE(store.remove()) << "a store already gone counts as removed";
}

// --- the page's frames ---

// The page as a test sees it: what was painted, opened, asked and clicked.
class test_page final : public web_host {
public:
    void paint(draw_list const& drawing, house_ads_look adverts, std::optional<focus_look> ring) override
    {
        paints.push_back(drawing);
        last_adverts = adverts;
        last_ring = ring;
    }
    // Other sounds are ignored, so the tests can use this count as the number of presses that
    // reached a screen.
    void play(sound s) override { clicks += s == sound::snd_click ? 1 : 0; }
    std::uint32_t random_seed() override { return 1; }
    date_time local_time() override { return make_date_time({2026, 12, 23}, 9, 30); }
    // The address is copied into a string, as the view need not stay valid after the call.
    void open_page(std::string_view address) override { pages.emplace_back(address); }
    void keep_screen_on() override {}
    bool on_ios() override { return ios; }
    void open_dialog(int request, std::string_view prompt, int preset) override
    {
        dialogs.push_back({request, std::string(prompt), preset});
    }
    void schedule(notification const& note) override { reminders.push_back(note); }
    void share(shared_post const& post) override { shares.push_back(post); }
    void ask_to_notify() override { ++asks; }
    void show_pressed(focus_look const& face) override { pressed.push_back(face); }

    struct dialog {
        int request;
        std::string prompt;
        int preset;
    };
    bool ios = false;
    // Holds each painted frame in order, so its size counts the paints. The adverts and the ring
    // beside it keep only their latest look.
    std::vector<draw_list> paints;
    house_ads_look last_adverts;
    std::optional<focus_look> last_ring;
    int clicks = 0;
    std::vector<std::string> pages;
    std::vector<dialog> dialogs;
    std::vector<notification> reminders;
    std::vector<shared_post> shares;
    int asks = 0;
    std::vector<focus_look> pressed;
};

// The page, the storage and the clock are declared before the app because the app uses all three:
// they are built first and destroyed last.
struct page_fixture {
    test_page page;
    storage_state storage;
    std::chrono::steady_clock::time_point clock{};
    // The clock function captures this fixture's address, so a fixture must not be copied or
    // moved. A test passes time by adding to clock; running frames does not move it.
    web_app app{page, app_rooms,
                std::make_shared<browser_file_system>("/savedata.ini", std::make_unique<test_storage>(storage)),
                [this] { return clock; }};
};

// Gives the frame of the first icon in the drawing, or -1 if there is none, which no expected icon
// frame equals.
int icon_frame(draw_list const& drawing)
{
    for (draw_item const& item : drawing.items) {
        if (auto const* picture = std::get_if<image_item>(&item); picture && picture->id == image::spr_icon) {
            return picture->frame;
        }
    }
    return -1;
}

// The menu's training button, where a press takes it.
constexpr point training_button{320, 570};
// Past the menu's 15 frames of arming.
constexpr int armed_after = 16;

TEST(web_frames, only_the_last_due_frame_is_painted_and_only_when_it_changed)
{
    page_fixture f;
    f.app.advance(1);
    ASSERT_EQ(f.page.paints.size(), 1U);
    EXPECT_EQ(f.app.app().frame(), 1);

    // The menu's icon turns every eighth frame; the seven frames between draw the same picture.
    f.app.advance(1);
    // This is frame 3, and (3 - 1) / 8 is 0 just as it was for frame 1, so there is nothing new to
    // paint.
    f.app.advance(1);
    EXPECT_EQ(f.page.paints.size(), 1U);

    // A hidden tab comes back 20 frames later: they all run, one is painted.
    f.app.advance(20);
    EXPECT_EQ(f.app.app().frame(), 23);
    ASSERT_EQ(f.page.paints.size(), 2U);
    // Frames 1 to 8 show icon 0, 9 to 16 icon 1 and 17 to 24 icon 2; here 22 / 8 % 4 gives 2.
    // Painting any frame before the 17th would show a different icon.
    EXPECT_EQ(icon_frame(f.page.paints.back()), (23 - 1) / 8 % 4);

    // A batch of no frames must leave the frame count where it is.
    f.app.advance(0);
    EXPECT_EQ(f.app.app().frame(), 23);
}

TEST(web_frames, a_press_reaches_the_last_frame_of_the_next_batch_and_no_earlier_one)
{
    page_fixture f;
    f.app.advance(armed_after);
    f.app.press(training_button);
    // Runs frames 17 to 21, and the waiting press goes to frame 21.
    f.app.advance(5);
    EXPECT_EQ(f.page.clicks, 1);
    EXPECT_EQ(f.app.app().current_room(), room::rm_training);
    f.app.advance(5);
    EXPECT_EQ(f.page.clicks, 1) << "a press is handed to one frame only";
}

TEST(web_frames, a_press_in_an_unarmed_batch_acts_only_if_its_last_frame_is_armed)
{
    struct press_case {
        int before;  // frames run before the press
        int batch;   // the frames of the batch the press waits for
        bool acts;
    };
    press_case const cases[] = {
        {1, 14, false},  // the press lands on frame 15: still unarmed
        {1, 15, true},   // frame 16: armed, although the batch began unarmed
        {10, 10, true},
    };
    for (press_case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.batch);
        page_fixture f;
        f.app.advance(c.before);
        f.app.press(training_button);
        f.app.advance(c.batch);
        // The click sounds even where the press does not act, so the count shows that the press
        // arrived and the room shows whether it was taken.
        EXPECT_EQ(f.page.clicks, 1);
        EXPECT_EQ(f.app.app().current_room() == room::rm_training, c.acts);
    }
}

TEST(web_frames, the_fitness_test_is_asked_on_the_page_and_its_answer_reaches_the_next_frame)
{
    page_fixture f;
    f.app.advance(armed_after);
    f.app.press(training_button);
    f.app.advance(1);
    ASSERT_EQ(f.page.dialogs.size(), 1U);
    // The number is taken from the page, as an answer counts only if it carries the number of the
    // open request.
    int const request = f.page.dialogs[0].request;

    // While the dialog is open the page takes no presses, as the window's modal panel does.
    f.app.press(point{320, 750});
    f.app.answer(request + 1, true, 50);  // no such request
    f.app.answer(request, true, 50);
    f.app.answer(request, true, 10);  // answered already
    EXPECT_EQ(f.storage.writes, 0) << "nothing runs between frames";
    f.app.advance(1);
    EXPECT_EQ(f.page.clicks, 1) << "the press on the start band went nowhere";
    ASSERT_TRUE(f.storage.bytes);
    EXPECT_NE(f.storage.bytes->find("Firsttime=0"), std::string::npos) << *f.storage.bytes;
    // Comes from the answer of 50: neither the answer to another request nor the late answer of 10
    // may take its place.
    EXPECT_NE(f.storage.bytes->find("Progress=113"), std::string::npos) << *f.storage.bytes;
}

TEST(web_frames, the_adverts_take_their_presses_at_once_and_escape_closes_the_interstitial)
{
    page_fixture f;
    f.app.advance(armed_after);
    ASSERT_TRUE(f.page.last_adverts.banner);

    f.app.press(point{320, 50});
    // Checked before any frame runs. Browsers may block a page opened outside the user's gesture,
    // so the banner cannot wait for the next frame as a screen's button does.
    ASSERT_EQ(f.page.pages.size(), 1U) << "the page opens while the press is a user's gesture";
    EXPECT_EQ(f.page.pages[0], address_of(link::full_version, false));
    f.app.advance(1);
    EXPECT_EQ(f.page.clicks, 0) << "the screen never saw it";
    EXPECT_FALSE(f.app.key("Escape")) << "nothing to close yet";
    // The interstitial arrives after its load time and shows over the menu.
    f.clock += house_ads::default_ready_after;
    // Moving the clock shows nothing by itself; it takes a frame to notice that the load time is
    // over.
    f.app.advance(1);
    ASSERT_TRUE(f.page.last_adverts.panel);
    f.app.press(training_button);
    f.app.advance(1);
    EXPECT_EQ(f.page.clicks, 0) << "the panel takes every press";
    EXPECT_EQ(f.page.pages.size(), 1U);
    std::size_t const painted = f.page.paints.size();
    EXPECT_TRUE(f.app.key("Escape"));
    EXPECT_FALSE(f.page.last_adverts.panel);
    // No advance() came between the key and this check, so the key itself caused the paint.
    EXPECT_EQ(f.page.paints.size(), painted + 1) << "closing it shows the screen at once";
}

TEST(web_frames, the_keyboard_moves_over_the_panels_buttons_and_then_the_screens)
{
    page_fixture f;
    f.app.advance(1);
    f.clock += house_ads::default_ready_after;
    // With the frame run before the clock moved this makes 16, so the menu is armed by the time
    // the panel is gone.
    f.app.advance(armed_after - 1);
    ASSERT_TRUE(f.page.last_adverts.panel);

    // The first key shows the ring on the close button; the next moves it to the panel's action.
    EXPECT_TRUE(f.app.key("Tab"));
    ASSERT_TRUE(f.page.last_ring);
    EXPECT_TRUE(f.page.last_ring->on_panel);
    // Only the centre is compared, which leaves the ring free to differ in size from close_box;
    // the ring on the action must match its box exactly.
    EXPECT_TRUE(f.page.last_ring->outline.holds(close_box.centre()));
    EXPECT_TRUE(f.app.key("Tab"));
    EXPECT_EQ(f.page.last_ring->outline, action_box);
    EXPECT_TRUE(f.app.key("Enter"));
    // Enter on the action does two things at once: it opens the page and closes the panel.
    EXPECT_FALSE(f.page.last_adverts.panel);
    EXPECT_EQ(f.page.pages, std::vector<std::string>{std::string(address_of(link::full_version, false))});

    // The ring goes on showing on the menu, on its first button, until a pointer is used.
    EXPECT_FALSE(f.app.key("a"));
    ASSERT_TRUE(f.page.last_ring);
    EXPECT_TRUE(f.page.last_ring->outline.holds(training_button));
    f.app.press(point{10, 300});
    // The ring goes at the press itself, before the frame that handles the press has run.
    EXPECT_FALSE(f.page.last_ring);
    f.app.advance(1);

    // Enter shows it again and presses the focused button, in the next frame.
    EXPECT_TRUE(f.app.key("Enter"));
    ASSERT_TRUE(f.page.last_ring);
    EXPECT_FALSE(f.page.last_ring->on_panel);
    EXPECT_TRUE(f.page.last_ring->outline.holds(training_button));
    EXPECT_NE(f.app.app().current_room(), room::rm_training) << "not between frames";
    f.app.advance(1);
    EXPECT_EQ(f.app.app().current_room(), room::rm_training);
    // One click is the pointer press at (10, 300), the other is Enter's press on the button. What
    // was done on the panel never reached the screen.
    EXPECT_EQ(f.page.clicks, 2);
}

TEST(web_frames, presses_outside_the_canvas_and_pages_other_than_web_addresses_are_dropped)
{
    page_fixture f;
    f.app.advance(armed_after);
    // Each point is just past one edge. 640 and 960 are already outside, so x runs to 639 and y to
    // 959.
    for (point const outside : {point{-1, 570}, point{640, 570}, point{320, -1}, point{320, 960}}) {
        f.app.press(outside);
    }
    f.app.advance(1);
    EXPECT_EQ(f.page.clicks, 0);

    // A second platform on the same page, called directly, so the address check is tested without
    // needing a button that leads to such an address.
    web_platform device(f.page);
    for (std::string_view const address : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x"}) {
        device.open_url(address);
    }
    device.open_url("https://example.org/");
    EXPECT_EQ(f.page.pages, std::vector<std::string>{"https://example.org/"});
}

TEST(web_frames, the_ios_links_are_used_where_the_page_runs_on_ios)
{
    for (bool const ios : {false, true}) {
        page_fixture f;
        f.page.ios = ios;
        f.app.advance(armed_after);
        f.app.press(point{140, 850});  // more apps
        f.app.advance(1);
        EXPECT_EQ(f.page.pages, std::vector<std::string>{std::string(address_of(link::more_apps, ios))});
    }
}

// A day trained by presses from a store that has had its fitness test: the menu, the overview,
// three sets with the rests skipped, and the feedback screen, armed.
void train_to_feedback(page_fixture& f, std::string save_file = "[save1]\nFirsttime=0\nProgress=111\n")
{
    // Set without raising the version, so it has to happen before the app's store first reads: a
    // store that had read already would keep its old values.
    f.storage.bytes = std::move(save_file);
    f.app.advance(armed_after);
    // After the training button and the start band come five presses at the same spot: three sets
    // with a rest skipped after the first and the second.
    for (point const p : {training_button, point{320, 750}, point{320, 850}, point{320, 850}, point{320, 850},
                          point{320, 850}, point{320, 850}}) {
        f.app.press(p);
        // The press lands on the last of these 16 frames, so a screen it opens has had no time to
        // arm. The 16 frames of the next round arm it before the next press lands.
        f.app.advance(armed_after);
    }
    // The feedback screen arms.
    f.app.advance(armed_after);
}

TEST(web_frames, the_press_that_answers_the_day_asks_once_to_show_reminders)
{
    page_fixture f;
    train_to_feedback(f);
    // The reminder is already scheduled when the feedback screen appears, yet asking for
    // permission waits for a press that gives an answer.
    ASSERT_EQ(f.page.reminders.size(), 1U) << "the feedback screen counted the day";
    EXPECT_EQ(f.page.asks, 0) << "not on the press that ended the third set";

    f.app.press(point{320, 400});  // on no button
    f.app.advance(1);
    EXPECT_EQ(f.page.asks, 0);
    f.app.press(point{320, 650});  // just right
    f.app.advance(1);
    EXPECT_EQ(f.page.asks, 1);
    f.app.press(point{320, 850});
    f.app.advance(armed_after);
    EXPECT_EQ(f.page.asks, 1) << "once a reminder";
}

TEST(web_frames, a_button_that_takes_a_press_shows_pressed_as_the_canvas_showed_it)
{
    page_fixture f;
    f.app.advance(armed_after);
    f.app.press(point{320, 400});  // on no button
    f.app.advance(1);
    EXPECT_TRUE(f.page.pressed.empty());

    f.app.press(training_button);
    f.app.advance(1);
    ASSERT_EQ(f.page.pressed.size(), 1U);
    EXPECT_TRUE(f.page.pressed[0].outline.holds(training_button));
    EXPECT_FALSE(f.page.pressed[0].words) << "the button has a picture";
    // The ring for the keyboard and the pressed look share a type, so the height is checked to
    // tell the picture from the taller band that takes the press.
    EXPECT_LT(f.page.pressed[0].outline.height(), 100) << "the picture, not its band";
}

TEST(web_frames, a_level_done_is_offered_to_the_share_sheet_with_the_share_page_for_browsers_without)
{
    page_fixture f;
    train_to_feedback(f, "[save1]\nFirsttime=0\nProgress=133\nDay=20\n");
    f.app.press(point{320, 850});  // too easy: level 1 done
    // One frame is enough to deliver the press; the 16 that follow arm the screen it opened, so
    // that the share button will act.
    f.app.advance(1);
    f.app.advance(armed_after);
    f.app.press(point{320, 750});
    f.app.advance(1);
    ASSERT_EQ(f.page.shares.size(), 1U);
    shared_post const& post = f.page.shares[0];
    EXPECT_EQ(post.title, "Corelyn Dud Azevazo");
    EXPECT_TRUE(post.text.starts_with("I have finished level 1. I have done a total of ")) << post.text;
    // The store began with Day=20 and this day's training makes it 21. The number of sit ups
    // before these words is left unchecked.
    EXPECT_TRUE(post.text.ends_with(" sit ups in 21 training days.")) << post.text;
    EXPECT_EQ(post.link, share_link);
    // Built from the post's own text and link, so a browser without a share sheet is offered the
    // same message.
    EXPECT_EQ(post.share_page, feed_share_address(social_share_page, {{"message", post.text}, {"link", post.link}}));
    EXPECT_TRUE(f.page.pages.empty()) << "the page decides where the post goes";
}

}  // namespace
}  // namespace corelyn
