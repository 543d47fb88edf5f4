// The desktop platform: an SDL2 window that shows the draw list and overlays, turns clicks and
// keys into presses and plays sounds.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing.h"
#include "core/focus.h"
#include "core/frame_input.h"
#include "core/platform.h"
#include "platform/common/house_ads.h"
#include "platform/common/web_share.h"
#include "platform/desktop/system_browser.h"
#include "platform/sdl/sdl_dialog.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/sdl_house_ads.h"
#include "platform/sdl/sdl_overlay.h"
#include "platform/sdl/sdl_paint.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_view.h"

namespace corelyn {

// Counts of the frame loop since the window opened.
struct frame_counts {
    long frames = 0;
    // Frames that began more than one period after their deadline; the deadlines restart then.
    long late = 0;
    // Frames actually drawn and presented; an unchanged or hidden frame is not.
    long redraws = 0;
};

// Only one may exist at a time, since it owns SDL's initialisation.
class sdl_platform final : public platform {
    struct passkey {};

public:
    static constexpr int frames_per_second = 30;

    // Opens the window, renderer and fonts. On failure returns nothing and sets error to a
    // one-line reason. A missing sound device or sound is not a failure: the app runs silent.
    static std::unique_ptr<sdl_platform> create(std::filesystem::path const& asset_dir, std::string& error);

    explicit sdl_platform(passkey);
    ~sdl_platform() override;

    // The end of a rest also asks for attention where the window is not in front.
    void play(sound s) override;
    // Fresh at every launch, so each training day's reminder may say something else.
    std::uint32_t random_seed() override;
    date_time now() override;
    void open_url(std::string_view address) override;
    void keep_screen_on() override;
    bool is_ios() override;
    // Opens the modal panel; its answer arrives in the frame after the user gives it.
    int open_integer_dialog(std::string_view prompt, int preset) override;
    void schedule(notification const& note) override;
    social_network& social() override { return social_; }
    ad_service& ads() override { return ads_; }

    // Drains the event queue and fills input with this frame's presses (left-button presses
    // that began inside the canvas and that no overlay took, in canvas units, and Return or Space
    // on the focused button, as a press at its centre) and the dialog answers given since the last
    // frame, replacing whatever input held; then runs the frame hooks. Returns false once the user
    // has asked to quit (closing the window, Ctrl+Q or Ctrl+W), and keeps returning false after that.
    bool poll(frame_input& input);

    // What the core's last frame left: the buttons the keyboard's focus moves through, and the
    // bands that took a press, which show pressed for a moment.
    void show_buttons(screen_buttons const& on_screen, std::vector<focus_target> const& pressed);
    focus_ring const& focus() const { return focus_; }

    // Shows the draw list with the overlays over it. A frame equal to the one on screen is not
    // drawn again unless the window needs repainting, so a still screen costs next to nothing; a
    // minimised or hidden window draws nothing at all.
    void present(draw_list const& drawing);

    // Sleeps until the next 1/30 s deadline. A frame more than one period late starts the
    // deadlines afresh instead of running frames back to back to catch up.
    void wait_for_next_frame();

    // Draws the next frame in full even if nothing changed.
    void invalidate() { needs_repaint_ = true; }

    // Shows the overlay over the screen from now on, at its layer (see overlay_layer). The
    // overlay must outlive the platform or be removed first.
    void add_overlay(overlay& o, int layer);
    void remove_overlay(overlay const& o);
    // Runs once a frame, after the input is gathered and before the core runs; it may add input.
    void add_frame_hook(std::function<void(frame_input&)> hook);
    // Runs after each frame that was drawn and sent to the screen.
    void add_present_hook(std::function<void()> hook);
    // Where reminders go; by default nowhere.
    void set_scheduler(std::function<void(notification const&)> deliver) { scheduler_ = std::move(deliver); }

    frame_counts const& counts() const { return counts_; }
    SDL_Window* window() const { return window_.get(); }

private:
    struct layered {
        int layer;
        overlay* shown;
    };

    // A button that took a press shows pressed for a moment as it looked then, also where the
    // press brought up another screen.
    struct pressed_look {
        rect face;
        std::shared_ptr<draw_list const> before;
        bool operator==(pressed_look const&) const = default;
    };
    struct lit {
        pressed_look look;
        Uint64 until_ms;
    };
    // What the window draws over the screen itself: the pressed buttons and the focus ring.
    struct marks {
        std::vector<pressed_look> pressed;
        std::optional<rect> ring;
        bool operator==(marks const&) const = default;
    };

    void take_press(int window_x, int window_y, frame_input& input);
    void take_key(SDL_Keysym const& key, bool repeat, frame_input& input);
    // Every ring of the window shows or hides with the screen's.
    void share_focus();
    marks current_marks(draw_list const& drawing);
    // Where the marks draw, for a repaint of part of the window.
    static std::vector<rect> mark_extents(marks const& m);
    void draw_marks(marks const& m);
    bool modal_showing() const;
    // Each overlay's revision, which tells whether it shows too.
    void overlay_state(std::vector<std::uint64_t>& state) const;
    std::uint64_t revision_of(overlay const& o) const;
    // Whether every overlay is as it was when the frame on screen was drawn.
    bool overlays_as_on_screen() const;
    // Whether no button shows pressed and no focus ring shows, now or on screen.
    bool no_marks_now_or_on_screen() const;
    // The real pixels in which the frame to show differs from the one on screen, overlays
    // included (empty where nothing that can be seen differs), or nothing where the frames are
    // too unlike to compare; same_drawing says the draw list is known to be the one on screen.
    std::optional<SDL_Rect> changed_area(draw_list const& drawing, bool same_drawing,
                                         std::vector<std::uint64_t> const& state) const;
    // Where an overlay draws in real pixels, if it shows.
    std::optional<SDL_Rect> extent_of(layered const& entry) const;

    // Declaration order is shutdown order reversed: the sound goes first, then the textures and
    // fonts, SDL_ttf, the renderer and window, and SDL_Quit last.
    scoped_quit sdl_;
    window_handle window_;
    renderer_handle renderer_;
    scoped_quit ttf_;
    std::optional<painter> painter_;
    bool partial_updates_ = false;  // the renderer draws into the window's surface, which keeps its pixels
    std::unique_ptr<sound_player> sounds_;
    bool sound_playing_ = false;       // the sound device is open, so each frame looks after it
    std::filesystem::path icon_file_;  // the window's icon, until it is set after the first frame

    // The browser, the web share page and house adverts stand in for the phone's services.
    system_browser browser_;
    web_share social_;
    house_ads ads_;
    house_banner_overlay banner_;
    house_panel_overlay interstitial_;
    dialog_panel dialog_;
    std::vector<layered> overlays_;
    std::vector<std::function<void(frame_input&)>> hooks_;
    std::vector<std::function<void()>> present_hooks_;
    std::function<void(notification const&)> scheduler_;
    std::vector<dialog_answer> given_;  // answers given while gathering this frame's input
    focus_ring focus_;
    std::uint64_t shown_buttons_ = 0;  // the revision of the buttons the focus moves through
    std::vector<lit> lit_;

    // The canvas in the output of the size last seen.
    int fitted_w_ = 0;
    int fitted_h_ = 0;
    std::optional<canvas_view> fitted_;
    std::optional<draw_list> on_screen_;
    std::optional<canvas_view> on_screen_view_;
    std::vector<std::uint64_t> on_screen_overlays_;
    marks on_screen_marks_;
    std::vector<std::uint64_t> overlays_now_;
    std::vector<std::optional<SDL_Rect>> on_screen_extents_;  // where each overlay drew, if it showed
    bool needs_repaint_ = true;
    bool quit_requested_ = false;
    screen_saver_hold awake_;
    std::chrono::steady_clock::time_point next_deadline_;
    frame_counts counts_;
};

}  // namespace corelyn
