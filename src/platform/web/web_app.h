// The app on a web page: the web platform, the save store in the browser's storage and the shell,
// run by the page's frame loop some frames at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/drawing.h"
#include "platform/web/web_host.h"
#include "platform/web/web_platform.h"
#include "shell/shell.h"
#include "store/file_replace.h"
#include "store/save_store.h"

namespace corelyn {

class web_app {
public:
    // The shell opens its rooms from rooms; the store keeps "savedata.ini" through files.
    web_app(web_host& host, room_table const& rooms, std::shared_ptr<file_system> files,
            house_ads::clock ads_clock = std::chrono::steady_clock::now);

    // Runs the frames that fell due since the last call. Only the last of them gets what the page
    // handed in meanwhile, since that happened now and not when the earlier ones were due; the
    // others are frames the page missed (a hidden tab, a locked phone) and run without drawing.
    // The last is shown if it differs from what the page shows.
    void advance(int frames);

    // What the page hands in between frames (see web_platform). A press or key that changed what
    // shows over the screen (the interstitial, the focus ring) shows at once, without waiting for
    // the next frame.
    void press(point p);
    bool key(std::string_view name);
    void answer(int request, bool confirmed, double number);
    web_platform const& device() const { return device_; }
    shell const& app() const { return app_; }
    save_store& store() { return store_; }

private:
    void show();

    web_host& host_;
    web_platform device_;
    save_store store_;
    shell app_;
    std::optional<draw_list> shown_;
    house_ads_look shown_adverts_;
    std::optional<focus_look> shown_ring_;
};

}  // namespace corelyn
