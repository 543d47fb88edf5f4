// What draw handlers draw with: the frame's draw list, the shared colour, and read access to state.
#pragma once

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/drawing.h"
#include "shell/globals.h"
#include "shell/screen_table.h"
#include "store/save_store.h"

namespace corelyn {

// Draws one frame into a draw list, over the previous frame's items: an item equal to the one it
// replaces costs no copy, and a text keeps the string it had, so a frame that draws what the one
// before drew allocates nothing. When the canvas goes, the list holds exactly this frame's items,
// with a new revision if they differ from the last frame's.
class canvas {
public:
    canvas(draw_list& out, colour& current, globals const& vars, store_reader reader)
        : g(vars), store(reader), out_(out), current_(current)
    {
    }
    canvas(canvas const&) = delete;
    canvas& operator=(canvas const&) = delete;
    ~canvas();

    // The colour is one setting shared by all drawing and kept from frame to frame.
    void set_colour(colour c) { current_ = c; }
    // Draws a text centred on x; lines are separated by "\r\n".
    void text(font f, int x, int y, std::string_view text) { add_text({f, align::centre, x, y}, text); }
    // The same for a text in two parts, such as a label and a number, which are joined only where
    // the text differs from the one drawn there the frame before.
    void text(font f, int x, int y, std::string_view first, std::string_view second)
    {
        add_text({f, align::centre, x, y}, first, second);
    }
    // Draws a text starting at x.
    void text_from(font f, int x, int y, std::string_view text) { add_text({f, align::left, x, y}, text); }
    void draw(image id, int x, int y, int frame = 0);
    // Draws a button's image where its row puts it.
    template <class Action>
    void draw(row<Action> const& button, int frame = 0)
    {
        assert(button.image && "a band without an image has nothing to draw");
        draw(*button.image, button.at.x, button.at.y, frame);
    }

    globals const& g;
    // History pages read the store while they draw; drawing can only ever read it.
    store_reader store;

private:
    // Where and how a text is drawn; small enough to travel in registers.
    struct placing {
        font face;
        align alignment;
        int x;
        int y;
    };
    void add_text(placing at, std::string_view text);
    void add_text(placing at, std::string_view first, std::string_view second);
    // The text drawn at this item the frame before, if one was drawn there placed alike.
    text_item* text_placed_alike(placing at);
    // Draws the text at this item anew, where it differs from the one drawn there the frame before.
    void replace_text(placing at, std::string_view first, std::string_view second);

    draw_list& out_;
    colour& current_;
    std::size_t drawn_ = 0;  // items of this frame so far
    bool changed_ = false;   // whether an item so far differs from the one it replaced
};

}  // namespace corelyn
