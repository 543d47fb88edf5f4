// The settings screen: the code rewritten by a difficulty or level choice, over all 72 codes,
// the selected images, stored values that are not codes, and every band on its bounds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "training/progress_code.h"

namespace corelyn {
namespace {

// The value counts from 1 within its own kind, so value - 1 indexes difficulty_images or
// level_images. The point serves twice: the tests press there, and choice_frames expects the image
// to be drawn exactly there.
struct choice_point {
    bool is_level;
    int value;
    int x;
    int y;
};

// The middle of each choice band, where its image stands.
constexpr choice_point choice_points[] = {
    {false, 1, 140, 430}, {false, 2, 320, 430}, {false, 3, 500, 430}, {true, 1, 90, 600},
    {true, 2, 157, 600},  {true, 3, 224, 600},  {true, 4, 291, 600},  {true, 5, 358, 600},
    {true, 6, 424, 600},  {true, 7, 490, 600},  {true, 8, 556, 600},
};

// Must stay in digit order, as must level_images: choice_frames takes entry value - 1, so level 8
// is level_images[7]. A swapped pair would make the frame checks look at the wrong image.
constexpr image difficulty_images[] = {image::spr_easy, image::spr_normal, image::spr_hard};
constexpr image level_images[] = {image::spr_1, image::spr_2, image::spr_3, image::spr_4,
                                  image::spr_5, image::spr_6, image::spr_7, image::spr_8};

struct settings_app : testing::app_fixture {
    using app_fixture::app_fixture;

    // Reads through the store rather than app.g().progress, so a code that changed only in memory
    // is told apart from one that was stored.
    double stored_progress() { return store.view().read(keys::progress); }

    // The frame each choice image was drawn at, in choice_points order; nothing where it was not.
    std::vector<std::optional<int>> choice_frames() const
    {
        std::vector<std::optional<int>> frames(std::size(choice_points));
        for (image_item const& drawn : images()) {
            for (std::size_t i = 0; i < std::size(choice_points); ++i) {
                auto const& p = choice_points[i];
                image const wanted = p.is_level ? level_images[p.value - 1] : difficulty_images[p.value - 1];
                if (drawn.id == wanted) {
                    // A filled slot means the same image came up before in this frame; without the
                    // check the later one would silently replace the first.
                    EXPECT_FALSE(frames[i]) << "each choice image is drawn once";
                    EXPECT_EQ(drawn.x, p.x);
                    EXPECT_EQ(drawn.y, p.y);
                    frames[i] = drawn.frame;
                }
            }
        }
        return frames;
    }
};

struct rule_case {
    std::optional<char const*> stored;  // "Progress" in the file, or no file
    int x;
    int y;
    int expected;
};

// A code's digits are level, stage and difficulty. A difficulty replaces the last digit, so hard
// turns 811 into 813; a level replaces the first, so level 3 turns 522 into 322. The stage in the
// middle stays.
constexpr rule_case rule_cases[] = {
    {"233", 140, 430, 231},  // easy
    {"133", 320, 430, 132},  // normal
    {"811", 500, 430, 813},  // hard
    {"522", 224, 600, 322},  // level 3
    {"231", 358, 600, 531},  // level 5
    {"832", 90, 600, 132},   // level 1
    {"522", 358, 600, 522},  // the level already chosen
    {"522", 320, 430, 522},  // the difficulty already chosen
    {{}, 140, 430, 111},     // no file: the default 111 with easy, written as a new file
};

TEST(settings_screen, a_choice_rewrites_one_digit_and_stores_the_code_from_the_first_press)
{
    for (rule_case const& c : rule_cases) {
        SCOPED_TRACE(std::string(c.stored.value_or("no file")) + " at " + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        settings_app h;
        if (c.stored) {
            h.write_save_file(std::string("[save1]\nProgress=") + *c.stored + "\n");
        }
        h.open_settings();
        h.press(c.x, c.y);  // the frame after the screen appeared: no arming delay
        EXPECT_EQ(h.app.g().progress, c.expected);
        // A second store on the same directory has nothing in memory from the first, so it sees
        // what really reached the file.
        EXPECT_EQ(save_store(h.dir.path()).view().read(keys::progress), c.expected);
        EXPECT_EQ(h.device.clicks, 2);
    }
}

TEST(settings_screen, every_choice_on_every_code_keeps_the_stage_and_changes_only_its_digit)
{
    settings_app h({.files = std::make_shared<testing::unsynced_file_system>()});
    h.open_settings();
    int codes = 0;
    for (int level = 1; level <= 8; ++level) {
        for (int stage = 1; stage <= 3; ++stage) {
            for (int difficulty = 1; difficulty <= 3; ++difficulty) {
                int const code = make_code(level, stage, difficulty);
                ++codes;
                for (choice_point const& p : choice_points) {
                    SCOPED_TRACE(std::to_string(code) + (p.is_level ? " level " : " difficulty ") +
                                 std::to_string(p.value));
                    // Undoes the previous press. The store still holds that press's result, so a
                    // digit that is already chosen must be stored too: hard on 111 leaves 113,
                    // then level 1 on 111 has to bring the stored value back to 111.
                    h.app.g().progress = code;
                    h.press(p.x, p.y);
                    double const after = h.app.g().progress;
                    ASSERT_TRUE(is_valid_code(after));
                    int const next = static_cast<int>(after);
                    EXPECT_EQ(code_stage(next), stage);
                    EXPECT_EQ(code_level(next), p.is_level ? p.value : level);
                    EXPECT_EQ(code_difficulty(next), p.is_level ? difficulty : p.value);
                    EXPECT_EQ(h.stored_progress(), next);

                    // Frame 0 marks exactly the two images of the new code's difficulty and level.
                    auto const frames = h.choice_frames();
                    for (std::size_t i = 0; i < std::size(choice_points); ++i) {
                        auto const& shown = choice_points[i];
                        int const digit = shown.is_level ? code_level(next) : code_difficulty(next);
                        // For 322 the images of normal and level 3 have frame 0 and the other nine
                        // frame 1. An image that was not drawn has an empty slot, which equals
                        // neither.
                        EXPECT_EQ(frames[i], shown.value == digit ? 0 : 1);
                    }
                }
            }
        }
    }
    EXPECT_EQ(codes, code_count);
}

TEST(settings_screen, loads_the_stored_code_on_creation)
{
    struct load_case {
        std::optional<char const*> stored;
        double expected;
    };
    // A missing key and text that is no number both give 111, but 134 is kept as it stands
    // although its last digit is no difficulty: loading does not check the code.
    constexpr load_case cases[] = {{{}, 111}, {"abc", 111}, {"832", 832}, {"134", 134}, {" 313 ", 313}};
    for (load_case const& c : cases) {
        SCOPED_TRACE(c.stored.value_or("no key"));
        settings_app h;
        h.write_save_file(c.stored ? std::string("[save1]\nProgress=") + *c.stored + "\n"
                                   : "[save1]\nDay=2\n");
        // A valid code that no case expects, so the value checked below can only come from the
        // load.
        h.app.g().progress = 533;
        h.open_settings();
        EXPECT_EQ(h.app.g().progress, c.expected);
    }
}

TEST(settings_screen, a_stored_value_that_is_no_code_selects_nothing_and_changes_nothing)
{
    // Numbers that break the ranges of a code: 911 has level 9, 141 has stage 4, 110 and 114 have
    // difficulties 0 and 4, 111.5 is not whole, and 1e3 is the number 1000.
    for (char const* stored : {"134", "0", "911", "110", "114", "141", "111.5", "-111", "1e3"}) {
        for (bool const leave_by_reset : {true, false}) {
            SCOPED_TRACE(std::string(stored) + (leave_by_reset ? " then reset" : " then main menu"));
            settings_app h;
            std::string const file = std::string("[save1]\nProgress=") + stored + "\n";
            h.write_save_file(file);
            h.open_settings();
            double const loaded = h.app.g().progress;
            for (choice_point const& p : choice_points) {
                h.press(p.x, p.y);
            }
            EXPECT_EQ(h.app.g().progress, loaded);
            // Compared as text, so rewriting the same number in another form, such as 1000 for
            // 1e3, would show.
            EXPECT_EQ(h.save_file_text(), file);
            EXPECT_EQ(h.choice_frames(), std::vector<std::optional<int>>(std::size(choice_points)));
            EXPECT_EQ(h.images(), (std::vector<image_item>{{image::spr_reset_everthing, 0, 320, 750},
                                                           {image::spr_main_menu, 0, 320, 850}}));
            h.press(320, leave_by_reset ? 750 : 850);
            if (leave_by_reset) {
                EXPECT_EQ(h.live(kind::reset_screen).size(), 1U);
                EXPECT_TRUE(h.live(kind::settings_screen).empty());
            } else {
                EXPECT_EQ(h.app.current_room(), room::rm_start);
            }
        }
    }
}

// Reset swaps the settings screen for the reset screen within the same room; home leaves the room,
// which ends the settings screen as well.
enum class leads { stays, reset, home };

struct band_case {
    int x;
    int y;
    int code;  // from 322: level 3, stage 2, normal
    leads to = leads::stays;
};

// Bounds are exclusive on both sides: easy takes x 61 to 219 and y 401 to 459, while 60, 220, 400
// and 460 hit nothing. The reset and main menu bands take even the columns 0 and 639, and y 800
// between them belongs to neither.
constexpr band_case band_cases[] = {
    {60, 430, 322},
    {61, 430, 321},
    {219, 430, 321},
    {220, 430, 322},
    {230, 430, 322},
    {240, 430, 322},
    {421, 430, 323},
    {579, 430, 323},
    {580, 430, 322},
    {140, 400, 322},
    {140, 401, 321},
    {140, 459, 321},
    {140, 460, 322},
    {60, 600, 322},
    {61, 600, 122},
    {119, 600, 122},
    {120, 600, 322},
    {123, 600, 322},
    {127, 600, 322},
    {128, 600, 222},
    {186, 600, 222},
    {187, 600, 322},
    {190, 600, 322},
    {90, 570, 322},
    {90, 571, 122},
    {90, 629, 122},
    {90, 630, 322},
    {391, 600, 322},
    {395, 600, 622},
    {585, 600, 822},
    {586, 600, 322},
    {320, 500, 322},
    {320, 399, 322},
    {320, 700, 322},
    {320, 701, 322, leads::reset},
    {0, 799, 322, leads::reset},
    {320, 800, 322},
    {639, 801, 322, leads::home},
    {320, 899, 322, leads::home},
    {320, 900, 322},
};

TEST(settings_screen, takes_each_band_strictly_inside_its_bounds)
{
    for (band_case const& c : band_cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        settings_app h;
        h.write_save_file("[save1]\nProgress=322\n");
        h.open_settings();
        h.press(c.x, c.y);
        // The same total is expected in every row, even for a point outside all bands, so it does
        // not depend on what the press chose.
        EXPECT_EQ(h.device.clicks, 2);
        EXPECT_EQ(h.app.g().progress, c.code);
        EXPECT_EQ(h.live(kind::reset_screen).size(), c.to == leads::reset ? 1U : 0U);
        EXPECT_EQ(h.live(kind::settings_screen).size(), c.to == leads::stays ? 1U : 0U);
        EXPECT_EQ(h.app.current_room(), c.to == leads::home ? room::rm_start : room::rm_setting);
    }
}

}  // namespace
}  // namespace corelyn
