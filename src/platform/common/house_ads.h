// The advertising service where the phone's advert SDK is missing: house adverts for the full
// version, a banner strip and one interstitial panel, as logic that a window only has to draw.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "core/drawing.h"
#include "core/frame_input.h"
#include "core/geometry.h"
#include "core/platform.h"

namespace corelyn {

// The banner spans the top of the canvas and ends well above the header line at y = 230, the
// highest text of any screen; no tap band starts above y = 400.
inline constexpr rect banner_box = rect_at(0, 0, canvas_width, 110);
inline constexpr int header_line_top = 230;
static_assert(banner_box.y.last < header_line_top, "the banner covers no text of any screen");

// The interstitial covers the whole canvas; of it only these two boxes act.
inline constexpr rect panel_box = rect_at(0, 0, canvas_width, canvas_height);
inline constexpr rect close_box = rect_at(canvas_width - 110, 10, 100, 100);
inline constexpr rect action_box = rect_at(100, 740, 440, 96);

static_assert(!close_box.overlaps(action_box), "a press on the panel closes it or acts, never both");
static_assert(panel_box.contains(close_box) && panel_box.contains(action_box),
              "the panel's buttons lie on the canvas");

// What the window shows of the adverts; a change of it means the canvas must be drawn again.
struct house_ads_look {
    bool banner = false;
    bool panel = false;
    bool operator==(house_ads_look const&) const = default;
};

class house_ads final : public ad_service {
public:
    using clock = std::function<std::chrono::steady_clock::time_point()>;
    using page_opener = std::function<void(std::string_view address)>;

    // A loaded interstitial becomes ready this long after the load, as a real one takes its time
    // to arrive over the network.
    static constexpr std::chrono::milliseconds default_ready_after{3000};

    // Both adverts lead to full_version_address, opened with open.
    house_ads(std::string full_version_address, page_opener open, clock now = std::chrono::steady_clock::now,
              std::chrono::milliseconds ready_after = default_ready_after);

    // The banner and interstitial units are the real service's business; house adverts need none.
    void start(std::string_view first_unit, std::string_view second_unit) override;
    // Until the service is started there is nothing to add or load, as with the real service.
    void add_banner() override;
    void load_interstitial() override;
    // "Ready" from the moment the loaded interstitial has arrived until it is shown.
    std::string interstitial_status() override;
    // Shows the panel if the interstitial is ready; otherwise does nothing.
    void show_interstitial() override;

    // A press that began at p. Returns true if an advert took it, and then the screen must not get
    // it: while the panel shows it takes every press (its close button closes it, its action
    // opens the full version and closes it); otherwise the banner takes the presses on it.
    bool press(point p);

    house_ads_look look() const { return {banner_, interstitial_ == phase::showing}; }

private:
    enum class phase { not_loaded, loading, ready, showing, closed };

    // A loading interstitial whose time has come is ready.
    void catch_up();

    std::string full_version_address_;
    page_opener open_;
    clock now_;
    std::chrono::milliseconds ready_after_;
    bool started_ = false;
    bool banner_ = false;
    phase interstitial_ = phase::not_loaded;
    std::chrono::steady_clock::time_point loaded_at_{};
};

}  // namespace corelyn
