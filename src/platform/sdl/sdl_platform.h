// The desktop platform: an SDL2 window that shows the draw list, turns clicks into presses and plays sounds.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/drawing.h"
#include "core/frame_input.h"
#include "core/platform.h"
#include "platform/desktop/house_ads.h"
#include "platform/desktop/system_browser.h"
#include "platform/desktop/web_share.h"
#include "platform/desktop/reminders.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/sdl_text.h"

namespace corelyn {

// Only one may exist at a time, since it owns SDL's initialisation.
class sdl_platform final : public platform {
    struct passkey {};

public:
    // Opens the window, renderer, fonts and audio. On failure returns nothing and sets error to a
    // one-line reason. A missing sound device or click sound is not a failure: the app runs silent.
    static std::unique_ptr<sdl_platform> create(std::filesystem::path const& asset_dir, std::string& error);

    explicit sdl_platform(passkey);
    ~sdl_platform() override;

    void play(sound s) override;
    date_time now() override;
    void open_url(std::string_view address) override;
    void keep_screen_on() override;
    bool is_ios() override;
    int open_integer_dialog(std::string_view prompt, int preset) override;
    void schedule(notification const& note) override;
    social_network& social() override { return social_; }
    ad_service& ads() override { return ads_; }

    // Reminders scheduled from now on go into these; without them scheduling does nothing.
    void keep_reminders_in(desktop_reminders& reminders) { reminders_ = &reminders; }

    // Drains the event queue and fills input with this frame's left-button presses that began
    // inside the canvas, in canvas units, replacing whatever input held. Returns false once the
    // user has asked to quit, and keeps returning false after that.
    bool poll(frame_input& input);

    // Shows the draw list. A list equal to the one on screen is not drawn again unless the window
    // needs repainting, so a still screen costs next to nothing.
    void present(draw_list const& drawing);

    // Sleeps until the next 1/30 s deadline. A frame more than one period late starts the
    // deadlines afresh instead of running frames back to back to catch up.
    void wait_for_next_frame();

private:
    void draw(draw_list const& drawing);

    // Declaration order is shutdown order reversed: the mixer closes first, then the textures and
    // fonts go, TTF_Quit, the renderer and window, and SDL_Quit last.
    scoped_quit sdl_;
    window_handle window_;
    renderer_handle renderer_;
    scoped_quit ttf_;
    std::optional<text_renderer> text_;
    scoped_quit audio_subsystem_;
    scoped_quit mixer_;
    chunk_handle click_;

    // The browser, the web share page and house adverts stand in for the phone's services.
    system_browser browser_;
    web_share social_;
    house_ads ads_;
    int last_request_ = 0;
    desktop_reminders* reminders_ = nullptr;

    std::optional<draw_list> on_screen_;
    house_ads_look ads_on_screen_;
    bool needs_repaint_ = true;
    bool quit_requested_ = false;
    Uint64 next_deadline_ = 0;
};

}  // namespace corelyn
