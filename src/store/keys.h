// The table of stored keys: every value the app keeps, with its section, name, type and default.
#pragma once

#include <string_view>

namespace corelyn::keys {

// A number under a fixed key.
struct real {
    std::string_view section;
    std::string_view name;
    double fallback;
};

// A date-time under a fixed key whose default is the current date-time.
struct clock_time {
    std::string_view section;
    std::string_view name;
};

// A text under a training day's key.
struct day_text {
    std::string_view section;
    std::string_view fallback;
};

// A number under a training day's key.
struct day_real {
    std::string_view section;
    double fallback;
};

// Section and key names are spelled as the file has them; names are case-sensitive.
inline constexpr std::string_view save1 = "save1";

inline constexpr real progress{save1, "Progress", 111};
inline constexpr real total{save1, "Total", 0};
inline constexpr real day{save1, "Day", 0};
inline constexpr clock_time nextworkout{save1, "Nextworkout"};
inline constexpr real firsttime{save1, "Firsttime", 1};
inline constexpr day_text date{"Date", "None"};
inline constexpr day_real dailytotal{"Dailytotal", 0};

}  // namespace corelyn::keys
