// Writes the items that draw handlers ask for into the frame's draw list.
#include "shell/canvas.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

namespace corelyn {

namespace {

// Revisions are counted for the whole process, so lists of different shells never share one.
std::atomic<std::uint64_t> last_revision{0};

// Whether two texts of n bytes each are alike, compared a word at a time in place: the texts a
// frame draws are short, and for them a call to memcmp costs more than the comparison itself.
bool same_bytes(char const* a, char const* b, std::size_t n)
{
    auto const word = [](char const* p) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    auto const half = [](char const* p) {
        std::uint32_t h = 0;
        std::memcpy(&h, p, sizeof h);
        return h;
    };
    if (n >= sizeof(std::uint64_t)) {
        for (std::size_t i = 0; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
            if (word(a + i) != word(b + i)) {
                return false;
            }
        }
        // The last word, which overlaps the one before where n is no multiple of eight.
        return word(a + n - sizeof(std::uint64_t)) == word(b + n - sizeof(std::uint64_t));
    }
    if (n >= sizeof(std::uint32_t)) {
        return half(a) == half(b) &&
               half(a + n - sizeof(std::uint32_t)) == half(b + n - sizeof(std::uint32_t));
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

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

text_item* canvas::text_placed_alike(placing at)
{
    if (drawn_ < out_.items.size()) {
        auto* before = std::get_if<text_item>(&out_.items[drawn_]);
        if (before != nullptr && before->font == at.face && before->alignment == at.alignment &&
            before->x == at.x && before->y == at.y && before->tint == current_) {
            return before;
        }
    }
    return nullptr;
}

// The common case first, with nothing to set up: the text drawn here the frame before.
void canvas::add_text(placing at, std::string_view text)
{
    if (drawn_ < out_.items.size()) {
        auto const* before = std::get_if<text_item>(&out_.items[drawn_]);
        if (before != nullptr && before->text.size() == text.size() && before->font == at.face &&
            before->alignment == at.alignment && before->x == at.x && before->y == at.y &&
            before->tint == current_ && same_bytes(before->text.data(), text.data(), text.size())) {
            ++drawn_;
            return;
        }
    }
    replace_text(at, text, {});
}

void canvas::add_text(placing at, std::string_view first, std::string_view second)
{
    if (text_item const* before = text_placed_alike(at);
        before != nullptr && before->text.size() == first.size() + second.size() &&
        before->text.starts_with(first) && before->text.ends_with(second)) {
        ++drawn_;
        return;
    }
    replace_text(at, first, second);
}

void canvas::replace_text(placing at, std::string_view first, std::string_view second)
{
    changed_ = true;
    text_item drawn{at.face, at.alignment, at.x, at.y, current_, {}};
    if (drawn_ < out_.items.size()) {
        if (auto* before = std::get_if<text_item>(&out_.items[drawn_])) {
            // The string is kept, so its room is reused.
            drawn.text = std::move(before->text);
        }
    }
    drawn.text.assign(first).append(second);
    if (drawn_ < out_.items.size()) {
        out_.items[drawn_] = std::move(drawn);
    } else {
        out_.items.emplace_back(std::move(drawn));
    }
    ++drawn_;
}

}  // namespace corelyn
