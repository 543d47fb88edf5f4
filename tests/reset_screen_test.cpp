// The reset screen: its arming, the erase that deletes the save file and nothing else, the main
// menu band that keeps it byte for byte, and the restart both of them end in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/date_time.h"
#include "core/number_text.h"

namespace corelyn {
namespace {

std::string const stored_next = format_real(make_date_time({2027, 1, 4}, 18, 5));
std::string const save_text =
    "[save1]\nProgress=532\nTotal=25\nDay=3\nFirsttime=0\nNextworkout=" + stored_next +
    "\n[Date]\n0=1/12/2026\n1=3/12/2026\n2=5/12/2026\n[Dailytotal]\n0=10\n1=10\n2=10\n";

// Files beside the save file that are not the app's store, and must survive a reset.
constexpr char const* neighbours[] = {"reminders.ini", "savedata.ini.bak", "savedata"};

struct reset_app : testing::app_fixture {
    // From the menu to the settings, and on to the reset screen, which then waits out its arming.
    void open_reset()
    {
        open_settings();
        press(320, 750);
        ASSERT_EQ(live(kind::reset_screen).size(), 1U);
    }
    std::string file_text(std::string const& name) const
    {
        std::ifstream in(dir.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int ad_starts() const
    {
        int n = 0;
        for (auto const& call : device.ad_service_.calls) {
            n += call.rfind("start ", 0) == 0 ? 1 : 0;
        }
        return n;
    }
};

TEST(reset_screen, takes_neither_band_for_its_first_fifteen_frames)
{
    reset_app h;
    h.write_save_file(save_text);
    h.open_reset();  // the press on the settings' reset band lies where this screen erases
    EXPECT_EQ(h.save_file_text(), save_text);
    for (int i = 1; i < 15; ++i) {
        h.press(320, i % 2 == 0 ? 750 : 850);
    }
    EXPECT_EQ(h.live(kind::reset_screen).size(), 1U);
    EXPECT_EQ(h.save_file_text(), save_text);
    EXPECT_EQ(h.ad_starts(), 1);
    EXPECT_EQ(h.device.clicks, 2 + 14);
}

struct leave_case {
    char const* name;
    int y;
    bool erases;
    bool file_before;
};

constexpr leave_case leave_cases[] = {
    {"reset band", 750, true, true},
    {"reset band without a file", 750, true, false},
    {"main menu band", 850, false, true},
};

TEST(reset_screen, both_bands_restart_and_only_the_reset_band_deletes_the_save_file)
{
    for (leave_case const& c : leave_cases) {
        SCOPED_TRACE(c.name);
        reset_app h;
        if (c.file_before) {
            h.write_save_file(save_text);
        }
        for (char const* name : neighbours) {
            std::ofstream(h.dir.path() / name) << name << " stays";
        }
        notification const reminder{make_date_time({2026, 12, 25}, 9, 30), "Time to Workout!", "Go",
                                    "daily_reward"};
        h.device.notifications.push_back(reminder);
        std::filesystem::file_time_type stamp{};
        if (c.file_before) {
            stamp = std::filesystem::last_write_time(h.save_file());
        }

        h.open_reset();
        h.frames(14);
        h.device.clock = make_date_time({2027, 2, 1}, 8, 0);
        h.press(320, c.y);

        // Every controller ended, the advert controller too, and the app began again at the menu.
        EXPECT_EQ(h.app.current_room(), room::rm_start);
        EXPECT_EQ(h.live_kinds(), (std::vector<kind>{kind::menu_screen, kind::oControl}));
        EXPECT_EQ(h.ad_starts(), 2);
        EXPECT_EQ(h.app.g().nextworkout, c.erases ? h.device.clock : std::stod(stored_next));
        if (c.erases) {
            EXPECT_FALSE(h.save_file_text());
        } else {
            EXPECT_EQ(h.save_file_text(), save_text);
            EXPECT_EQ(std::filesystem::last_write_time(h.save_file()), stamp);
        }
        for (char const* name : neighbours) {
            EXPECT_EQ(h.file_text(name), std::string(name) + " stays");
        }
        EXPECT_EQ(h.device.notifications, std::vector<notification>{reminder});

        // What the screens load afterwards: the defaults of first use, or the kept values.
        h.frames(14);
        h.press(320, 780);
        EXPECT_EQ(h.app.g().total, c.erases ? 0 : 25);
        EXPECT_EQ(h.app.g().daysfollowed, c.erases ? 0 : 3);
        h.frames(14);
        h.press(320, 850);
        h.frames(14);
        h.press(320, 850);
        ASSERT_EQ(h.app.current_room(), room::rm_setting);
        EXPECT_EQ(h.app.g().progress, c.erases ? 111 : 532);
        EXPECT_EQ(h.save_file_text().has_value(), !c.erases) << "showing the screens writes nothing";
    }
}

}  // namespace
}  // namespace corelyn
