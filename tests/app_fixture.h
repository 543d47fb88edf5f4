// The one fixture of every screen test: a shell on the recording platform over a save store of its
// own, driven press by press, with what it drew and what it did to its controllers at hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/rooms.h"
#include "shell/controller.h"
#include "shell/shell.h"
#include "shell/shell_observer.h"
#include "store/file_replace.h"
#include "store/save_store.h"
#include "test_support.h"

namespace corelyn::testing {

// Every step of a write but the syncs, for tests that write the store hundreds of times.
class unsynced_file_system final : public posix_file_system {
public:
    int sync(int) override { return 0; }
};

// The shell's notices, named as the replay trace names them.
struct event_log final : shell_observer {
    void room_entered(room r) override { events.push_back("room " + std::string(name_of(r))); }
    void created(controller const& c) override
    {
        events.push_back("create " + std::string(name_of(c.what())));
    }
    void destroyed(controller const& c) override
    {
        events.push_back("destroy " + std::string(name_of(c.what())));
    }
    void restarted() override { events.push_back("restart"); }
    std::vector<std::string> events;
};

// What a test may set before the app is made; the rest it sets on the fixture's members.
struct fixture_options {
    std::shared_ptr<file_system> files = std::make_shared<posix_file_system>();
    // The app's own rooms unless a test gives a table of its own, which must outlive the fixture.
    room_table const* rooms = &app_rooms;
    // What the platform seeds the app's choices with when the app is made.
    std::uint32_t seed = 5489;
};

struct app_fixture {
    explicit app_fixture(fixture_options options = {})
        : device(options.seed),
          store(dir.path(), std::move(options.files), [this] { return device.clock; }),
          app(device, store, *options.rooms, &trace)
    {
    }

    recording_platform device;
    scratch_dir dir;
    event_log trace;
    save_store store;
    shell app;

    std::filesystem::path save_file() const { return dir.path() / store_file_name; }
    void write_save_file(std::string const& text) const
    {
        std::ofstream(save_file(), std::ios::binary | std::ios::trunc) << text;
    }
    // The file's bytes, or nothing if it does not exist.
    std::optional<std::string> save_file_text() const
    {
        std::ifstream in(save_file(), std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    double read(keys::real const& key) { return store.view().read(key); }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            app.run_frame({});
        }
    }
    void press(int x, int y) { app.run_frame({{point{x, y}}}); }
    // One frame in which the dialog request is answered.
    void answer(int request, bool confirmed, double number)
    {
        frame_input input;
        input.answers.push_back({request, confirmed, number});
        app.run_frame(input);
    }

    // Launches and waits out the menu's arming, then takes its record or settings band.
    void open_history()
    {
        frames(15);
        press(320, 780);
    }
    void open_settings()
    {
        frames(15);
        press(320, 850);
    }

    // The live controllers of a kind, in creation order.
    std::vector<controller const*> live(kind k) const
    {
        std::vector<controller const*> found;
        for (controller const* c : app.live()) {
            if (c->what() == k) {
                found.push_back(c);
            }
        }
        return found;
    }
    int count(kind k) const { return static_cast<int>(live(k).size()); }
    std::vector<kind> live_kinds() const
    {
        std::vector<kind> kinds;
        for (controller const* c : app.live()) {
            kinds.push_back(c->what());
        }
        return kinds;
    }
    // The one screen alive, whatever else lives beside it.
    kind screen() const
    {
        std::vector<kind> screens = live_kinds();
        std::erase_if(screens, [](kind k) { return k == kind::oControl || k == kind::share_post; });
        EXPECT_EQ(screens.size(), 1U) << "exactly one screen is alive";
        return screens.empty() ? kind::count : screens.front();
    }
    // The number of the one history page that is alive, or nothing if none is.
    std::optional<int> page() const
    {
        auto const pages = live(kind::record_page);
        if (pages.size() != 1) {
            EXPECT_TRUE(pages.empty()) << "exactly one history page is alive at a time";
            return std::nullopt;
        }
        return pages[0]->number();
    }

    // The texts of the last frame, in drawing order, and those at (x, y).
    std::vector<std::string> texts() const
    {
        std::vector<std::string> found;
        for (draw_item const& item : app.drawing().items) {
            if (auto const* t = std::get_if<text_item>(&item)) {
                found.push_back(t->text);
            }
        }
        return found;
    }
    std::vector<text_item> texts_at(int x, int y) const
    {
        std::vector<text_item> found;
        for (draw_item const& item : app.drawing().items) {
            if (auto const* t = std::get_if<text_item>(&item); t != nullptr && t->x == x && t->y == y) {
                found.push_back(*t);
            }
        }
        return found;
    }
    std::vector<image_item> images() const
    {
        std::vector<image_item> found;
        for (draw_item const& item : app.drawing().items) {
            if (auto const* i = std::get_if<image_item>(&item)) {
                found.push_back(*i);
            }
        }
        return found;
    }
};

}  // namespace corelyn::testing
