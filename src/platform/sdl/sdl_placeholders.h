// Stand-in art for every image until the finished pictures arrive: labelled, correctly sized boxes.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>

#include "core/drawing.h"
#include "platform/sdl/sdl_text.h"

namespace corelyn {

// How a placeholder looks beyond its size; each look has its own soft colour and markings.
enum class placeholder_look {
    menu_row,      // a row of the main menu list
    small_button,  // the short buttons along the bottom of the main menu
    animation,     // the animated app icon, with a marker that moves round by frame
    wide_button,   // a full-width action button
    progress,      // a bar filled to the image's proportion
    badge,         // a round-count badge
    picture,       // a tutorial photograph
    level,         // a difficulty choice
    digit,         // a numbered choice, showing its digit
};

struct placeholder_shape {
    image id;
    int width;   // in canvas units
    int height;  // in canvas units
    placeholder_look look;
};

// Every image's placeholder, in enum order. The sizes fit inside the tap bands the screens draw
// around each image, so the stand-in art shows where a press will land.
inline constexpr std::array<placeholder_shape, image_table.size()> placeholder_shapes{{
    {image::spr_icon, 200, 200, placeholder_look::animation},
    {image::spr_training, 420, 64, placeholder_look::menu_row},
    {image::spr_fullversion, 420, 64, placeholder_look::menu_row},
    {image::spr_fitnesscommunity, 420, 64, placeholder_look::menu_row},
    {image::spr_record, 420, 64, placeholder_look::menu_row},
    {image::spr_setting, 160, 70, placeholder_look::small_button},
    {image::spr_moreapps, 170, 70, placeholder_look::small_button},
    {image::spr_fb_icon, 120, 70, placeholder_look::small_button},
    {image::spr_fb, 420, 84, placeholder_look::wide_button},
    {image::spr_main_menu, 420, 84, placeholder_look::wide_button},
    {image::spr_start_today, 420, 84, placeholder_look::wide_button},
    {image::spr_progress_bar_1, 480, 44, placeholder_look::progress},
    {image::spr_progress_bar_2, 480, 44, placeholder_look::progress},
    {image::spr_progress_bar_3, 480, 44, placeholder_look::progress},
    {image::spr_1_100, 70, 70, placeholder_look::badge},
    {image::spr_2_100, 70, 70, placeholder_look::badge},
    {image::spr_3_100, 70, 70, placeholder_look::badge},
    {image::spr_1_200, 200, 200, placeholder_look::badge},
    {image::spr_2_200, 200, 200, placeholder_look::badge},
    {image::spr_3_200, 200, 200, placeholder_look::badge},
    {image::spr_1_startingposition, 420, 300, placeholder_look::picture},
    {image::spr_1_musclecontraction, 420, 300, placeholder_look::picture},
    {image::spr_1_muscleinvolved, 420, 300, placeholder_look::picture},
    {image::spr_2_startingposition, 420, 300, placeholder_look::picture},
    {image::spr_2_musclecontraction, 420, 300, placeholder_look::picture},
    {image::spr_2_muscleinvolved, 420, 300, placeholder_look::picture},
    {image::spr_3_startingposition, 420, 300, placeholder_look::picture},
    {image::spr_3_musclecontraction, 420, 300, placeholder_look::picture},
    {image::spr_3_musclecontraction2, 420, 300, placeholder_look::picture},
    {image::spr_3_muscleinvolved, 420, 300, placeholder_look::picture},
    {image::spr_tutorial, 420, 84, placeholder_look::wide_button},
    {image::spr_done, 420, 84, placeholder_look::wide_button},
    {image::spr_continue, 420, 84, placeholder_look::wide_button},
    {image::spr_too_hard, 420, 84, placeholder_look::wide_button},
    {image::spr_just_right, 420, 84, placeholder_look::wide_button},
    {image::spr_too_easy, 420, 84, placeholder_look::wide_button},
    {image::spr_easy, 150, 56, placeholder_look::level},
    {image::spr_normal, 150, 56, placeholder_look::level},
    {image::spr_hard, 150, 56, placeholder_look::level},
    {image::spr_1, 56, 56, placeholder_look::digit},
    {image::spr_2, 56, 56, placeholder_look::digit},
    {image::spr_3, 56, 56, placeholder_look::digit},
    {image::spr_4, 56, 56, placeholder_look::digit},
    {image::spr_5, 56, 56, placeholder_look::digit},
    {image::spr_6, 56, 56, placeholder_look::digit},
    {image::spr_7, 56, 56, placeholder_look::digit},
    {image::spr_8, 56, 56, placeholder_look::digit},
    {image::spr_reset_everthing, 420, 84, placeholder_look::wide_button},
}};

constexpr bool placeholder_shapes_are_indexed_by_id()
{
    for (std::size_t i = 0; i < placeholder_shapes.size(); ++i) {
        if (static_cast<std::size_t>(placeholder_shapes[i].id) != i || placeholder_shapes[i].width <= 0 ||
            placeholder_shapes[i].height <= 0) {
            return false;
        }
    }
    return true;
}
static_assert(placeholder_shapes_are_indexed_by_id(), "placeholder_shapes rows must follow the enum order");

constexpr placeholder_shape const& shape_of(image id)
{
    return placeholder_shapes[static_cast<std::size_t>(id)];
}

// Draws the item's placeholder centred on its (x, y).
void draw_placeholder(SDL_Renderer* renderer, text_renderer& text, image_item const& item);

}  // namespace corelyn
