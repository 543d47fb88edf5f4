// The integer dialog's entry rules, keypad layout, drawing and request queue.
#include "platform/sdl/sdl_dialog.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>

#include "platform/sdl/sdl_focus.h"

namespace corelyn {

namespace {

// The panel, in canvas units. The keypad and buttons stand at fixed places, so a press lands on
// the same key whatever the prompt's length; the prompt has room for five lines above the entry.
constexpr box card{60, 150, 520, 680};
constexpr float card_radius = 28;
constexpr float prompt_top = 182;
constexpr float prompt_width = 456;
constexpr int prompt_max_lines = 5;
constexpr box entry_field{100, 322, 440, 70};
constexpr float key_radius = 16;

constexpr int prompt_font = 3;
constexpr int entry_font = 1;
constexpr int key_font = 2;

struct key_place {
    dialog_key key;
    char const* label;
    box area;
};

constexpr float column(int c) { return 100.0F + static_cast<float>(c) * 152.0F; }
constexpr float row(int r) { return 412.0F + static_cast<float>(r) * 80.0F; }
constexpr float key_w = 136;
constexpr float key_h = 64;

constexpr std::array<key_place, 14> keypad{{
    {dialog_key::d1, "1", {column(0), row(0), key_w, key_h}},
    {dialog_key::d2, "2", {column(1), row(0), key_w, key_h}},
    {dialog_key::d3, "3", {column(2), row(0), key_w, key_h}},
    {dialog_key::d4, "4", {column(0), row(1), key_w, key_h}},
    {dialog_key::d5, "5", {column(1), row(1), key_w, key_h}},
    {dialog_key::d6, "6", {column(2), row(1), key_w, key_h}},
    {dialog_key::d7, "7", {column(0), row(2), key_w, key_h}},
    {dialog_key::d8, "8", {column(1), row(2), key_w, key_h}},
    {dialog_key::d9, "9", {column(2), row(2), key_w, key_h}},
    {dialog_key::minus, "\u2212", {column(0), row(3), key_w, key_h}},
    {dialog_key::d0, "0", {column(1), row(3), key_w, key_h}},
    {dialog_key::erase, "\u232B", {column(2), row(3), key_w, key_h}},
    {dialog_key::cancel, "Cancel", {100, 740, 212, 64}},
    {dialog_key::ok, "OK", {328, 740, 212, 64}},
}};

constexpr bool inside(box inner, box outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

constexpr bool keys_lie_on_the_card_apart()
{
    for (std::size_t i = 0; i < keypad.size(); ++i) {
        if (!inside(keypad[i].area, card)) {
            return false;
        }
        for (std::size_t j = i + 1; j < keypad.size(); ++j) {
            box const a = keypad[i].area;
            box const b = keypad[j].area;
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
                return false;
            }
        }
    }
    // 25 units is the body font's line skip.
    return inside(entry_field, card) && prompt_top + prompt_max_lines * 25.0F < entry_field.y;
}
static_assert(keys_lie_on_the_card_apart(), "every key lies on the card and no two keys overlap");

// The entry as shown: a true minus sign rather than a hyphen.
std::string shown(std::string const& text)
{
    if (!text.empty() && text.front() == '-') {
        return "\u2212" + text.substr(1);
    }
    return text;
}

// Greedy word wrap to the prompt's width; a word wider than the line stands on its own line.
std::vector<std::string> wrap(painter const& p, std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    while (!text.empty()) {
        std::size_t const start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start);
        std::size_t const end = std::min(text.find(' '), text.size());
        std::string_view const word = text.substr(0, end);
        text.remove_prefix(end);
        std::string const candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
        if (!current.empty() && p.measure(prompt_font, candidate).width > prompt_width) {
            lines.push_back(std::move(current));
            current = std::string(word);
        } else {
            current = candidate;
        }
    }
    if (!current.empty()) {
        lines.push_back(std::move(current));
    }
    return lines;
}

void centred_label(painter& p, int font, SDL_Color tint, box area, std::string_view label)
{
    float const top = area.y + (area.h - p.line_skip(font)) / 2.0F;
    p.text(font, tint, align::centre, area.x + area.w / 2.0F, top, label);
}

}  // namespace

dialog_entry::dialog_entry(int preset) : text_(std::to_string(preset)) {}

int dialog_entry::digit_count() const
{
    return static_cast<int>(
        std::count_if(text_.begin(), text_.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

void dialog_entry::digit(int d)
{
    assert(d >= 0 && d <= 9 && "a key carries one decimal digit");
    if (selected_) {
        text_.clear();
        selected_ = false;
    }
    // A lone zero is replaced rather than led: no number is written with a leading zero.
    if (text_ == "0" || text_ == "-0") {
        text_.pop_back();
    }
    if (digit_count() < max_digits) {
        text_ += static_cast<char>('0' + d);
    }
}

void dialog_entry::minus()
{
    if (selected_) {
        text_ = "-";
        selected_ = false;
    } else if (!text_.empty() && text_.front() == '-') {
        text_.erase(0, 1);
    } else {
        text_.insert(0, 1, '-');
    }
}

void dialog_entry::erase()
{
    if (selected_) {
        text_.clear();
        selected_ = false;
    } else if (!text_.empty()) {
        text_.pop_back();
    }
}

bool dialog_entry::can_confirm() const { return digit_count() > 0; }

int dialog_entry::value() const
{
    int number = 0;
    std::from_chars(text_.data(), text_.data() + text_.size(), number);
    return number;
}

std::optional<dialog_key> dialog_key_for(SDL_Keycode code)
{
    if (code >= SDLK_0 && code <= SDLK_9) {
        return static_cast<dialog_key>(code - SDLK_0);
    }
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        return static_cast<dialog_key>(static_cast<int>(dialog_key::d1) + (code - SDLK_KP_1));
    }
    switch (code) {
        case SDLK_KP_0: return dialog_key::d0;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return dialog_key::minus;
        case SDLK_BACKSPACE: return dialog_key::erase;
        case SDLK_ESCAPE: return dialog_key::cancel;
        default: return std::nullopt;
    }
}

std::optional<dialog_outcome> apply(dialog_entry& entry, dialog_key key)
{
    switch (key) {
        case dialog_key::minus: entry.minus(); return std::nullopt;
        case dialog_key::erase: entry.erase(); return std::nullopt;
        case dialog_key::cancel: return dialog_outcome{false, 0};
        case dialog_key::ok:
            if (!entry.can_confirm()) {
                return std::nullopt;
            }
            return dialog_outcome{true, entry.value()};
        default: entry.digit(static_cast<int>(key) - static_cast<int>(dialog_key::d0)); return std::nullopt;
    }
}

std::optional<dialog_key> dialog_key_at(point p)
{
    for (key_place const& k : keypad) {
        if (k.area.holds(p)) {
            return k.key;
        }
    }
    return std::nullopt;
}

std::vector<focus_target> dialog_focus_targets()
{
    std::vector<focus_target> out;
    out.reserve(keypad.size());
    for (key_place const& k : keypad) {
        rect const area = rect_at(static_cast<int>(k.area.x), static_cast<int>(k.area.y), static_cast<int>(k.area.w),
                                  static_cast<int>(k.area.h));
        out.push_back({area, area, false});
    }
    return out;
}

std::size_t dialog_focus_start()
{
    auto const ok = std::find_if(keypad.begin(), keypad.end(), [](key_place const& k) { return k.key == dialog_key::ok; });
    return static_cast<std::size_t>(ok - keypad.begin());
}

void draw_dialog(painter& p, std::string_view prompt, dialog_entry const& entry)
{
    p.fill({0, 0, canvas_width, canvas_height}, palette::shade);
    p.round_box(card, card_radius, palette::white);

    // The prompt stands in the middle of the room above the entry, however many lines it takes.
    std::vector<std::string> lines = wrap(p, prompt);
    lines.resize(std::min(lines.size(), static_cast<std::size_t>(prompt_max_lines)));
    float const skip = p.line_skip(prompt_font);
    float const room = entry_field.y - 16 - prompt_top;
    float const first = prompt_top + (room - skip * static_cast<float>(lines.size())) / 2.0F;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        p.text(prompt_font, palette::ink, align::centre, canvas_width / 2.0F,
               first + skip * static_cast<float>(i), lines[i]);
    }

    p.round_box(entry_field, key_radius, palette::teal);
    p.round_box({entry_field.x + 2, entry_field.y + 2, entry_field.w - 4, entry_field.h - 4}, key_radius - 2,
                palette::background);
    std::string const text = shown(entry.text());
    float const centre_x = entry_field.x + entry_field.w / 2.0F;
    float const text_w = p.measure(entry_font, text).width;
    if (entry.preset_selected() && !text.empty()) {
        // The selection behind the preset says that typing replaces it.
        p.round_box({centre_x - text_w / 2.0F - 8, entry_field.y + 12, text_w + 16, entry_field.h - 24}, 6,
                    palette::pale_teal);
    } else {
        p.fill({centre_x + text_w / 2.0F + 3, entry_field.y + 16, 3, entry_field.h - 32}, palette::teal);
    }
    centred_label(p, entry_font, palette::ink, entry_field, text);

    for (key_place const& k : keypad) {
        if (k.key == dialog_key::ok) {
            bool const ready = entry.can_confirm();
            p.round_box(k.area, key_radius, ready ? palette::teal : palette::pale_teal);
            centred_label(p, key_font, ready ? palette::white : palette::muted, k.area, k.label);
        } else if (k.key == dialog_key::cancel) {
            p.round_box(k.area, key_radius, palette::letterbox);
            centred_label(p, key_font, palette::slate, k.area, k.label);
        } else {
            p.round_box(k.area, key_radius, palette::key);
            centred_label(p, key_font, palette::ink, k.area, k.label);
        }
    }
}

dialog_panel::dialog_panel(std::function<void(dialog_answer const&)> answered)
    : answered_(std::move(answered))
{
}

int dialog_panel::open(std::string_view prompt, int preset)
{
    open_.push_back(request{++last_id_, std::string(prompt), dialog_entry(preset)});
    follow_front();
    ++revision_;
    return last_id_;
}

void dialog_panel::follow_front()
{
    if (showing()) {
        ring_.show(static_cast<std::uint64_t>(open_.front().id), dialog_focus_targets(), dialog_focus_start());
    }
}

bool dialog_panel::use(dialog_key k)
{
    request& shown_now = open_.front();
    std::optional<dialog_outcome> const outcome = apply(shown_now.entry, k);
    ++revision_;
    if (outcome) {
        dialog_answer const answer{shown_now.id, outcome->confirmed, static_cast<double>(outcome->number)};
        open_.pop_front();
        follow_front();
        answered_(answer);
    }
    return true;
}

bool dialog_panel::press(point p)
{
    if (!showing()) {
        return false;
    }
    if (auto const k = dialog_key_at(p)) {
        use(*k);
    }
    // Modal: a press beside the keys is taken too, and does nothing.
    return true;
}

bool dialog_panel::key(SDL_Keycode code)
{
    if (!showing()) {
        return false;
    }
    if (auto const k = dialog_key_for(code)) {
        ring_.focus(dialog_focus_start());
        use(*k);
    }
    return true;
}

void dialog_panel::show_focus(bool shown)
{
    if (ring_.visible() != shown) {
        ring_.set_visible(shown);
        ++revision_;
    }
}

bool dialog_panel::focus(focus_key k)
{
    if (!showing()) {
        return false;
    }
    ++revision_;
    // A press lands on the focused key's centre, exactly as a press there by mouse would.
    if (auto const p = ring_.key(k)) {
        if (auto const pressed = dialog_key_at(*p)) {
            use(*pressed);
        }
    }
    return true;
}

// The card without the rows its rounded corners cut into.
std::optional<box> dialog_panel::opaque_area() const
{
    return box{card.x, card.y + card_radius, card.w, card.h - 2 * card_radius};
}

void dialog_panel::draw(painter& p) const
{
    if (showing()) {
        draw_dialog(p, open_.front().prompt, open_.front().entry);
        if (auto const focused = ring_.ring()) {
            draw_focus_ring(p, box_of(focused->outline), key_radius);
        }
    }
}

}  // namespace corelyn
