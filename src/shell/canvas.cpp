// Writes the items that draw handlers ask for into the frame's draw list.
#include "shell/canvas.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace corelyn {

namespace {

// Revisions are counted for the whole process, so lists of different shells never share one.
std::atomic<std::uint64_t> last_revision{0};

}  // namespace

canvas::~canvas()
{
    if (drawn_ < out_.items.size()) {
        auto const first_stale = out_.items.begin() + static_cast<std::ptrdiff_t>(drawn_);
        out_.items.erase(first_stale, out_.items.end());
        changed_ = true;
    }
    if (changed_ || out_.revision == 0) {
        out_.revision = ++last_revision;
    }
}

void canvas::draw(image id, int x, int y, int frame)
{
    assert(frame >= 0 && frame < info(id).frames && "an image is drawn at one of its own frames");
    image_item const item{id, frame, x, y};
    if (drawn_ < out_.items.size()) {
        auto* before = std::get_if<image_item>(&out_.items[drawn_]);
        if (before == nullptr || *before != item) {
            out_.items[drawn_] = item;
            changed_ = true;
        }
    } else {
        out_.items.emplace_back(item);
        changed_ = true;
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
            if (before->font != f || before->alignment != a || before->x != x || before->y != y ||
                before->tint != current_) {
                before->font = f;
                before->alignment = a;
                before->x = x;
                before->y = y;
                before->tint = current_;
                changed_ = true;
            }
            if (!holds(before->text)) {
                before->text.assign(first).append(second);
                changed_ = true;
            }
        } else {
            out_.items[drawn_] = text_item{f, a, x, y, current_, joined()};
            changed_ = true;
        }
    } else {
        out_.items.emplace_back(text_item{f, a, x, y, current_, joined()});
        changed_ = true;
    }
    ++drawn_;
}

}  // namespace corelyn
