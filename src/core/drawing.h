// The vocabulary of what one frame draws: the images with their frames and sizes, and the draw list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/enum_table.h"
#include "core/geometry.h"

namespace corelyn {

enum class colour { black, white };
enum class align { centre, left };

// Every image the screens draw. Names, frame counts and sizes live in one table below so that the
// core can wrap an animation frame and check that a button fits its tap band, and a platform can
// load one texture per frame.
enum class image {
    spr_icon,
    spr_training,
    spr_fullversion,
    spr_fitnesscommunity,
    spr_record,
    spr_setting,
    spr_moreapps,
    spr_fb_icon,
    spr_fb,
    spr_main_menu,
    spr_start_today,
    spr_progress_bar_1,
    spr_progress_bar_2,
    spr_progress_bar_3,
    spr_1_100,
    spr_2_100,
    spr_3_100,
    spr_1_200,
    spr_2_200,
    spr_3_200,
    spr_1_startingposition,
    spr_1_musclecontraction,
    spr_1_muscleinvolved,
    spr_2_startingposition,
    spr_2_musclecontraction,
    spr_2_muscleinvolved,
    spr_3_startingposition,
    spr_3_musclecontraction,
    spr_3_musclecontraction2,
    spr_3_muscleinvolved,
    spr_tutorial,
    spr_done,
    spr_continue,
    spr_too_hard,
    spr_just_right,
    spr_too_easy,
    spr_easy,
    spr_normal,
    spr_hard,
    spr_1,
    spr_2,
    spr_3,
    spr_4,
    spr_5,
    spr_6,
    spr_7,
    spr_8,
    spr_reset_everthing,
    count,
};

struct image_info {
    image id;
    std::string_view name;
    int frames;
    int width;  // in canvas units; the art is drawn to exactly this size
    int height;
};

inline constexpr std::array<image_info, 48> image_table{{
    {image::spr_icon, "spr_icon", 4, 200, 200},
    {image::spr_training, "spr_training", 1, 440, 56},
    {image::spr_fullversion, "spr_fullversion", 1, 440, 56},
    {image::spr_fitnesscommunity, "spr_fitnesscommunity", 1, 440, 56},
    {image::spr_record, "spr_record", 1, 440, 56},
    {image::spr_setting, "spr_setting", 1, 138, 64},
    {image::spr_moreapps, "spr_moreapps", 1, 138, 64},
    {image::spr_fb_icon, "spr_fb_icon", 1, 138, 64},
    {image::spr_fb, "spr_fb", 1, 440, 80},
    {image::spr_main_menu, "spr_main_menu", 1, 440, 80},
    {image::spr_start_today, "spr_start_today", 1, 440, 80},
    {image::spr_progress_bar_1, "spr_progress_bar_1", 1, 480, 48},
    {image::spr_progress_bar_2, "spr_progress_bar_2", 1, 480, 48},
    {image::spr_progress_bar_3, "spr_progress_bar_3", 1, 480, 48},
    {image::spr_1_100, "spr_1_100", 1, 42, 42},
    {image::spr_2_100, "spr_2_100", 1, 42, 42},
    {image::spr_3_100, "spr_3_100", 1, 42, 42},
    {image::spr_1_200, "spr_1_200", 1, 144, 144},
    {image::spr_2_200, "spr_2_200", 1, 144, 144},
    {image::spr_3_200, "spr_3_200", 1, 144, 144},
    {image::spr_1_startingposition, "spr_1_startingposition", 1, 440, 300},
    {image::spr_1_musclecontraction, "spr_1_musclecontraction", 1, 440, 300},
    {image::spr_1_muscleinvolved, "spr_1_muscleinvolved", 1, 440, 300},
    {image::spr_2_startingposition, "spr_2_startingposition", 1, 440, 300},
    {image::spr_2_musclecontraction, "spr_2_musclecontraction", 1, 440, 300},
    {image::spr_2_muscleinvolved, "spr_2_muscleinvolved", 1, 440, 300},
    {image::spr_3_startingposition, "spr_3_startingposition", 1, 440, 300},
    {image::spr_3_musclecontraction, "spr_3_musclecontraction", 1, 440, 300},
    {image::spr_3_musclecontraction2, "spr_3_musclecontraction2", 1, 440, 300},
    {image::spr_3_muscleinvolved, "spr_3_muscleinvolved", 1, 440, 300},
    {image::spr_tutorial, "spr_tutorial", 1, 440, 80},
    {image::spr_done, "spr_done", 1, 440, 80},
    {image::spr_continue, "spr_continue", 1, 440, 80},
    {image::spr_too_hard, "spr_too_hard", 1, 440, 80},
    {image::spr_just_right, "spr_just_right", 1, 440, 80},
    {image::spr_too_easy, "spr_too_easy", 1, 440, 80},
    {image::spr_easy, "spr_easy", 2, 150, 56},
    {image::spr_normal, "spr_normal", 2, 150, 56},
    {image::spr_hard, "spr_hard", 2, 150, 56},
    {image::spr_1, "spr_1", 2, 56, 56},
    {image::spr_2, "spr_2", 2, 56, 56},
    {image::spr_3, "spr_3", 2, 56, 56},
    {image::spr_4, "spr_4", 2, 56, 56},
    {image::spr_5, "spr_5", 2, 56, 56},
    {image::spr_6, "spr_6", 2, 56, 56},
    {image::spr_7, "spr_7", 2, 56, 56},
    {image::spr_8, "spr_8", 2, 56, 56},
    {image::spr_reset_everthing, "spr_reset_everthing", 1, 440, 80},
}};

constexpr bool every_image_has_a_frame_and_a_size()
{
    for (image_info const& row : image_table) {
        if (row.frames < 1 || row.width < 1 || row.height < 1) {
            return false;
        }
    }
    return true;
}
static_assert(covers_in_order<image>(image_table), "image_table has one row per image, in enum order");
static_assert(every_image_has_a_frame_and_a_size(), "every image has at least one frame and a size");

constexpr image_info const& info(image id) { return image_table[static_cast<std::size_t>(id)]; }

// The canvas area an image covers, drawn centred on at at its size.
constexpr rect image_area(image id, point at)
{
    image_info const& art = info(id);
    return rect_at(at.x - art.width / 2, at.y - art.height / 2, art.width, art.height);
}

// The four fonts; traces and dumps give each by its number, 0 to 3 in this order.
enum class font { numbers, title, label, body, count };
inline constexpr std::size_t font_count = enum_count<font>;

constexpr int number_of(font f) { return static_cast<int>(f); }

struct text_item {
    corelyn::font font;
    align alignment;
    int x;
    int y;
    colour tint;
    std::string text;  // lines are separated by "\r\n"
    bool operator==(text_item const&) const = default;
};

struct image_item {
    image id;
    int frame;
    int x;
    int y;
    bool operator==(image_item const&) const = default;
};

using draw_item = std::variant<text_item, image_item>;

// What one frame drew, in drawing order; a later item covers an earlier one.
struct draw_list {
    std::vector<draw_item> items;
    // Set by the canvas that draws the list, to a number new in this process whenever the items
    // come out unlike the frame before's, so two lists with the same revision other than 0 hold
    // the same items and a window tells an unchanged frame without comparing them. A list made
    // or changed by other means has 0, and is compared item by item.
    std::uint64_t revision = 0;
    bool operator==(draw_list const& other) const { return items == other.items; }
};

// The canvas is 640 units wide, centred on x = 320; the lowest bands end at y = 900.
inline constexpr int canvas_width = 640;
inline constexpr int canvas_height = 960;

}  // namespace corelyn
