// The progress code (level, stage, difficulty in one number) and what each stage shows and rests.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/drawing.h"

namespace corelyn {

// A code packs level 1-8, stage 1-3 and difficulty 1-3 (easy, normal, hard) as decimal digits.
constexpr int make_code(int level, int stage, int difficulty)
{
    return level * 100 + stage * 10 + difficulty;
}

// The digit operations are plain arithmetic; they are only meaningful for valid codes.
constexpr int code_level(int code) { return code / 100; }
constexpr int code_stage(int code) { return (code / 10) % 10; }
constexpr int code_difficulty(int code) { return code % 10; }

inline constexpr int code_count = 72;

// The code a stored value names, or nothing. The save file keeps the code as a real number,
// so the range test comes first: it rejects NaN and infinities and makes the conversion to
// int well defined before wholeness is checked.
constexpr std::optional<int> as_code(double value)
{
    if (!(value >= 111 && value <= 833)) {
        return std::nullopt;
    }
    int const code = static_cast<int>(value);
    if (code != value) {
        return std::nullopt;
    }
    int const level = code_level(code);
    int const stage = code_stage(code);
    int const difficulty = code_difficulty(code);
    if (level < 1 || level > 8 || stage < 1 || stage > 3 || difficulty < 1 || difficulty > 3) {
        return std::nullopt;
    }
    return code;
}

constexpr bool is_valid_code(double value) { return as_code(value).has_value(); }

// Position of a valid code among the 72, in ascending code order.
constexpr int code_index(int code)
{
    return (code_level(code) - 1) * 9 + (code_stage(code) - 1) * 3 + (code_difficulty(code) - 1);
}

struct stage_row {
    image bar;
    std::string_view percent_text;
    int rest_seconds;
};

// The bar shows how far through the level the user is, so the last stage reads 66 %, not 100 %.
inline constexpr std::array<stage_row, 3> stage_table{{
    {image::spr_progress_bar_1, "0 %", 60},
    {image::spr_progress_bar_2, "33 %", 90},
    {image::spr_progress_bar_3, "66 %", 120},
}};

constexpr std::optional<stage_row> stage_for(double value)
{
    auto const code = as_code(value);
    if (!code) {
        return std::nullopt;
    }
    return stage_table[static_cast<std::size_t>(code_stage(*code) - 1)];
}

constexpr std::optional<int> rest_seconds(double value)
{
    auto const row = stage_for(value);
    if (!row) {
        return std::nullopt;
    }
    return row->rest_seconds;
}

constexpr std::optional<image> stage_bar_image(double value)
{
    auto const row = stage_for(value);
    if (!row) {
        return std::nullopt;
    }
    return row->bar;
}

constexpr std::optional<std::string_view> stage_percent_text(double value)
{
    auto const row = stage_for(value);
    if (!row) {
        return std::nullopt;
    }
    return row->percent_text;
}

}  // namespace corelyn
