// Draws the desktop's house adverts over the screen: the banner strip and the interstitial panel.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/common/house_ads.h"
#include "platform/sdl/sdl_overlay.h"
#include "platform/sdl/sdl_paint.h"

namespace corelyn {

// The banner along the top of the canvas; presses on it open the full version's page.
class house_banner_overlay final : public overlay {
public:
    explicit house_banner_overlay(house_ads& ads) : ads_(ads) {}

    bool showing() const override;
    bool modal() const override { return false; }
    bool press(point p) override { return ads_.press(p); }
    bool key(SDL_Keycode) override { return false; }
    void draw(painter& p) const override;
    std::uint64_t revision() const override { return showing() ? 1 : 0; }
    rect extent() const override;

private:
    house_ads& ads_;
};

// The interstitial: it covers the whole canvas and takes every press and key until it is closed.
class house_panel_overlay final : public overlay {
public:
    explicit house_panel_overlay(house_ads& ads) : ads_(ads) {}

    bool showing() const override { return ads_.look().panel; }
    bool modal() const override { return true; }
    bool press(point p) override;
    // Escape closes the panel, as its close button does.
    bool key(SDL_Keycode code) override;
    // The focus moves between the close button and the action, starting on close.
    bool focus(focus_key k) override;
    void show_focus(bool shown) override;
    void draw(painter& p) const override;
    std::uint64_t revision() const override { return showing() ? revision_ + 1 : 0; }
    rect extent() const override;
    // The panel is one opaque fill under its art.
    std::optional<rect> opaque_area() const override { return extent(); }

private:
    house_ads& ads_;
    focus_ring ring_;
    std::uint64_t revision_ = 0;
};

}  // namespace corelyn
