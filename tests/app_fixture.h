// A whole app on the recording platform over a save file written by hand, driven press by press.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/rooms.h"
#include "shell/controller.h"
#include "shell/shell.h"
#include "store/file_replace.h"
#include "store/save_store.h"
#include "test_support.h"

namespace corelyn::testing {

// Every step of a write but the syncs, for tests that write the store hundreds of times.
class unsynced_file_system final : public posix_file_system {
public:
    int sync(int) override { return 0; }
};

struct app_fixture {
    explicit app_fixture(std::shared_ptr<file_system> files = std::make_shared<posix_file_system>())
        : store(dir.path(), std::move(files), [this] { return device.clock; })
    {
    }

    recording_platform device;
    scratch_dir dir;
    save_store store;
    shell app{device, store, app_rooms};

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

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            app.run_frame({});
        }
    }
    void press(int x, int y) { app.run_frame({{point{x, y}}}); }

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

    // The texts of the last frame at (x, y), in drawing order.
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
