// The integer dialog without a window: the entry's rules, the keypad, the typed keys by name, the
// focus over the keys and the queue of requests.
#include "platform/common/dialog_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corelyn {
namespace {

TEST(dialog_entry, edits_as_a_field_that_opens_with_its_preset_selected)
{
    using k = dialog_key;
    struct example {
        char const* name;
        int preset;
        std::vector<dialog_key> keys;
        std::string text;
        bool can_confirm;
    };
    // The preset counts as selected until the first key, so a digit or minus replaces it whole:
    // minus on 10 gives "-", not "-10". Three minus keys after 7 go to -7, 7 and -7. The limit
    // counts digits only: of seven nines after a minus, six stay, and the text is seven characters
    // long.
    std::vector<example> const examples{
        {"untouched preset", 10, {}, "10", true},
        {"a digit replaces the preset", 10, {k::d2, k::d5}, "25", true},
        {"erase clears the preset", 10, {k::erase}, "", false},
        {"then erase takes one back", 10, {k::d4, k::d2, k::erase}, "4", true},
        {"minus starts a negative number", 10, {k::minus, k::d3}, "-3", true},
        {"minus alone is no number", 10, {k::minus}, "-", false},
        {"minus turns the sign over", 10, {k::d7, k::minus, k::minus, k::minus}, "-7", true},
        {"no leading zero", 10, {k::d0, k::d0, k::d8}, "8", true},
        {"six digits at most", 10, {k::d1, k::d2, k::d3, k::d4, k::d5, k::d6, k::d7}, "123456", true},
        {"the sign is no digit",
         10,
         {k::minus, k::d9, k::d9, k::d9, k::d9, k::d9, k::d9, k::d9},
         "-999999",
         true},
        {"erase on empty", 10, {k::erase, k::erase}, "", false},
    };
    for (example const& e : examples) {
        dialog_entry entry(e.preset);
        for (dialog_key key : e.keys) {
            EXPECT_FALSE(apply(entry, key)) << e.name << ": only OK and Cancel end the dialog";
        }
        EXPECT_EQ(entry.text(), e.text) << e.name;
        EXPECT_EQ(entry.can_confirm(), e.can_confirm) << e.name;
    }
}

TEST(dialog_entry, ok_answers_the_number_and_cancel_answers_nothing)
{
    dialog_entry preset(10);
    EXPECT_EQ(apply(preset, dialog_key::ok)->number, 10);
    dialog_entry negative(10);
    apply(negative, dialog_key::minus);
    apply(negative, dialog_key::d4);
    auto const confirmed = apply(negative, dialog_key::ok);
    ASSERT_TRUE(confirmed);
    EXPECT_TRUE(confirmed->confirmed);
    EXPECT_EQ(confirmed->number, -4);
    dialog_entry empty(10);
    apply(empty, dialog_key::erase);
    // No answer means that the dialog goes on. Cancel differs: it does return an answer, with
    // confirmed false, even on an empty entry.
    EXPECT_FALSE(apply(empty, dialog_key::ok)) << "OK with an empty entry is not possible";
    EXPECT_FALSE(apply(empty, dialog_key::cancel)->confirmed);
}

TEST(dialog_model, answers_each_request_in_turn_by_typed_keys_and_keypad)
{
    std::vector<dialog_answer> answers;
    dialog_model panel;
    // Keeps real answers only, so the size of answers tells how many requests have ended so far.
    auto const given = [&answers](std::optional<dialog_answer> const& a) {
        if (a) {
            answers.push_back(*a);
        }
    };
    EXPECT_FALSE(panel.showing());
    given(panel.type("1"));
    given(panel.focus(focus_key::press));
    EXPECT_TRUE(answers.empty()) << "a closed dialog answers nothing";
    // open returns the number that comes back in the answer and ties it to its request. The second
    // request waits until the first is answered.
    int const first = panel.open("How many?", 10);
    int const second = panel.open("And now?", 3);
    EXPECT_TRUE(panel.showing());

    // 7 replaces the preset 10, 2 makes 72, Backspace takes it back to 7 and x is ignored, so
    // Return confirms 7.
    given(panel.type("7"));
    given(panel.type("2"));
    given(panel.type("Backspace"));
    given(panel.type("x"));
    given(panel.press({5, 5}));            // beside the keys: nothing
    given(panel.focus(focus_key::press));  // Return, with the focus on OK
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], (dialog_answer{first, true, 7}));

    // The keypad by mouse: the press lands on the key under it.
    for (dialog_key key : {dialog_key::erase, dialog_key::d4, dialog_key::d0, dialog_key::ok}) {
        bool found = false;
        // Scans the canvas in steps of 4 pixels for the first point that belongs to the key, so
        // the test needs no coordinates of its own. A key less than 4 pixels wide or high could be
        // missed.
        for (int y = 0; y < canvas_height && !found; y += 4) {
            for (int x = 0; x < canvas_width && !found; x += 4) {
                if (dialog_key_at({x, y}) == key) {
                    given(panel.press({x, y}));
                    found = true;
                }
            }
        }
        ASSERT_TRUE(found);
    }
    // The second request opened with 3: erase cleared it, 4 and 0 made 40, and OK confirmed that.
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[1], (dialog_answer{second, true, 40}));
    EXPECT_FALSE(panel.showing());

    panel.open("Again?", 10);
    // Requests are numbered from 1, so this third one is 3. Cancelling answers 0, not the preset
    // 10.
    given(panel.type("Escape"));
    EXPECT_EQ(answers.back(), (dialog_answer{3, false, 0}));
}

TEST(dialog_model, focus_keys_press_the_focused_key_and_typing_brings_the_focus_back_to_ok)
{
    std::vector<dialog_answer> answers;
    dialog_model panel;
    auto const given = [&answers](std::optional<dialog_answer> const& a) {
        if (a) {
            answers.push_back(*a);
        }
    };
    panel.open("How many?", 10);
    // Goes from the focused index to its target and then to the key under the middle of that
    // target's band; gives nullopt when nothing has the focus.
    auto const focused_key = [&panel] {
        auto const at = panel.focus_state().focused();
        return at ? dialog_key_at(dialog_focus_targets()[*at].band.centre()) : std::nullopt;
    };
    EXPECT_EQ(focused_key(), dialog_key::ok);

    panel.show_focus(true);
    for (focus_key k : {focus_key::left, focus_key::up, focus_key::up, focus_key::press}) {
        given(panel.focus(k));  // Cancel, then "-" above it, then "7": pressed as a press on its middle
    }
    EXPECT_EQ(focused_key(), dialog_key::d7);
    // The press in the loop put 7 in place of 10; this one makes 77, and the typed 5 makes 775.
    given(panel.focus(focus_key::press));
    given(panel.type("5"));
    EXPECT_EQ(focused_key(), dialog_key::ok) << "typing brings the focus back to OK";
    given(panel.focus(focus_key::press));
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].number, 775);

    // The next request starts on OK again; Tab walks the keys in reading order and wraps.
    panel.open("And now?", 3);
    // From OK, next wraps round to 1, the first key. Of the two steps back, one returns to OK and
    // the other reaches Cancel, just before it.
    given(panel.focus(focus_key::next));
    EXPECT_EQ(focused_key(), dialog_key::d1);
    given(panel.focus(focus_key::previous));
    given(panel.focus(focus_key::previous));
    EXPECT_EQ(focused_key(), dialog_key::cancel);
    given(panel.focus(focus_key::press));
    EXPECT_EQ(answers.back(), (dialog_answer{2, false, 0}));
}

// Every key of the keypad lies under the point its focus presses, and every typed name is a key.
TEST(dialog_model, the_keypad_is_laid_out_as_its_keys_are_reached)
{
    std::vector<focus_target> const targets = dialog_focus_targets();
    // An ASSERT because the loop reads targets and dialog_keypad with the same index: both must
    // have the same length and order. dialog_focus_start() is an index into that order too.
    ASSERT_EQ(targets.size(), dialog_keypad.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(dialog_key_at(targets[i].band.centre()), dialog_keypad[i].key) << dialog_keypad[i].label;
    }
    EXPECT_EQ(dialog_keypad[dialog_focus_start()].key, dialog_key::ok);
    EXPECT_FALSE(dialog_key_at(dialog_layout::entry_field.centre())) << "the entry is no key";
    for (typed_key const& typed : typed_keys) {
        EXPECT_EQ(typed_key_named(typed.name), typed.key) << typed.name;
    }
    // Return has to follow the focus: with Cancel focused it must cancel, which one fixed key in
    // the table could not do.
    EXPECT_FALSE(typed_key_named("Return")) << "Return presses the focused key instead";
}

}  // namespace
}  // namespace corelyn
