// The reminder that a counted training day schedules: when it fires, what it says.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace corelyn {

// The reminder fires on the next training day, after one day of rest.
inline constexpr int days_until_reminder = 2;
inline constexpr std::string_view reminder_title = "Time to Workout!";
inline constexpr std::string_view reminder_data = "daily_reward";

// One of these, chosen at random each time, is the reminder's body.
inline constexpr std::array<std::string_view, 16> reminder_sayings{{
    "Every sit-up counts.",
    "Strength grows one day at a time.",
    "Your core is waiting for you.",
    "Small steps make big changes.",
    "Discipline beats motivation every time.",
    "Don’t wait for the right mood.",
    "You’re stronger than your excuses.",
    "A strong body starts with a strong will.",
    "Consistency is the secret of progress.",
    "The hardest part is getting started.",
    "Your rest is over, time to train again!",
    "Progress comes to those who show up.",
    "Your future self will thank you.",
    "Make your core proud today.",
    "Champions train when nobody is watching.",
    "It’s a great day to get stronger.",
}};

namespace saying_checks {

// The right single quotation mark, the apostrophe of the sayings.
inline constexpr std::string_view apostrophe = "’";

// Characters, not bytes: a UTF-8 continuation byte adds nothing.
constexpr std::size_t characters(std::string_view text)
{
    std::size_t count = 0;
    for (char const c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// A notification shows one line: 17 to 52 characters, no control characters and no ASCII
// apostrophe, which would stand out beside the typographic ones.
constexpr bool every_saying_fits_one_line()
{
    for (std::string_view const saying : reminder_sayings) {
        std::size_t const length = characters(saying);
        if (length < 17 || length > 52) {
            return false;
        }
        for (char const c : saying) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\'') {
                return false;
            }
        }
    }
    return true;
}

constexpr int count_ending_with(char last)
{
    int count = 0;
    for (std::string_view const saying : reminder_sayings) {
        count += saying.ends_with(last) ? 1 : 0;
    }
    return count;
}

constexpr int count_with_apostrophe()
{
    int count = 0;
    for (std::string_view const saying : reminder_sayings) {
        count += saying.find(apostrophe) != std::string_view::npos ? 1 : 0;
    }
    return count;
}

}  // namespace saying_checks

static_assert(saying_checks::every_saying_fits_one_line(), "a saying is one line of 17 to 52 characters");
static_assert(saying_checks::count_ending_with('.') == 15 && saying_checks::count_ending_with('!') == 1,
              "fifteen sayings end with a full stop and one with an exclamation mark");
static_assert(saying_checks::count_with_apostrophe() == 3, "three sayings have an apostrophe");

}  // namespace corelyn
