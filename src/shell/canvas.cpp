// Writes the items that draw handlers ask for into the frame's draw list.
#include "shell/canvas.h"

#include <cassert>
#include <cstddef>
#include <string>
#include <variant>

namespace corelyn {

canvas::~canvas()
{
    auto const first_stale = out_.items.begin() + static_cast<std::ptrdiff_t>(drawn_);
    out_.items.erase(first_stale, out_.items.end());
}

void canvas::draw(image id, int x, int y, int frame)
{
    assert(frame >= 0 && frame < info(id).frames && "an image is drawn at one of its own frames");
    image_item const item{id, frame, x, y};
    if (drawn_ < out_.items.size()) {
        out_.items[drawn_] = item;
    } else {
        out_.items.emplace_back(item);
    }
    ++drawn_;
}

void canvas::add_text(font f, align a, int x, int y, std::string_view first, std::string_view second)
{
    auto const holds = [first, second](std::string const& text) {
        return text.size() == first.size() + second.size() && text.starts_with(first) && text.ends_with(second);
    };
    auto const joined = [first, second] { return std::string(first).append(second); };
    if (drawn_ < out_.items.size()) {
        if (auto* before = std::get_if<text_item>(&out_.items[drawn_])) {
            before->font = f;
            before->alignment = a;
            before->x = x;
            before->y = y;
            before->tint = current_;
            if (!holds(before->text)) {
                before->text.assign(first).append(second);
            }
        } else {
            out_.items[drawn_] = text_item{f, a, x, y, current_, joined()};
        }
    } else {
        out_.items.emplace_back(text_item{f, a, x, y, current_, joined()});
    }
    ++drawn_;
}

}  // namespace corelyn
