// The integer dialog's look: the panel, the prompt wrapped to its width, the entry and the keys.
#include "platform/sdl/sdl_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/sdl/sdl_focus.h"

namespace corelyn {

namespace {

using namespace dialog_layout;

// Draws the integer dialog and turns presses, typed keys and focus moves into answers. The panel
// passes each input to its model, and deliver hands on the answer if the step gave one. Drawing
// goes from back to front, with shade, card, prompt, entry and keypad, and the focus ring last.
// draw_dialog needs only a prompt and an entry, so it also works without a panel.
constexpr float card_radius = 28;
// Shared by the keys, the entry field and the focus ring, so the ring follows a key's corners.
constexpr float key_radius = 16;

// The entry as shown: a true minus sign rather than a hyphen.
std::string shown(std::string const& text)
{
    // Only a leading hyphen changes, and only in the returned copy: "-12" shows with the minus
    // sign while the entry keeps its hyphen.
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
        // Skips leading and repeated spaces; when nothing but spaces is left, the text is done.
        std::size_t const start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        text.remove_prefix(start);
        // After the last word find returns npos, and min turns that into the remaining length, so
        // remove_prefix stays within the text.
        std::size_t const end = std::min(text.find(' '), text.size());
        std::string_view const word = text.substr(0, end);
        text.remove_prefix(end);
        std::string const candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
        // Without the check for an empty line, a first word wider than the prompt would push a
        // blank line ahead of itself.
        if (!current.empty() && p.measure(prompt_font, candidate).width > static_cast<float>(prompt_width)) {
            lines.push_back(std::move(current));
            current = std::string(word);
        } else {
            current = candidate;
        }
    }
    // The loop stores a line only when the next word overflows it, so the last one is added here.
    // A blank prompt gives no lines.
    if (!current.empty()) {
        lines.push_back(std::move(current));
    }
    return lines;
}

void centred_label(painter& p, font face, SDL_Color tint, rect area, std::string_view label)
{
    // Centres by line height, not by the glyphs: in an area 60 high with a line skip of 40, the
    // text starts 10 below the top.
    float const top =
        static_cast<float>(area.top()) + (static_cast<float>(area.height()) - p.line_skip(face)) / 2.0F;
    p.text(face, tint, align::centre,
           static_cast<float>(area.left()) + static_cast<float>(area.width()) / 2.0F, top, label);
}

}  // namespace

std::optional<std::string_view> typed_key_name(SDL_Keycode code)
{
    static constexpr std::array<std::string_view, 10> digits{"0", "1", "2", "3", "4",
                                                             "5", "6", "7", "8", "9"};
    if (code >= SDLK_0 && code <= SDLK_9) {
        return digits[static_cast<std::size_t>(code - SDLK_0)];
    }
    // SDL numbers the keypad from 1 to 9 with 0 after 9, so keypad 1 needs the + 1 to reach
    // digits[1], and keypad 0 has its own case below.
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        return digits[static_cast<std::size_t>(code - SDLK_KP_1 + 1)];
    }
    switch (code) {
        case SDLK_KP_0: return digits[0];
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return "-";
        case SDLK_BACKSPACE: return "Backspace";
        case SDLK_ESCAPE: return "Escape";
        default: return std::nullopt;
    }
}

void draw_dialog(painter& p, std::string_view prompt, dialog_entry const& entry)
{
    p.fill(rect_at(0, 0, canvas_width, canvas_height), palette::shade);
    p.round_box(card, card_radius, palette::white);

    // The prompt stands in the middle of the room above the entry, however many lines it takes.
    std::vector<std::string> lines = wrap(p, prompt);
    // Lines beyond the limit are dropped without a mark; min keeps resize from adding empty ones.
    lines.resize(std::min(lines.size(), static_cast<std::size_t>(prompt_max_lines)));
    float const skip = p.line_skip(prompt_font);
    auto const room = static_cast<float>(entry_field.top() - 16 - prompt_top);
    // With a room of 120 and two lines of 30, the first starts (120 - 60) / 2 = 30 below
    // prompt_top.
    float const first =
        static_cast<float>(prompt_top) + (room - skip * static_cast<float>(lines.size())) / 2.0F;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        p.text(prompt_font, palette::ink, align::centre, canvas_width / 2.0F,
               first + skip * static_cast<float>(i), lines[i]);
    }

    p.round_box(entry_field, key_radius, palette::teal);
    // The smaller box on top leaves a border two units wide; its radius shrinks by the same two so
    // the border stays even round the corners.
    p.round_box(inset(entry_field, 2), key_radius - 2, palette::background);
    std::string const text = shown(entry.text());
    int const centre_x = entry_field.centre().x;
    auto const text_w = static_cast<int>(std::lround(p.measure(entry_font, text).width));
    // An empty entry gets the caret even while the preset counts as selected, since there is
    // nothing to highlight.
    if (entry.preset_selected() && !text.empty()) {
        // The selection behind the preset says that typing replaces it.
        p.round_box(rect_at(centre_x - text_w / 2 - 8, entry_field.top() + 12, text_w + 16,
                            entry_field.height() - 24),
                    6, palette::pale_teal);
    } else {
        // The caret, just after the text.
        p.fill(rect_at(centre_x + text_w / 2 + 3, entry_field.top() + 16, 3, entry_field.height() - 32),
               palette::teal);
    }
    // Drawn after the highlight, which would otherwise cover the digits.
    centred_label(p, entry_font, palette::ink, entry_field, text);

    for (dialog_key_place const& k : dialog_keypad) {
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

bool dialog_panel::deliver(bool was_showing, std::optional<dialog_answer> const& answer)
{
    if (answer) {
        answered_(*answer);
    }
    return was_showing;
}

bool dialog_panel::press(point p)
{
    // Read before the model acts, because an answer can close the dialog: the press that closes it
    // must still count as taken.
    bool const was_showing = showing();
    return deliver(was_showing, model_.press(p));
}

bool dialog_panel::key(SDL_Keycode code)
{
    bool const was_showing = showing();
    auto const name = typed_key_name(code);
    // A key without a name gives no answer, yet deliver still reports it as taken while the dialog
    // shows, so it does not reach the screen behind.
    return deliver(was_showing, name ? model_.type(*name) : std::nullopt);
}

bool dialog_panel::focus(focus_key k)
{
    bool const was_showing = showing();
    return deliver(was_showing, model_.focus(k));
}

// The card without the rows its rounded corners cut into.
std::optional<rect> dialog_panel::opaque_area() const
{
    // Cuts one radius off the top and the bottom: a card spanning 100 to 500 gives 128 to 472 at
    // full width.
    auto const corner = static_cast<int>(card_radius);
    return rect{card.x, {card.y.first + corner, card.y.last - corner}};
}

void dialog_panel::draw(painter& p) const
{
    if (showing()) {
        // Only the front request is drawn; any others wait behind it.
        draw_dialog(p, model_.front().prompt, model_.front().entry);
        if (auto const focused = model_.focus_state().ring()) {
            draw_focus_ring(p, focused->outline, key_radius);
        }
    }
}

}  // namespace corelyn
