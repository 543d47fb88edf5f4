// Opens the SDL window, renderer, fonts and audio, and runs one frame's input, drawing and pacing.
#include "platform/sdl/sdl_platform.h"

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <variant>

#include "platform/desktop/local_clock.h"
#include "platform/sdl/sdl_house_ads.h"
#include "platform/sdl/sdl_placeholders.h"
#include "shell/links.h"

namespace corelyn {

namespace {

constexpr char const* window_title = "Corelyn Dud Azevazo";
constexpr int frames_per_second = 30;

constexpr SDL_Color background{0xF4, 0xF2, 0xEE, 0xFF};
// The bars beside a canvas that does not fill the window are a shade deeper, so the edge of the
// area that takes presses stays visible.
constexpr SDL_Color letterbox{0xE4, 0xE1, 0xDB, 0xFF};
constexpr SDL_Color ink_black{0x1A, 0x1A, 0x1A, 0xFF};
constexpr SDL_Color ink_white{0xFF, 0xFF, 0xFF, 0xFF};

SDL_Color ink(colour tint) { return tint == colour::white ? ink_white : ink_black; }

struct window_size {
    int width;
    int height;
};

// A portrait window at the canvas's ratio, about 85% of the usable display height, and never
// above the canvas's own 640 x 960 so that it is at most drawn at 1:1.
window_size initial_window_size()
{
    int height = canvas_height * 3 / 4;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        height = std::min(canvas_height, usable.h * 85 / 100);
        int const widest = usable.w * 95 / 100;
        if (height * canvas_width / canvas_height > widest) {
            height = widest * canvas_height / canvas_width;
        }
    }
    return {height * canvas_width / canvas_height, height};
}

bool inside_canvas(int x, int y) { return x >= 0 && x < canvas_width && y >= 0 && y < canvas_height; }

bool needs_repaint_after(Uint8 window_event)
{
    switch (window_event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: return true;
        default: return false;
    }
}

void quit_audio_subsystem() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

}  // namespace

std::unique_ptr<sdl_platform> sdl_platform::create(std::filesystem::path const& asset_dir, std::string& error)
{
    auto made = std::make_unique<sdl_platform>(passkey{});

    // SDL keeps the screen awake by default; the app decides that itself through keep_screen_on.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_APP_NAME, window_title);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return nullptr;
    }
    made->sdl_ = scoped_quit{SDL_Quit};

    window_size const size = initial_window_size();
    made->window_.reset(SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         size.width, size.height,
                                         SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!made->window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(made->window_.get(), std::min(canvas_width / 2, size.width),
                             std::min(canvas_height / 2, size.height));

    // No vsync: wait_for_next_frame paces the loop, whatever the display's refresh rate.
    made->renderer_.reset(SDL_CreateRenderer(made->window_.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!made->renderer_) {
        made->renderer_.reset(SDL_CreateRenderer(made->window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!made->renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    // The canvas letterboxes into the window, and SDL hands mouse positions over in canvas units.
    if (SDL_RenderSetLogicalSize(made->renderer_.get(), canvas_width, canvas_height) != 0) {
        error = std::string("cannot set the canvas size: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(made->renderer_.get(), SDL_BLENDMODE_BLEND);

    if (TTF_Init() != 0) {
        error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    made->ttf_ = scoped_quit{TTF_Quit};
    made->text_ = text_renderer::open(asset_dir / "fonts", error);
    if (!made->text_) {
        return nullptr;
    }

    // Sound is a nicety: without a device (servers, Xvfb) or without the file the app runs
    // silent, and like every failure of the app this is not reported.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        made->audio_subsystem_ = scoped_quit{quit_audio_subsystem};
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) == 0) {
            made->mixer_ = scoped_quit{Mix_CloseAudio};
            std::filesystem::path const click = asset_dir / "snd_click.wav";
            made->click_.reset(Mix_LoadWAV(click.string().c_str()));
        }
    }

    made->next_deadline_ = SDL_GetPerformanceCounter();
    return made;
}

sdl_platform::sdl_platform(passkey)
    : social_(std::string(social_share_page), [this](std::string_view address) { open_url(address); }),
      ads_(std::string(address_of(link::full_version, is_ios())),
           [this](std::string_view address) { open_url(address); })
{
}

sdl_platform::~sdl_platform() = default;

void sdl_platform::play(sound s)
{
    switch (s) {
        case sound::snd_click:
            if (click_) {
                // With every channel busy the click is simply not heard, which is harmless.
                Mix_PlayChannel(-1, click_.get(), 0);
            }
            return;
    }
}

date_time sdl_platform::now() { return local_now(); }

// Whether a browser could show the page is not reported.
void sdl_platform::open_url(std::string_view address) { browser_.open(address); }

void sdl_platform::keep_screen_on() { SDL_DisableScreenSaver(); }

bool sdl_platform::is_ios() { return std::string_view(SDL_GetPlatform()) == "iOS"; }

int sdl_platform::open_integer_dialog(std::string_view, int) { return ++last_request_; }

void sdl_platform::schedule(notification const& note)
{
    if (reminders_ != nullptr) {
        reminders_->schedule(note);
    }
}

bool sdl_platform::poll(frame_input& input)
{
    input.presses.clear();
    input.answers.clear();
    browser_.collect_finished();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT: quit_requested_ = true; break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    quit_requested_ = true;
                } else if (needs_repaint_after(event.window.event)) {
                    needs_repaint_ = true;
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture went with the old device.
                text_->clear();
                needs_repaint_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET: needs_repaint_ = true; break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive here too, as SDL's synthetic mouse presses; finger events are left
                // alone so that one touch is one press.
                // A press that an advert takes never reaches the screen.
                if (event.button.button == SDL_BUTTON_LEFT && inside_canvas(event.button.x, event.button.y) &&
                    !ads_.press(point{event.button.x, event.button.y})) {
                    input.presses.push_back(point{event.button.x, event.button.y});
                }
                break;
            default: break;
        }
    }
    return !quit_requested_;
}

void sdl_platform::present(draw_list const& drawing)
{
    // While the interstitial covers the whole canvas, what the screen draws below it does not show.
    house_ads_look const ads = ads_.look();
    if (!needs_repaint_ && on_screen_ && ads == ads_on_screen_ && (ads.panel || *on_screen_ == drawing)) {
        return;
    }
    draw(drawing);
    draw_house_ads(renderer_.get(), *text_, ads);
    SDL_RenderPresent(renderer_.get());
    on_screen_ = drawing;
    ads_on_screen_ = ads;
    needs_repaint_ = false;
    text_->evict_unused(SDL_GetTicks64());
}

void sdl_platform::draw(draw_list const& drawing)
{
    SDL_Renderer* const renderer = renderer_.get();
    float scale_x = 1.0F;
    float scale_y = 1.0F;
    SDL_RenderGetScale(renderer, &scale_x, &scale_y);
    text_->set_pixel_scale(std::min(scale_x, scale_y));

    SDL_SetRenderDrawColor(renderer, letterbox.r, letterbox.g, letterbox.b, letterbox.a);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, background.r, background.g, background.b, background.a);
    SDL_Rect const canvas{0, 0, canvas_width, canvas_height};
    SDL_RenderFillRect(renderer, &canvas);

    for (draw_item const& item : drawing.items) {
        std::visit(
            [&](auto const& it) {
                using item_type = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<item_type, text_item>) {
                    assert(it.font >= 0 && it.font < font_count &&
                           "text item names a font the app does not have");
                    text_->draw(renderer, it.font, ink(it.tint), it.text, it.alignment,
                                static_cast<float>(it.x), static_cast<float>(it.y));
                } else {
                    draw_placeholder(renderer, *text_, it);
                }
            },
            item);
    }
}

void sdl_platform::wait_for_next_frame()
{
    Uint64 const frequency = SDL_GetPerformanceFrequency();
    Uint64 const period = frequency / frames_per_second;
    next_deadline_ += period;
    Uint64 const now = SDL_GetPerformanceCounter();
    if (now >= next_deadline_) {
        // Slightly late frames keep the rhythm; after a suspend or a long stall the rhythm restarts.
        if (now - next_deadline_ > period) {
            next_deadline_ = now;
        }
        return;
    }
    auto const remaining_ms = static_cast<Uint32>((next_deadline_ - now) * 1000 / frequency);
    if (remaining_ms > 0) {
        SDL_Delay(remaining_ms);
    }
}

}  // namespace corelyn
