// Draws the placeholder art: soft rounded boxes sized like the finished images, labelled with their names.
#include "platform/sdl/sdl_placeholders.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/sdl/sdl_shapes.h"

namespace corelyn {

namespace {

// Turns one image item of a draw list into shapes and a label, drawn straight to the renderer and
// centred on the item's position. draw_placeholder looks up the image's name and frame count with
// info, and its size and look with shape_of; the look then picks the colours and the branch taken.
// Progress bars go to a routine of their own, while the other looks share a bordered box and add a
// digit, or marks and a name, on top. Later shapes cover earlier ones, so the order of the calls
// matters.
struct look_colours {
    SDL_Color fill;    // the plain look, and frame 1 ("not chosen") of a two-frame image
    SDL_Color chosen;  // frame 0 of a two-frame image
    SDL_Color border;
};

// Animation and picture repeat their fill as chosen, so those looks show no difference between
// chosen and not. For progress, fill colours the empty track and chosen the filled part.
constexpr look_colours colours_of(placeholder_look look)
{
    switch (look) {
        case placeholder_look::menu_row: return {rgb(0xD6E8DA), rgb(0xA9CDB2), rgb(0x86B393)};
        case placeholder_look::small_button: return {rgb(0xD4E3F2), rgb(0xA8C5E3), rgb(0x86A9CF)};
        case placeholder_look::animation: return {rgb(0xF7DCC6), rgb(0xF7DCC6), rgb(0xDDA57E)};
        case placeholder_look::wide_button: return {rgb(0xDFD8F1), rgb(0xBDB1E2), rgb(0xA194CF)};
        case placeholder_look::progress: return {rgb(0x8497AC), rgb(0x3F5D7D), rgb(0x6F849B)};
        case placeholder_look::badge: return {rgb(0xF4E7B8), rgb(0xE5CF7A), rgb(0xCDB25B)};
        case placeholder_look::picture: return {rgb(0xE8E2D8), rgb(0xE8E2D8), rgb(0xB6AB97)};
        case placeholder_look::level: return {rgb(0xF7E0CF), rgb(0xE8AE86), rgb(0xD08E62)};
        case placeholder_look::digit: return {rgb(0xDCE8F4), rgb(0x8FB3D9), rgb(0x6E96C2)};
    }
    // Reached only by a value that no case lists; the switch has no default.
    return {rgb(0xE0E0E0), rgb(0xC0C0C0), rgb(0xA0A0A0)};
}

constexpr SDL_Color label_colour = rgb(0x2E2E2E);
constexpr SDL_Color white = rgb(0xFFFFFF);
constexpr float border_width = 2.0F;
constexpr float label_margin = 6.0F;

// A progress bar gets half its height, so its ends are half circles. Other looks get a quarter of
// their shorter side, at most 14: a 100 x 40 box gets 10, and from a shorter side of 56 up it
// stays 14.
float corner_radius(placeholder_shape const& shape)
{
    if (shape.look == placeholder_look::progress) {
        return static_cast<float>(shape.height) / 2.0F;
    }
    return std::min(14.0F, static_cast<float>(std::min(shape.width, shape.height)) / 4.0F);
}

SDL_FRect inset(SDL_FRect box, float by)
{
    return {box.x + by, box.y + by, box.w - 2.0F * by, box.h - 2.0F * by};
}

void draw_bordered(SDL_Renderer* renderer, SDL_FRect box, float radius, SDL_Color fill, SDL_Color border)
{
    // The border is a whole box that the fill then covers except for its rim. Taking the border's
    // width off the radius too keeps both curves around the same centre.
    fill_rounded(renderer, box, radius, border);
    fill_rounded(renderer, inset(box, border_width), radius - border_width, fill);
}

// The icon's marker steps round a circle, one position per frame, starting at the top.
void draw_animation_marker(SDL_Renderer* renderer, SDL_FRect box, int frame, int frames)
{
    float const cx = box.x + box.w / 2.0F;
    float const cy = box.y + box.h / 2.0F;
    float const path = std::min(box.w, box.h) * 0.35F;
    for (int i = 0; i < frames; ++i) {
        // Subtracting a quarter turn puts frame 0 at the top; y grows downwards, so the steps run
        // clockwise. With 4 frames, frame 1 has angle 0 and lies on the right.
        float const angle =
            2.0F * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(frames) -
            std::numbers::pi_v<float> / 2.0F;
        float const x = cx + path * std::cos(angle);
        float const y = cy + path * std::sin(angle);
        if (i == frame) {
            fill_circle(renderer, x, y, 14.0F, rgb(0xC7683A));
        } else {
            fill_circle(renderer, x, y, 7.0F, rgb(0xE8BE9C));
        }
    }
}

// The finished bars are filled a third more with each image; the placeholder shows the same.
float progress_fill(image id)
{
    switch (id) {
        case image::spr_progress_bar_2: return 1.0F / 3.0F;
        case image::spr_progress_bar_3: return 2.0F / 3.0F;
        // The first bar is empty, as is any other image drawn with the progress look.
        default: return 0.0F;
    }
}

void draw_progress(SDL_Renderer* renderer, text_renderer& text, SDL_FRect box, image id, look_colours colours)
{
    float const radius = box.h / 2.0F;
    fill_rounded(renderer, box, radius, colours.border);
    SDL_FRect const track = inset(box, border_width);
    fill_rounded(renderer, track, radius - border_width, colours.fill);
    float const filled = track.w * progress_fill(id);
    if (filled > 0.0F) {
        // Never narrower than the track is high, so both round ends fit: a track 60 wide and 30
        // high, filled by a third, would give 20 and is drawn 30 wide.
        fill_rounded(renderer, SDL_FRect{track.x, track.y, std::max(filled, track.h), track.h},
                     radius - border_width, colours.chosen);
    }
    // The screens draw the percentage in the middle of the bar, so the name keeps to its right end.
    std::string_view const name = info(id).name;
    text_size const size = text.measure(renderer, placeholder_font, white, name);
    // One radius short of the track's end, clear of its curve. The text is placed by its centre,
    // hence half the measured width is taken off below.
    float const right = track.x + track.w - radius;
    text.draw_fitted(renderer, placeholder_font, white, name, right - size.width / 2.0F,
                     track.y + track.h / 2.0F, track.w / 3.0F);
}

void draw_picture_marks(SDL_Renderer* renderer, SDL_FRect box, SDL_Color line)
{
    SDL_FRect const inner = inset(box, 10.0F);
    SDL_SetRenderDrawColor(renderer, line.r, line.g, line.b, line.a);
    SDL_RenderDrawLineF(renderer, inner.x, inner.y, inner.x + inner.w, inner.y + inner.h);
    SDL_RenderDrawLineF(renderer, inner.x + inner.w, inner.y, inner.x, inner.y + inner.h);
}

}  // namespace

void draw_placeholder(SDL_Renderer* renderer, text_renderer& text, image_item const& item)
{
    image_info const& about = info(item.id);
    // Checked only where asserts are compiled in; callers must keep the frame in range themselves.
    assert(item.frame >= 0 && item.frame < about.frames && "image frame out of range; the core wraps frames");
    placeholder_shape const& shape = shape_of(item.id);
    look_colours const colours = colours_of(shape.look);
    // The item's position is the box's centre: x 100 with a width of 60 spans 70 to 130.
    SDL_FRect const box{static_cast<float>(item.x) - static_cast<float>(shape.width) / 2.0F,
                        static_cast<float>(item.y) - static_cast<float>(shape.height) / 2.0F,
                        static_cast<float>(shape.width), static_cast<float>(shape.height)};
    float const cx = static_cast<float>(item.x);
    float const cy = static_cast<float>(item.y);

    // How full a bar is comes from the image's id, not its frame, so none of the frame handling
    // below applies.
    if (shape.look == placeholder_look::progress) {
        draw_progress(renderer, text, box, item.id, colours);
        return;
    }

    // Two-frame images are choices: frame 0 is the chosen one and shows darker.
    bool const chosen = about.frames == 2 && item.frame == 0;
    draw_bordered(renderer, box, corner_radius(shape), chosen ? colours.chosen : colours.fill,
                  colours.border);

    if (shape.look == placeholder_look::digit) {
        // Takes what follows the first underscore, so "a_7" gives "7". Without an underscore find
        // returns npos, adding 1 wraps to 0, and the whole name is kept.
        std::string_view const digit = about.name.substr(about.name.find('_') + 1);
        text.draw_fitted(renderer, 2, label_colour, digit, cx, cy, box.w - 2.0F * label_margin);
        return;
    }

    std::string label(about.name);
    // Only images with several frames need the number to tell them apart.
    if (about.frames > 1) {
        label += ' ';
        label += std::to_string(item.frame);
    }
    float const max_width = box.w - 2.0F * label_margin;

    if (shape.look == placeholder_look::animation) {
        draw_animation_marker(renderer, box, item.frame, about.frames);
    }
    if (shape.look == placeholder_look::picture) {
        draw_picture_marks(renderer, box, colours.border);
        // A backdrop keeps the name readable where the marks cross it.
        text_size const size = text.measure(renderer, placeholder_font, label_colour, label);
        float const width = std::min(size.width, max_width) + 16.0F;
        float const height = size.height + 8.0F;
        // Has to come after the marks and before the label, to hide the one and lie under the
        // other.
        fill_rounded(renderer, SDL_FRect{cx - width / 2.0F, cy - height / 2.0F, width, height}, height / 2.0F,
                     colours.fill);
    }
    text.draw_fitted(renderer, placeholder_font, label_colour, label, cx, cy, max_width);
}

}  // namespace corelyn
