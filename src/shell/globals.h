// The state that outlives a screen: read and written by the screens, reset only at launch.
#pragma once

#include <string>

#include "core/date_time.h"

namespace corelyn {

// Whole numbers are reals that only ever hold whole values, as the store keeps them.
struct globals {
    double progress = 0;  // the progress code
    double set1 = 0;      // today's repetitions of the three sets
    double set2 = 0;
    double set3 = 0;
    double level = 0;         // the level of today's code
    double set = 0;           // which of the three sets is under way
    double display = 0;       // the repetitions the set screen asks for
    double dailytotal = 0;    // the sum of today's three sets
    double total = 0;         // all sit-ups done since the store was created
    double daysfollowed = 0;  // training days completed
    date_time nextworkout = 0;
    double firsttime = 0;     // 1 until the fitness test has been answered
    double beginningset = 0;  // the fitness test's answer
    std::string title;        // the words after "Corelyn " in the header line
    double inter = 0;         // 1 once the interstitial advert has been shown
};

}  // namespace corelyn
