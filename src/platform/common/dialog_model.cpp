// The integer dialog's entry rules, keypad, typed keys, focus and request queue.
#include "platform/common/dialog_model.h"

#include <algorithm>
#include <cassert>
#include <charconv>

namespace corelyn {
namespace {

// Evaluated at compile time. Starting j after i compares each pair of keys once, and the last test
// keeps a prompt of the most lines strictly above the entry field.
constexpr bool keys_lie_on_the_card_apart()
{
    for (std::size_t i = 0; i < dialog_keypad.size(); ++i) {
        if (!dialog_layout::card.contains(dialog_keypad[i].area)) {
            return false;
        }
        for (std::size_t j = i + 1; j < dialog_keypad.size(); ++j) {
            if (dialog_keypad[i].area.overlaps(dialog_keypad[j].area)) {
                return false;
            }
        }
    }
    // 25 units is the body font's line skip.
    return dialog_layout::card.contains(dialog_layout::entry_field) &&
           dialog_layout::prompt_top + dialog_layout::prompt_max_lines * 25 <
               dialog_layout::entry_field.top();
}
static_assert(keys_lie_on_the_card_apart(), "every key lies on the card and no two keys overlap");

}  // namespace

dialog_entry::dialog_entry(int preset) : text_(std::to_string(preset)) {}

// The minus is not counted, so a negative number may have as many digits as a positive one.
int dialog_entry::digit_count() const
{
    return static_cast<int>(
        std::count_if(text_.begin(), text_.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// A digit replaces a selected text whole, so 5 typed over a selected "12" gives "5", while after
// "-0" it gives "-5" because only the zero is dropped.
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
    // Once the text is full, further digits are dropped silently.
    if (digit_count() < max_digits) {
        text_ += static_cast<char>('0' + d);
    }
}

// Toggles the sign, "12" to "-12" and back. Over a selected text it leaves a lone "-", which
// cannot be confirmed until a digit follows.
void dialog_entry::minus()
{
    if (selected_) {
        text_.assign(1, '-');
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

// Refuses both the empty text and a lone "-", which erasing can leave behind.
bool dialog_entry::can_confirm() const { return digit_count() > 0; }

// from_chars leaves number untouched when it fails, so a text without digits gives 0. That is why
// apply asks can_confirm first.
int dialog_entry::value() const
{
    int number = 0;
    std::from_chars(text_.data(), text_.data() + text_.size(), number);
    return number;
}

// Returns nothing while the dialog stays open, including for an OK that cannot be confirmed, and
// an outcome once it is to close.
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
        // Relies on the digit keys following d0 in order. A new key that is no digit needs its own
        // case, or it would end up in digit.
        default: entry.digit(static_cast<int>(key) - static_cast<int>(dialog_key::d0)); return std::nullopt;
    }
}

std::optional<dialog_key> dialog_key_at(point p)
{
    for (dialog_key_place const& k : dialog_keypad) {
        if (k.area.holds(p)) {
            return k.key;
        }
    }
    return std::nullopt;
}

std::optional<dialog_key> typed_key_named(std::string_view name)
{
    for (typed_key const& typed : typed_keys) {
        if (typed.name == name) {
            return typed.key;
        }
    }
    return std::nullopt;
}

// Targets keep the keypad's order, so an index into dialog_keypad is also a focus index, as
// dialog_focus_start needs.
std::vector<focus_target> dialog_focus_targets()
{
    std::vector<focus_target> out;
    out.reserve(dialog_keypad.size());
    for (dialog_key_place const& k : dialog_keypad) {
        out.push_back({k.area, k.area, false});
    }
    return out;
}

std::size_t dialog_focus_start()
{
    auto const ok = std::find_if(dialog_keypad.begin(), dialog_keypad.end(),
                                 [](dialog_key_place const& k) { return k.key == dialog_key::ok; });
    return static_cast<std::size_t>(ok - dialog_keypad.begin());
}

// Requests queue up and only the front one shows. The identifier is raised before use, so each
// request gets its own, and it also serves as the ring's owner number.
int dialog_model::open(std::string_view prompt, int preset)
{
    open_.push_back(request{++last_id_, std::string(prompt), dialog_entry(preset)});
    follow_front();
    ++revision_;
    return last_id_;
}

dialog_model::request const& dialog_model::front() const
{
    assert(showing() && "a request shows only while one is open");
    return open_.front();
}

// Passing the front request's identifier as owner lets the ring start afresh on OK for a new
// request, while queueing another behind it leaves the focus where it was.
void dialog_model::follow_front()
{
    if (showing()) {
        ring_.show(static_cast<std::uint64_t>(open_.front().id), dialog_focus_targets(),
                   dialog_focus_start());
    }
}

// Needs an open request; press and type check that before calling.
std::optional<dialog_answer> dialog_model::use(dialog_key k)
{
    request& shown_now = open_.front();
    std::optional<dialog_outcome> const outcome = apply(shown_now.entry, k);
    ++revision_;
    if (!outcome) {
        return std::nullopt;
    }
    // The answer is copied out before pop_front, which destroys the request that shown_now refers
    // to.
    dialog_answer const answer{shown_now.id, outcome->confirmed, static_cast<double>(outcome->number)};
    open_.pop_front();
    follow_front();
    return answer;
}

std::optional<dialog_answer> dialog_model::press(point p)
{
    if (!showing()) {
        return std::nullopt;
    }
    if (auto const k = dialog_key_at(p)) {
        return use(*k);
    }
    return std::nullopt;
}

std::optional<dialog_answer> dialog_model::type(std::string_view name)
{
    if (!showing()) {
        return std::nullopt;
    }
    if (auto const k = typed_key_named(name)) {
        // Typing moves the focus to OK, so a press key after typed digits confirms them rather
        // than repeating the key focused before.
        ring_.focus(dialog_focus_start());
        return use(*k);
    }
    return std::nullopt;
}

std::optional<dialog_answer> dialog_model::focus(focus_key k)
{
    if (!showing()) {
        return std::nullopt;
    }
    // Raised for every key, since even one that moves no focus may make the ring appear. A press
    // that lands raises it again in use.
    ++revision_;
    // A press lands on the focused key's centre, exactly as a press there by mouse would.
    if (auto const p = ring_.key(k)) {
        return press(*p);
    }
    return std::nullopt;
}

// Returns whether anything changed, and raises the revision only then.
bool dialog_model::show_focus(bool shown)
{
    if (ring_.visible() == shown) {
        return false;
    }
    ring_.set_visible(shown);
    ++revision_;
    return true;
}

}  // namespace corelyn
