// Opens the SDL window, renderer and fonts, and runs one frame's input, drawing and pacing.
#include "platform/sdl/sdl_platform.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <utility>

#include "platform/desktop/local_clock.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_focus.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_png.h"
#include "shell/links.h"

namespace corelyn {

namespace {

constexpr char const* window_title = "Corelyn Dud Azevazo";

// The first size on the display the window opens on; without one, three quarters of the canvas.
window_size initial_window_size()
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        return default_window_size(0, 0);
    }
    return default_window_size(usable.w, usable.h);
}

// Points SDL at the drivers that can show a window, so that without a display the app says so
// instead of running on unseen.
void choose_video_drivers()
{
    std::vector<std::string> available;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        available.emplace_back(SDL_GetVideoDriver(i));
    }
    std::string const drivers = window_video_drivers(available, display_environment::of_this_process());
    if (!drivers.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
}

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

// The steady clock is the monotonic one; an absolute sleep wakes at the deadline itself, without
// reading the clock again after the wake-up.
void sleep_until(std::chrono::steady_clock::time_point deadline)
{
    auto const since = deadline.time_since_epoch();
    auto const whole = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec const at{whole.count(),
                      std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole).count()};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

constexpr auto frame_period =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) /
    sdl_platform::frames_per_second;

}  // namespace

sdl_platform::sdl_platform(passkey)
    : social_(std::string(social_share_page), [this](std::string_view address) { open_url(address); }),
      ads_(std::string(address_of(link::full_version, is_ios())),
           [this](std::string_view address) { open_url(address); }),
      banner_(ads_),
      interstitial_(ads_),
      dialog_([this](dialog_answer const& answer) { given_.push_back(answer); })
{
    add_overlay(banner_, overlay_layer::banner);
    add_overlay(dialog_, overlay_layer::dialog);
    add_overlay(interstitial_, overlay_layer::interstitial);
}

std::unique_ptr<sdl_platform> sdl_platform::create(std::filesystem::path const& asset_dir, std::string& error)
{
    auto made = std::make_unique<sdl_platform>(passkey{});

    // SDL keeps the screen awake by default; the app decides that itself through keep_screen_on,
    // and says why in its own words.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, screen_awake_reason);
    SDL_SetHint(SDL_HINT_APP_NAME, window_title);
    choose_video_drivers();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "cannot open the window: " + no_display_reason(display_environment::of_this_process(), SDL_GetError());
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
    window_size const smallest = minimum_window_size(size);
    SDL_SetWindowMinimumSize(made->window_.get(), smallest.width, smallest.height);

    // Where a window pixel is a screen pixel, SDL's software renderer draws straight into the
    // window's own surface: no GPU context and its threads and memory, and a change to one
    // picture is drawn and sent alone. Where the screen has more pixels than the window has
    // points (HiDPI), only an accelerated renderer reaches the real pixels. No vsync either way:
    // wait_for_next_frame paces the loop, whatever the display's refresh rate.
    int points_w = 0;
    int points_h = 0;
    int pixels_w = 0;
    int pixels_h = 0;
    SDL_GetWindowSize(made->window_.get(), &points_w, &points_h);
    SDL_GetWindowSizeInPixels(made->window_.get(), &pixels_w, &pixels_h);
    if (pixels_w != points_w || pixels_h != points_h) {
        made->renderer_.reset(SDL_CreateRenderer(made->window_.get(), -1, SDL_RENDERER_ACCELERATED));
    }
    if (!made->renderer_) {
        // The window's own pixels, not a GPU texture that SDL would upload them to on every present.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        made->renderer_.reset(SDL_CreateRenderer(made->window_.get(), -1, SDL_RENDERER_SOFTWARE));
        made->partial_updates_ = made->renderer_ != nullptr;
    }
    if (!made->renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }

    if (!start_painting(made->ttf_, error)) {
        return nullptr;
    }
    made->painter_ = painter::open(made->renderer_.get(), asset_dir, error);
    if (!made->painter_) {
        return nullptr;
    }
    if (made->partial_updates_) {
        if (SDL_Surface const* pixels = SDL_GetWindowSurface(made->window_.get())) {
            made->painter_->blend_onto_background(pixels->format->format);
        }
    }
    // The icon art goes to task bars and window switchers once the first frame shows.
    made->icon_file_ = asset_dir / "images" / image_file_name(image::spr_icon, 0, 1);
    made->sounds_ = std::make_unique<sound_player>(asset_dir);

    made->next_deadline_ = std::chrono::steady_clock::now();
    return made;
}

sdl_platform::~sdl_platform() = default;

void sdl_platform::play(sound s)
{
    sounds_->play(s);
    sound_playing_ = sounds_->device_open();
    // Someone looking away from a window behind others sees its task bar entry call them back.
    if (s == sound::snd_rest_over && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_INPUT_FOCUS) == 0) {
        SDL_FlashWindow(window_.get(), SDL_FLASH_UNTIL_FOCUSED);
    }
}

std::uint32_t sdl_platform::random_seed() { return std::random_device{}(); }

date_time sdl_platform::now() { return local_now(); }

// Whether a browser could show the page is not reported.
void sdl_platform::open_url(std::string_view address) { browser_.open(address); }

void sdl_platform::keep_screen_on()
{
    awake_.want();
    awake_.follow(SDL_GetWindowFlags(window_.get()));
}

bool sdl_platform::is_ios() { return std::string_view(SDL_GetPlatform()) == "iOS"; }

int sdl_platform::open_integer_dialog(std::string_view prompt, int preset)
{
    return dialog_.open(prompt, preset);
}

void sdl_platform::schedule(notification const& note)
{
    if (scheduler_) {
        scheduler_(note);
    }
}

void sdl_platform::add_overlay(overlay& o, int layer)
{
    o.show_focus(focus_.visible());
    auto const above = std::upper_bound(overlays_.begin(), overlays_.end(), layer,
                                        [](int l, layered const& entry) { return l < entry.layer; });
    overlays_.insert(above, layered{layer, &o});
    needs_repaint_ = true;
}

void sdl_platform::remove_overlay(overlay const& o)
{
    std::erase_if(overlays_, [&o](layered const& entry) { return entry.shown == &o; });
    needs_repaint_ = true;
}

void sdl_platform::add_frame_hook(std::function<void(frame_input&)> hook)
{
    hooks_.push_back(std::move(hook));
}

void sdl_platform::add_present_hook(std::function<void()> hook)
{
    present_hooks_.push_back(std::move(hook));
}

bool sdl_platform::modal_showing() const
{
    return std::any_of(overlays_.begin(), overlays_.end(),
                       [](layered const& entry) { return entry.shown->showing() && entry.shown->modal(); });
}

void sdl_platform::take_press(int window_x, int window_y, frame_input& input)
{
    int window_w = 0;
    int window_h = 0;
    int output_w = 0;
    int output_h = 0;
    SDL_GetWindowSize(window_.get(), &window_w, &window_h);
    if (SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h) != 0 || window_w <= 0 ||
        window_h <= 0) {
        return;
    }
    std::optional<canvas_view> const view = canvas_view::fit(output_w, output_h);
    if (!view) {
        return;
    }
    // Mouse positions come in window points; on a HiDPI screen a point is several pixels.
    float const px =
        (static_cast<float>(window_x) + 0.5F) * static_cast<float>(output_w) / static_cast<float>(window_w);
    float const py =
        (static_cast<float>(window_y) + 0.5F) * static_cast<float>(output_h) / static_cast<float>(window_h);
    std::optional<point> const p = view->canvas_point(px, py);
    if (!p) {
        return;  // in the letterbox: no press
    }
    focus_.pointer_used();
    share_focus();
    for (auto entry = overlays_.rbegin(); entry != overlays_.rend(); ++entry) {
        if (entry->shown->showing() && (entry->shown->press(*p) || entry->shown->modal())) {
            return;
        }
    }
    input.presses.push_back(*p);
}

void sdl_platform::take_key(SDL_Keysym const& key, bool repeat, frame_input& input)
{
    std::optional<focus_key> const moves = focus_key_for(key.sym, key.mod);
    // A held Tab or arrow walks on; a held Return presses once.
    if (repeat && moves == focus_key::press) {
        return;
    }
    bool taken = false;
    for (auto entry = overlays_.rbegin(); entry != overlays_.rend() && !taken; ++entry) {
        overlay& o = *entry->shown;
        taken = o.showing() && ((moves ? o.focus(*moves) : o.key(key.sym)) || o.modal());
    }
    if (!moves) {
        return;
    }
    if (taken) {
        focus_.set_visible(true);
    } else if (auto const p = focus_.key(*moves)) {
        input.presses.push_back(*p);
    }
    share_focus();
}

void sdl_platform::share_focus()
{
    for (layered const& entry : overlays_) {
        entry.shown->show_focus(focus_.visible());
    }
}

void sdl_platform::show_buttons(screen_buttons const& on_screen, std::vector<focus_target> const& pressed)
{
    if (on_screen.revision == 0 || on_screen.revision != shown_buttons_) {
        focus_.show(on_screen);
        shown_buttons_ = on_screen.revision;
    }
    if (pressed.empty() || !on_screen_) {
        return;
    }
    // The frame on screen is the one the press landed on.
    auto const before = std::make_shared<draw_list const>(*on_screen_);
    Uint64 const until = SDL_GetTicks64() + pressed_look_ms;
    for (focus_target const& button : pressed) {
        lit_.push_back({{face_of(*painter_, *before, button), before}, until});
    }
}

sdl_platform::marks sdl_platform::current_marks(draw_list const& drawing)
{
    if (!lit_.empty()) {
        Uint64 const now = SDL_GetTicks64();
        std::erase_if(lit_, [now](lit const& l) { return l.until_ms <= now; });
    }
    marks m;
    for (lit const& l : lit_) {
        m.pressed.push_back(l.look);
    }
    if (auto const focused = focus_.ring()) {
        m.ring = face_of(*painter_, drawing, *focused);
    }
    return m;
}

void sdl_platform::draw_marks(marks const& m)
{
    for (pressed_look const& look : m.pressed) {
        // The button as it was, then darkened.
        painter_->paint_inside(*look.before, look.face);
        draw_pressed(*painter_, look.face, pill_radius(look.face));
    }
    if (m.ring) {
        draw_focus_ring(*painter_, *m.ring, pill_radius(*m.ring));
    }
}

std::vector<rect> sdl_platform::mark_extents(marks const& m)
{
    std::vector<rect> out;
    for (pressed_look const& look : m.pressed) {
        out.push_back(look.face);
    }
    if (m.ring) {
        out.push_back(focus_ring_extent(*m.ring));
    }
    return out;
}

bool sdl_platform::poll(frame_input& input)
{
    input.presses.clear();
    browser_.collect_finished();
    // Answers given while the previous frame's input was gathered reach the core now.
    input.answers = std::move(given_);
    given_.clear();
    SDL_Event event;
    bool window_changed = false;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT: quit_requested_ = true; break;
            case SDL_WINDOWEVENT:
                window_changed = true;
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    quit_requested_ = true;
                } else if (needs_repaint_after(event.window.event)) {
                    needs_repaint_ = true;
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture went with the old device.
                painter_->clear();
                needs_repaint_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET: needs_repaint_ = true; break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive here too, as SDL's synthetic mouse presses; finger events are left
                // alone so that one touch is one press.
                if (event.button.button == SDL_BUTTON_LEFT) {
                    take_press(event.button.x, event.button.y, input);
                }
                break;
            case SDL_KEYDOWN:
                if (is_quit_key(event.key.keysym.sym, event.key.keysym.mod)) {
                    quit_requested_ = true;
                } else {
                    take_key(event.key.keysym, event.key.repeat != 0, input);
                }
                break;
            default: break;
        }
    }
    // The window is hidden, minimised or shown again only through a window event.
    if (window_changed) {
        awake_.follow(SDL_GetWindowFlags(window_.get()));
    }
    for (auto const& hook : hooks_) {
        hook(input);
    }
    if (sound_playing_) {
        sounds_->tick(SDL_GetTicks64());
        sound_playing_ = sounds_->device_open();
    }
    return !quit_requested_;
}

std::uint64_t sdl_platform::revision_of(overlay const& o) const
{
    // The window's own overlays are asked as what they are, which the compiler answers inline,
    // without a call through a virtual table: an unchanged frame then reads a few of this
    // object's own members and nothing else.
    if (&o == &banner_) {
        return banner_.revision();
    }
    if (&o == &interstitial_) {
        return interstitial_.revision();
    }
    if (&o == &dialog_) {
        return dialog_.revision();
    }
    return o.revision();
}

void sdl_platform::overlay_state(std::vector<std::uint64_t>& state) const
{
    state.clear();
    for (layered const& entry : overlays_) {
        state.push_back(revision_of(*entry.shown));
    }
}

bool sdl_platform::overlays_as_on_screen() const
{
    if (on_screen_overlays_.size() != overlays_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        if (revision_of(*overlays_[i].shown) != on_screen_overlays_[i]) {
            return false;
        }
    }
    return true;
}

bool sdl_platform::no_marks_now_or_on_screen() const
{
    return lit_.empty() && !focus_.visible() && on_screen_marks_.pressed.empty() && !on_screen_marks_.ring;
}

std::optional<SDL_Rect> sdl_platform::changed_area(draw_list const& drawing, bool same_drawing,
                                                   std::vector<std::uint64_t> const& state) const
{
    std::optional<SDL_Rect> screen =
        same_drawing ? SDL_Rect{0, 0, 0, 0} : painter_->changed_area(*on_screen_, drawing);
    if (!screen) {
        return std::nullopt;
    }
    // A change under an opaque overlay cannot be seen; if that overlay changed too, its own
    // area below is drawn again, and with it whatever of the screen lies under it.
    if (SDL_RectEmpty(&*screen) == SDL_FALSE) {
        for (layered const& entry : overlays_) {
            if (!entry.shown->showing()) {
                continue;
            }
            if (std::optional<rect> const opaque = entry.shown->opaque_area()) {
                SDL_Rect const cover = painter_->pixels_within(*opaque);
                SDL_Rect both{};
                if (SDL_IntersectRect(&*screen, &cover, &both) == SDL_TRUE && both.x == screen->x &&
                    both.y == screen->y && both.w == screen->w && both.h == screen->h) {
                    *screen = SDL_Rect{0, 0, 0, 0};
                    break;
                }
            }
        }
    }
    SDL_Rect area = *screen;
    auto const add = [&area](std::optional<SDL_Rect> const& r) {
        if (r) {
            SDL_UnionRect(&area, &*r, &area);
        }
    };
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        if (state[i] != on_screen_overlays_[i]) {
            add(on_screen_extents_[i]);
            add(extent_of(overlays_[i]));
        }
    }
    return area;
}

std::optional<SDL_Rect> sdl_platform::extent_of(layered const& entry) const
{
    if (!entry.shown->showing()) {
        return std::nullopt;
    }
    return painter_->pixels_around(entry.shown->extent());
}

void sdl_platform::present(draw_list const& drawing)
{
    // A list that a canvas drew says by its revision whether it changed, without a comparison.
    bool const same_drawing = on_screen_ && (drawing.revision != 0 ? on_screen_->revision == drawing.revision
                                                                   : *on_screen_ == drawing);
    // A frame like the one on screen asks the window nothing: whatever changes in the window
    // itself (its size, its pixels, whether it shows) comes as a window event, which asks for a
    // repaint.
    if (!needs_repaint_ && same_drawing && overlays_as_on_screen() && no_marks_now_or_on_screen()) {
        return;
    }
    if ((SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) {
        needs_repaint_ = true;
        return;
    }
    int output_w = 0;
    int output_h = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &output_w, &output_h) != 0) {
        return;
    }
    if (output_w != fitted_w_ || output_h != fitted_h_) {
        fitted_w_ = output_w;
        fitted_h_ = output_h;
        fitted_ = canvas_view::fit(output_w, output_h);
    }
    std::optional<canvas_view> const& view = fitted_;
    if (!view) {
        return;
    }
    bool const same_view = on_screen_ && on_screen_view_ == view;
    bool const same_overlays = same_view && overlays_as_on_screen();
    marks m = current_marks(drawing);
    bool const same_marks = on_screen_marks_ == m;
    if (!needs_repaint_ && same_overlays && same_marks && same_drawing) {
        return;
    }
    // Kept from frame to frame, so that a frame allocates nothing for it.
    std::vector<std::uint64_t>& state = overlays_now_;
    overlay_state(state);

    // With the software renderer the window's surface keeps the last frame, so a frame that
    // changes one picture (the menu's turning icon) draws and sends only that picture's area,
    // with whatever of the overlays lies over it.
    std::optional<SDL_Rect> area;
    if (partial_updates_ && !needs_repaint_ && same_view && on_screen_overlays_.size() == state.size()) {
        area = changed_area(drawing, same_drawing, state);
        if (area && !same_marks) {
            for (marks const* each : {&on_screen_marks_, &m}) {
                for (rect const& b : mark_extents(*each)) {
                    SDL_Rect const r = painter_->pixels_around(b);
                    SDL_UnionRect(&*area, &r, &*area);
                }
            }
        }
    }
    bool drawn = false;
    if (area && SDL_RectEmpty(&*area) == SDL_TRUE) {
        // Nothing that shows has changed.
    } else if (area) {
        if (std::optional<SDL_Rect> const clip = painter_->begin_area(*area)) {
            painter_->paint(drawing);
            draw_marks(m);
            for (layered const& entry : overlays_) {
                std::optional<SDL_Rect> const reach = extent_of(entry);
                if (reach && SDL_HasIntersection(&*reach, &*clip) == SDL_TRUE) {
                    entry.shown->draw(*painter_);
                }
            }
            painter_->end_area();
            SDL_RenderFlush(renderer_.get());
            SDL_UpdateWindowSurfaceRects(window_.get(), &*clip, 1);
            drawn = true;
        }
    } else {
        painter_->begin(*view);
        painter_->paint(drawing);
        draw_marks(m);
        for (layered const& entry : overlays_) {
            if (entry.shown->showing()) {
                entry.shown->draw(*painter_);
            }
        }
        SDL_RenderPresent(renderer_.get());
        drawn = true;
    }
    on_screen_ = drawing;
    on_screen_view_ = view;
    on_screen_extents_.resize(overlays_.size());
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        on_screen_extents_[i] = extent_of(overlays_[i]);
    }
    std::swap(on_screen_overlays_, state);
    on_screen_marks_ = std::move(m);
    needs_repaint_ = false;
    if (drawn) {
        ++counts_.redraws;
        for (auto const& hook : present_hooks_) {
            hook();
        }
        painter_->evict_unused(SDL_GetTicks64());
        if (!icon_file_.empty()) {
            // Without it they show a generic icon.
            if (surface_handle const icon = load_png(icon_file_)) {
                SDL_SetWindowIcon(window_.get(), icon.get());
            }
            icon_file_.clear();
        }
    }
}

void sdl_platform::wait_for_next_frame()
{
    ++counts_.frames;
    next_deadline_ += frame_period;
    auto const now = std::chrono::steady_clock::now();
    if (now >= next_deadline_) {
        // Slightly late frames keep the rhythm; after a suspend or a long stall the rhythm restarts.
        if (now - next_deadline_ > frame_period) {
            ++counts_.late;
            next_deadline_ = now;
        }
        return;
    }
    sleep_until(next_deadline_);
}

}  // namespace corelyn
