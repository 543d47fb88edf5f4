// What draw handlers draw with: the frame's draw list, the shared colour, and read access to state.
#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

#include "core/drawing.h"
#include "shell/band.h"
#include "shell/globals.h"
#include "store/save_store.h"

namespace corelyn {

// Draws one frame into a draw list, over the previous frame's items: an item equal to the one it
// replaces costs no copy, and a text keeps the string it had, so a frame that draws what the one
// before drew allocates nothing. When the canvas goes, the list holds exactly this frame's items.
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
    void text(int font, int x, int y, std::string_view text) { add_text(font, align::centre, x, y, text); }
    // Draws a text starting at x.
    void text_from(int font, int x, int y, std::string_view text) { add_text(font, align::left, x, y, text); }
    void draw(image id, int x, int y, int frame = 0);
    // Draws a button's image where its row puts it.
    template <class Action>
    void draw(button<Action> const& row, int frame = 0)
    {
        assert(row.picture && "a band without a picture has nothing to draw");
        draw(*row.picture, row.x, row.y, frame);
    }

    globals const& g;
    // History pages read the store while they draw; drawing can only ever read it.
    store_reader store;

private:
    void add_text(int font, align a, int x, int y, std::string_view text);

    draw_list& out_;
    colour& current_;
    std::size_t drawn_ = 0;  // items of this frame so far
};

}  // namespace corelyn
