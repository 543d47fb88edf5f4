// The four history pages of rm_record: the totals and next training day, then the last 35 days.
#pragma once

#include <optional>

#include "shell/screen.h"

namespace corelyn {

enum class record_action { continue_home, share, next, previous };

inline constexpr int record_page_count = 4;

class record_page final : public screen<record_action> {
public:
    // Pages are numbered 1 to 4; page 1 opens the room.
    explicit record_page(int page);

    std::optional<int> number() const override { return page_; }
    // Reads the page's rows from the store on every draw, so the page always shows what the
    // file holds, also after it was changed outside the app.
    void on_draw(canvas& c) const override;

private:
    void created(shell& s) override;
    void act(shell& s, record_action const& action) override;

    int page_;
};

}  // namespace corelyn
