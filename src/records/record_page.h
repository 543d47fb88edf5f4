// The four history pages of rm_record: the totals and next training day, then the last 35 days.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/number_text.h"
#include "records/history.h"
#include "shell/screen.h"

namespace corelyn {

enum class record_action { continue_home, share, next, previous };

inline constexpr int record_page_count = 4;

class record_page final : public screen<record_action> {
public:
    // Pages are numbered 1 to 4; page 1 opens the room.
    explicit record_page(int page);

    std::optional<int> number() const override { return page_; }
    void on_draw(canvas& c) const override;

    // The page reads its rows on creation and again this often, so it follows an edit made
    // outside the app within a second without reading the store on every frame.
    static constexpr int rows_read_every_frames = 30;
    static constexpr int most_rows = 10;

private:
    void created(shell& s) override;
    void timer_ran_out(shell& s, int timer) override;
    void act(shell& s, record_action const& action) override;
    void read_rows(shell& s);

    int page_;
    std::array<history_row, most_rows> rows_{};
    // Page 1's totals as text, made again only when they change.
    number_text_memo total_text_;
    number_text_memo days_text_;
    number_text_memo next_day_text_;
    // What the rows were read from: the store's generation and the day count.
    std::optional<std::pair<std::uint64_t, double>> rows_source_;
};

}  // namespace corelyn
