// Appends the items that draw handlers ask for to the frame's draw list.
#include "shell/canvas.h"

#include <cassert>
#include <string>

namespace corelyn {

void canvas::draw(image id, int x, int y, int frame)
{
    assert(frame >= 0 && frame < info(id).frames && "an image is drawn at one of its own frames");
    out_.items.emplace_back(image_item{id, frame, x, y});
}

void canvas::add_text(font f, align a, int x, int y, std::string_view text)
{
    out_.items.emplace_back(text_item{f, a, x, y, current_, std::string(text)});
}

}  // namespace corelyn
