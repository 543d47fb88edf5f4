// The window's layout rules: texts fit the canvas at the chosen font sizes, presses map from
// window pixels to canvas units, the dialog's entry and keys, and screenshots as the window draws.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sdl/sdl_dialog.h"
#include "platform/sdl/sdl_focus.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/sdl_house_ads.h"
#include "platform/sdl/sdl_images.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_png.h"
#include "platform/sdl/sdl_screenshot.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/sdl_view.h"
#include "test_support.h"

namespace corelyn {
namespace {

std::filesystem::path const assets = CORELYN_ASSET_DIR;

// The app's fonts at canvas size, as the window opens them at a pixel scale of 1.
class fonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0); }
    static void TearDownTestSuite() { TTF_Quit(); }

    void SetUp() override
    {
        for (std::size_t i = 0; i < font_specs.size(); ++i) {
            std::filesystem::path const file = assets / "fonts" / font_specs[i].file;
            open_[i].reset(TTF_OpenFont(file.string().c_str(), font_specs[i].canvas_size));
            ASSERT_TRUE(open_[i]) << file;
        }
    }
    int width(font face, std::string const& text)
    {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(open_[static_cast<std::size_t>(face)].get(), text.c_str(), &w, &h);
        return w;
    }
    // Horizontal extent of a line centred on x.
    std::pair<int, int> centred(font face, int x, std::string const& text)
    {
        int const w = width(face, text);
        return {x - w / 2, x - w / 2 + w};
    }
    int ascent(font face) { return TTF_FontAscent(open_[static_cast<std::size_t>(face)].get()); }
    int line_skip(font face) { return TTF_FontLineSkip(open_[static_cast<std::size_t>(face)].get()); }

    std::array<font_handle, font_count> open_;
};

// A margin on either side, so no line touches the edge of a phone's screen.
constexpr int margin = 12;

TEST_F(fonts, the_longest_lines_fit_the_canvas)
{
    struct line {
        font face;
        std::string text;
    };
    std::vector<line> const longest{
        {font::body, "To SPEED UP your progress, download our FULL version."},
        {font::body, "Your feedback has been stored to adapt the program"},
        {font::body, "to your preferences. Remember to take a day of rest"},
        {font::body, "how taxing you think the number of sit ups were, "},
        {font::body, "the app adjusts the exercise regimen based on "},
        {font::body, "You have justed completed our 8 level program."},
        {font::body, "To continue training, download our FULL version."},
        {font::label, "You Want To Reset Everything?"},
        {font::label, "Set Of Sit Ups For Today"},
        {font::title, "Corelyn Dud Azevazo"},
        {font::title, "Lower Dud Azevazo"},
    };
    for (line const& l : longest) {
        auto const [left, right] = centred(l.face, 320, l.text);
        EXPECT_GE(left, margin) << l.text;
        EXPECT_LE(right, canvas_width - margin) << l.text;
    }
}

TEST_F(fonts, record_rows_keep_label_and_value_apart)
{
    struct row {
        std::string label;
        std::string value;
    };
    // The widest values a row can hold: a six-figure total and a date with two-digit day and month.
    std::vector<row> const rows{
        {"Total Number of Sit Ups Done", "999999"},
        {"Total Number of Training Days", "99999"},
        {"Next Training Day", "28/12/2026"},
        {"Last 35 Training Days", "Sit Ups Done"},
        {"28/12/2026", "300"},
    };
    for (row const& r : rows) {
        auto const label = centred(font::body, 230, r.label);
        auto const value = centred(font::body, 510, r.value);
        EXPECT_GE(label.first, margin) << r.label;
        EXPECT_LT(label.second + margin, value.first) << r.label << " runs into " << r.value;
        EXPECT_LE(value.second, canvas_width - margin) << r.value;
    }
    EXPECT_LE(line_skip(font::body), 30) << "history rows stand 30 units apart";
}

TEST_F(fonts, numbers_and_counts_stand_clear_of_their_pictures)
{
    // The set screen's count at y 400 stands above its picture centred at y 580, digits ending at
    // the baseline, with air between them.
    EXPECT_LE(400 + ascent(font::numbers) + 20, 580 - info(image::spr_1_200).height / 2);
    // The rest screen's seconds at y 480 stand above "Seconds" at y 630.
    EXPECT_LT(480 + ascent(font::numbers), 630);
    // The overview's counts ("100x" at most) stand left of their exercise badges, far enough apart
    // to read as a count and a picture rather than one blot.
    struct count_and_badge {
        int count_x;
        image badge;
        int badge_x;
    };
    for (auto const& [count_x, badge, badge_x] : {count_and_badge{120, image::spr_1_100, 185},
                                                  {280, image::spr_2_100, 345},
                                                  {420, image::spr_3_100, 495}}) {
        EXPECT_LE(centred(font::label, count_x, "100x").second + 8, badge_x - info(badge).width / 2) << count_x;
    }
    // The day-done paragraph's six lines at y 350 end above the full version button at y 750.
    EXPECT_LT(350 + 6 * line_skip(font::body), 750 - 28);
}

// A package ships no fonts and takes the system's; a copy missing one font is no copy, and where
// neither has them all the error names the app's own copy.
// The window reads each font file once for the fonts made from it: every font must still be made
// from its own file, and a file that is missing, empty or no font opens nothing, with an error
// that names it.
TEST_F(fonts, each_opens_from_its_own_file_and_a_broken_file_is_named)
{
    enum class broken { none, missing, empty, no_font };
    std::string const text = "Total Number of Sit Ups Done";
    for (broken const b : {broken::none, broken::missing, broken::empty, broken::no_font}) {
        testing::scratch_dir const scratch;
        std::filesystem::copy(assets / "fonts", scratch.path());
        std::filesystem::path const file = scratch.path() / font_specs[static_cast<std::size_t>(font::body)].file;
        if (b == broken::missing) {
            std::filesystem::remove(file);
        } else if (b != broken::none) {
            std::ofstream(file, std::ios::trunc) << (b == broken::empty ? "" : "no font");
        }
        std::string error;
        std::optional<text_renderer> const opened = text_renderer::open(scratch.path(), error);
        if (b != broken::none) {
            EXPECT_FALSE(opened) << static_cast<int>(b);
            EXPECT_TRUE(error.starts_with("cannot open font " + file.string() + ": ")) << error;
            continue;
        }
        ASSERT_TRUE(opened) << error;
        for (font const f : {font::numbers, font::title, font::label, font::body}) {
            EXPECT_EQ(opened->measure(f, text).width, static_cast<float>(width(f, text))) << static_cast<int>(f);
        }
    }
}

TEST(font_directory, prefers_the_own_copy_and_takes_the_system_fonts_only_whole)
{
    enum class fonts_in { all, all_but_bold, none };
    struct row {
        fonts_in own;
        fonts_in system;
        bool picks_own;
    };
    constexpr std::array<row, 6> rows{{
        {fonts_in::all, fonts_in::all, true},
        {fonts_in::all, fonts_in::none, true},
        {fonts_in::none, fonts_in::all, false},
        {fonts_in::all_but_bold, fonts_in::all, false},
        {fonts_in::none, fonts_in::all_but_bold, true},
        {fonts_in::none, fonts_in::none, true},
    }};
    for (row const& r : rows) {
        testing::scratch_dir const scratch;
        auto const lay_out = [&scratch](std::string const& name, fonts_in what) {
            std::filesystem::path const dir = scratch.path() / name;
            std::filesystem::create_directory(dir);
            for (font_spec const& spec : font_specs) {
                bool const left_out =
                    what == fonts_in::none || (what == fonts_in::all_but_bold && std::strstr(spec.file, "Bold"));
                if (!left_out) {
                    std::filesystem::copy_file(assets / "fonts" / spec.file, dir / spec.file,
                                               std::filesystem::copy_options::overwrite_existing);
                }
            }
            return dir;
        };
        std::filesystem::path const own = lay_out("own", r.own);
        std::filesystem::path const system = lay_out("system", r.system);
        EXPECT_EQ(font_directory(own, system), r.picks_own ? own : system)
            << static_cast<int>(r.own) << " " << static_cast<int>(r.system);
    }
}

// A copy of the assets without one picture file (or with a directory where it should be) opens no
// painter, and the error names the file; the whole copy opens one.
TEST(painter_assets, every_picture_file_is_looked_for_at_once)
{
    scoped_quit ttf;
    std::string error;
    ASSERT_TRUE(start_painting(ttf, error)) << error;
    surface_handle const target{SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)};
    renderer_handle const renderer{SDL_CreateSoftwareRenderer(target.get())};
    std::string const gone = image_file_name(image::spr_hard, 1, 2);
    enum class change { none, removed, a_directory };
    for (change const c : {change::none, change::removed, change::a_directory}) {
        testing::scratch_dir const scratch;
        std::filesystem::copy(assets, scratch.path(), std::filesystem::copy_options::recursive);
        std::filesystem::path const file = scratch.path() / "images" / gone;
        if (c != change::none) {
            std::filesystem::remove(file);
        }
        if (c == change::a_directory) {
            std::filesystem::create_directory(file);
        }
        error.clear();
        bool const opened = painter::open(renderer.get(), scratch.path(), error).has_value();
        EXPECT_EQ(opened, c == change::none) << static_cast<int>(c);
        EXPECT_EQ(error, c == change::none ? "" : "cannot find image " + file.string()) << static_cast<int>(c);
    }
}

// The pictures a frame needs are read side by side: each must land in its own place, a picture
// drawn twice is read once, and one whose file is no PNG is left out while the others show, so
// the frame looks exactly as with every picture read alone, in a frame of its own, beforehand.
TEST(painter_pictures, read_together_look_as_read_one_at_a_time)
{
    scoped_quit ttf;
    std::string error;
    ASSERT_TRUE(start_painting(ttf, error)) << error;
    testing::scratch_dir const scratch;
    std::filesystem::copy(assets, scratch.path(), std::filesystem::copy_options::recursive);
    std::ofstream(scratch.path() / "images" / image_file_name(image::spr_setting, 0, 1), std::ios::trunc)
        << "no picture";
    std::vector<image_item> const pictures{
        {image::spr_icon, 2, 320, 300},    {image::spr_record, 0, 320, 500}, {image::spr_setting, 0, 200, 650},
        {image::spr_moreapps, 0, 440, 650}, {image::spr_icon, 2, 320, 820},  {image::spr_icon, 0, 120, 820},
    };
    draw_list frame;
    frame.items.assign(pictures.begin(), pictures.end());
    enum class reading { none, together, one_at_a_time };
    auto const paint = [&](reading r) {
        surface_handle const target{SDL_CreateRGBSurfaceWithFormat(0, 434, 652, 32, SDL_PIXELFORMAT_ARGB8888)};
        renderer_handle const renderer{SDL_CreateSoftwareRenderer(target.get())};
        std::optional<painter> p = painter::open(renderer.get(), scratch.path(), error);
        EXPECT_TRUE(p) << error;
        if (!p) {
            return std::string();
        }
        canvas_view const view = *canvas_view::fit(target->w, target->h);
        if (r == reading::one_at_a_time) {
            for (image_item const& alone : pictures) {
                p->begin(view);
                p->paint(draw_list{{alone}});
            }
        }
        p->begin(view);
        p->paint(r == reading::none ? draw_list{} : frame);
        SDL_RenderPresent(renderer.get());
        std::string pixels(static_cast<std::size_t>(target->pitch * target->h), '\0');
        std::memcpy(pixels.data(), target->pixels, pixels.size());
        return pixels;
    };
    std::string const together = paint(reading::together);
    EXPECT_TRUE(together == paint(reading::one_at_a_time));
    EXPECT_FALSE(together == paint(reading::none)) << "the pictures show";
}

TEST(canvas_view, letterboxes_and_maps_pixels_to_canvas_units)
{
    struct example {
        int output_w;
        int output_h;
        float px;
        float py;
        std::optional<point> expected;
    };
    std::vector<example> const examples{
        {640, 960, 0.5F, 0.5F, point{0, 0}},
        {640, 960, 639.5F, 959.5F, point{639, 959}},
        {1280, 1920, 641.0F, 1701.0F, point{320, 850}},  // HiDPI: two pixels a unit
        {1000, 960, 179.5F, 480.0F, std::nullopt},       // the bar left of the canvas
        {1000, 960, 180.5F, 480.0F, point{0, 480}},
        {1000, 960, 820.5F, 480.0F, std::nullopt},      // the bar right of it
        {640, 1200, 320.0F, 119.5F, std::nullopt},      // the bar above
        {640, 1200, 320.0F, 1080.5F, std::nullopt},     // and below
        {320, 480, 160.25F, 425.25F, point{320, 850}},  // half size
    };
    for (example const& e : examples) {
        auto const view = canvas_view::fit(e.output_w, e.output_h);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->canvas_point(e.px, e.py), e.expected)
            << e.output_w << "x" << e.output_h << " at " << e.px << "," << e.py;
    }
    EXPECT_FALSE(canvas_view::fit(0, 960)) << "a minimised window has nothing to draw on";
}

// The window's side of the dialog: the keys it types, and the panel that hands each answer on and
// takes every press while it shows.
TEST(dialog_panel, types_the_main_keys_and_the_keypad_alike_and_hands_on_each_answer)
{
    struct key_case {
        SDL_Keycode code;
        std::optional<std::string_view> name;
    };
    for (auto const& c : {key_case{SDLK_0, "0"}, key_case{SDLK_9, "9"}, key_case{SDLK_KP_0, "0"},
                          key_case{SDLK_KP_7, "7"}, key_case{SDLK_KP_9, "9"}, key_case{SDLK_MINUS, "-"},
                          key_case{SDLK_KP_MINUS, "-"}, key_case{SDLK_BACKSPACE, "Backspace"},
                          key_case{SDLK_ESCAPE, "Escape"}, key_case{SDLK_RETURN, std::nullopt},
                          key_case{SDLK_a, std::nullopt}}) {
        EXPECT_EQ(typed_key_name(c.code), c.name) << SDL_GetKeyName(c.code);
        if (c.name) {
            EXPECT_TRUE(typed_key_named(*c.name)) << *c.name << " is a key the dialog knows";
        }
    }

    std::vector<dialog_answer> answers;
    dialog_panel panel([&answers](dialog_answer const& a) { answers.push_back(a); });
    EXPECT_FALSE(panel.key(SDLK_1)) << "a closed panel takes no key";
    EXPECT_FALSE(panel.press({5, 5}));
    int const request = panel.open("How many?", 10);
    panel.key(SDLK_KP_7);
    EXPECT_TRUE(panel.press({5, 5})) << "modal: a press beside the panel is taken and does nothing";
    EXPECT_TRUE(panel.focus(focus_key::press));  // Return, with the focus on OK
    EXPECT_EQ(answers, (std::vector<dialog_answer>{{request, true, 7}}));
    EXPECT_FALSE(panel.showing());
}

TEST(house_panel_overlay, return_closes_it_from_its_close_button_and_tab_reaches_its_action)
{
    for (bool const to_action : {false, true}) {
        SCOPED_TRACE(to_action);
        std::vector<std::string> opened;
        house_ads ads("https://full.example/", [&opened](std::string_view a) { opened.emplace_back(a); },
                      std::chrono::steady_clock::now, std::chrono::milliseconds(0));
        ads.start("banner", "interstitial");
        ads.load_interstitial();
        ads.show_interstitial();
        house_panel_overlay panel(ads);
        ASSERT_TRUE(panel.showing());
        panel.show_focus(true);
        if (to_action) {
            EXPECT_TRUE(panel.focus(focus_key::next));
        }
        EXPECT_TRUE(panel.focus(focus_key::press));
        EXPECT_FALSE(panel.showing());
        EXPECT_EQ(opened, to_action ? std::vector<std::string>{"https://full.example/"} : std::vector<std::string>{});
        EXPECT_FALSE(panel.focus(focus_key::press)) << "a closed panel takes no key";
    }
}

// Pixels of a screenshot, read back from the PNG it wrote.
class screenshot : public ::testing::Test {
protected:
    static SDL_Color pixel(SDL_Surface* s, int x, int y)
    {
        Uint32 value = 0;
        auto const* row = static_cast<Uint8 const*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        SDL_Color c{};
        SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    surface_handle shoot(draw_list const& drawing, overlays_showing const& over, int scale = 1)
    {
        std::string error;
        auto camera = screenshot_camera::open(assets, scale, error);
        EXPECT_TRUE(camera) << error;
        if (!camera) {
            return nullptr;
        }
        std::filesystem::path const file = dir_.path() / "shot.png";
        EXPECT_EQ(camera->shoot(file, drawing, over), std::nullopt);
        surface_handle read = load_png(file);
        surface_handle rgba{read ? SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr};
        return rgba;
    }
    testing::scratch_dir dir_;
};

TEST_F(screenshot, draws_images_unstretched_where_the_band_checks_put_them)
{
    draw_list drawing;
    drawing.items.emplace_back(image_item{image::spr_main_menu, 0, 320, 850});
    for (int const scale : {1, 2}) {
        surface_handle const shot = shoot(drawing, {}, scale);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->w, canvas_width * scale);
        EXPECT_EQ(shot->h, canvas_height * scale);
        surface_handle art = load_png(assets / "images" / image_file_name(image::spr_main_menu, 0, scale));
        ASSERT_TRUE(art);
        surface_handle const art_rgba{SDL_ConvertSurfaceFormat(art.get(), SDL_PIXELFORMAT_RGBA32, 0)};
        // A fully opaque pixel of the art shows unchanged at its place on the canvas.
        int const left = (320 - 220) * scale;
        int const top = (850 - 40) * scale;
        int matched = 0;
        for (int y = 0; y < art_rgba->h; y += 7) {
            for (int x = 0; x < art_rgba->w; x += 7) {
                SDL_Color const want = pixel(art_rgba.get(), x, y);
                if (want.a == 255) {
                    SDL_Color const got = pixel(shot.get(), left + x, top + y);
                    ASSERT_EQ(std::tie(got.r, got.g, got.b), std::tie(want.r, want.g, want.b))
                        << "scale " << scale << " at " << x << "," << y;
                    ++matched;
                }
            }
        }
        EXPECT_GT(matched, 100);
    }
}

TEST_F(screenshot, shows_an_open_dialog_over_the_screen)
{
    draw_list drawing;
    drawing.items.emplace_back(text_item{font::title, align::centre, 320, 230, colour::black, "Corelyn Dud Azevazo"});
    surface_handle const plain = shoot(drawing, {});
    surface_handle const with_dialog = shoot(drawing, {dialog_showing{"How many sit ups can you do?", 10}});
    ASSERT_TRUE(plain && with_dialog);
    SDL_Color const corner = pixel(plain.get(), 5, 5);
    SDL_Color const shaded = pixel(with_dialog.get(), 5, 5);
    EXPECT_LT(shaded.r, corner.r) << "the screen is shaded behind the panel";
    SDL_Color const card = pixel(with_dialog.get(), 70, 500);
    EXPECT_EQ(std::tie(card.r, card.g, card.b), std::make_tuple(Uint8{255}, Uint8{255}, Uint8{255}));
}

// What the audio device plays: SDL's disk driver writes it to a file, 16-bit mono as asked.
TEST(sound_player, the_rest_chime_plays_whole_also_when_a_click_comes_in_the_middle)
{
    testing::scratch_dir dir;
    std::filesystem::path const played = dir.path() / "played.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    {
        sound_player player(assets);
        player.play(sound::snd_rest_over);
        ASSERT_TRUE(player.device_open());
        SDL_Delay(100);
        player.play(sound::snd_click);
        for (int waited = 0; waited < 5000 && player.queued_bytes() > 0; waited += 10) {
            SDL_Delay(10);
        }
        SDL_Delay(100);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(played, std::ios::binary);
    std::vector<char> const bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    auto const loud = [](std::int16_t v) { return std::abs(static_cast<int>(v)) > 30; };
    auto const first = std::find_if(samples.begin(), samples.end(), loud);
    auto const last = std::find_if(samples.rbegin(), samples.rend(), loud);
    ASSERT_NE(first, samples.end()) << "something was played";
    double const seconds = static_cast<double>((samples.rend() - last) - (first - samples.begin())) / 44100.0;
    EXPECT_NEAR(seconds, 0.9, 0.03) << "the chime's 0.9 seconds, not cut off by the click";
}

// The ring goes round a button's picture, and round the words of a text link rather than its band.
TEST_F(screenshot, draws_the_focus_ring_round_a_picture_or_a_text_link)
{
    auto const is_ring = [](SDL_Color c) { return c.r == palette::slate.r && c.g == palette::slate.g && c.b == palette::slate.b; };
    draw_list drawing;
    drawing.items.emplace_back(image_item{image::spr_training, 0, 320, 570});
    surface_handle const around_picture =
        shoot(drawing, {std::nullopt, focus_target{rect_at(0, 526, 640, 74), rect_at(100, 542, 440, 56), true}});
    ASSERT_TRUE(around_picture);
    // Four units wide, three outside the picture's left edge at x = 100.
    EXPECT_TRUE(is_ring(pixel(around_picture.get(), 95, 570)));
    EXPECT_FALSE(is_ring(pixel(around_picture.get(), 98, 570)));
    EXPECT_FALSE(is_ring(pixel(around_picture.get(), 90, 570)));

    draw_list link;
    link.items.emplace_back(text_item{font::body, align::centre, 510, 630, colour::black, "Next >>>"});
    rect const band = rect_at(0, 601, 640, 98);
    surface_handle const around_words = shoot(link, {std::nullopt, focus_target{band, band, true}});
    ASSERT_TRUE(around_words);
    int first_ring = -1;
    for (int x = 0; x < canvas_width && first_ring < 0; ++x) {
        if (is_ring(pixel(around_words.get(), x, 642))) {
            first_ring = x;
        }
    }
    EXPECT_GT(first_ring, 400) << "the ring hugs the words at x 510, not the band's edge";
    EXPECT_LT(first_ring, 470);
}

}  // namespace
}  // namespace corelyn

namespace corelyn {
namespace {

// The real platform on SDL's dummy video driver, fed with synthetic SDL events.
class window_platform : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        device_ = sdl_platform::create(assets, error);
        ASSERT_TRUE(device_) << error;
    }

    // A left-button press at a canvas point, placed where the window shows that point.
    void click(point p)
    {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(device_->window(), &w, &h);
        auto const view = canvas_view::fit(w, h);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = view->origin_x + static_cast<int>((static_cast<float>(p.x) + 0.5F) * view->scale);
        e.button.y = view->origin_y + static_cast<int>((static_cast<float>(p.y) + 0.5F) * view->scale);
        SDL_PushEvent(&e);
    }
    void key(SDL_Keycode code, Uint16 modifiers = KMOD_NONE, bool held = false)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        e.key.keysym.mod = modifiers;
        e.key.repeat = held ? 1 : 0;
        SDL_PushEvent(&e);
    }
    static point centre_of(dialog_key k)
    {
        for (int y = 0; y < canvas_height; y += 4) {
            for (int x = 0; x < canvas_width; x += 4) {
                if (dialog_key_at({x, y}) == k) {
                    return {x + 8, y + 8};
                }
            }
        }
        ADD_FAILURE() << "no such key";
        return {0, 0};
    }

    std::unique_ptr<sdl_platform> device_;
    frame_input input_;
};

// Every launch asks for a seed; the window's are fresh, so the reminders' sayings vary.
TEST_F(window_platform, seeds_are_fresh)
{
    std::set<std::uint32_t> seeds;
    for (int i = 0; i < 4; ++i) {
        seeds.insert(device_->random_seed());
    }
    EXPECT_GT(seeds.size(), 1U);
}

TEST_F(window_platform, presses_reach_the_screen_unless_the_dialog_is_open)
{
    click({320, 850});
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_EQ(input_.presses, (std::vector<point>{{320, 850}}));

    int const request = device_->open_integer_dialog("How many?", 10);
    click({320, 850});
    click(centre_of(dialog_key::d3));
    key(SDLK_1);
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_TRUE(input_.presses.empty()) << "the open panel takes every press";
    EXPECT_TRUE(input_.answers.empty());

    click(centre_of(dialog_key::ok));
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_TRUE(input_.answers.empty()) << "the answer arrives in the frame after it is given";
    click({320, 850});
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_EQ(input_.answers, (std::vector<dialog_answer>{{request, true, 31}}));
    EXPECT_EQ(input_.presses, (std::vector<point>{{320, 850}})) << "the panel has closed";
}

TEST_F(window_platform, presses_in_the_letterbox_are_no_presses_and_closing_quits)
{
    SDL_SetWindowSize(device_->window(), 900, 600);  // wider than the canvas: bars left and right
    SDL_PumpEvents();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 300;
    SDL_PushEvent(&e);
    e.button.x = 450;  // the middle of the canvas, 250 pixels from the window's left edge
    SDL_PushEvent(&e);
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_EQ(input_.presses, (std::vector<point>{{320, 480}}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(device_->poll(input_));
    EXPECT_FALSE(device_->poll(input_)) << "and stays quit";
}

// Two full-width bands around their pictures, as the set screen's tutorial and done.
screen_buttons const two_bands{5,
                               {{rect_at(0, 701, 640, 99), rect_at(100, 710, 440, 80), true},
                                {rect_at(0, 801, 640, 99), rect_at(100, 810, 440, 80), true}}};

TEST_F(window_platform, return_and_space_press_the_focused_band_and_a_held_return_presses_once)
{
    device_->show_buttons(two_bands, {});
    key(SDLK_RETURN);
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_EQ(input_.presses, (std::vector<point>{{320, 750}}));

    key(SDLK_TAB);
    key(SDLK_RETURN, KMOD_NONE, true);
    key(SDLK_SPACE);
    key(SDLK_TAB, KMOD_LSHIFT);
    key(SDLK_KP_ENTER);
    key(SDLK_DOWN);
    key(SDLK_a);
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_EQ(input_.presses, (std::vector<point>{{320, 850}, {320, 750}}));
    EXPECT_EQ(device_->focus().focused(), 1U);

    click({320, 100});
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_FALSE(device_->focus().visible()) << "a mouse press hides the ring";
}

TEST_F(window_platform, the_open_dialog_takes_the_focus_keys_with_the_ring_showing_as_on_the_screen)
{
    device_->show_buttons(two_bands, {});
    key(SDLK_TAB);  // shows the screen's ring
    ASSERT_TRUE(device_->poll(input_));
    int const request = device_->open_integer_dialog("How many?", 10);
    // The ring already shows, so Tab moves at once: from OK round to "1", pressed by Return.
    key(SDLK_TAB);
    key(SDLK_RETURN);
    key(SDLK_5);
    key(SDLK_RETURN);
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_TRUE(input_.presses.empty()) << "the panel takes every key";
    ASSERT_TRUE(device_->poll(input_));
    EXPECT_EQ(input_.answers, (std::vector<dialog_answer>{{request, true, 15}}));
}

TEST_F(window_platform, control_q_and_control_w_close_the_window)
{
    for (SDL_Keycode const code : {SDLK_q, SDLK_w}) {
        device_.reset();
        std::string error;
        device_ = sdl_platform::create(assets, error);
        ASSERT_TRUE(device_) << error;
        key(code);
        ASSERT_TRUE(device_->poll(input_)) << "a plain letter does nothing";
        key(code, KMOD_RCTRL);
        EXPECT_FALSE(device_->poll(input_));
    }
}

// What the window's own pixels show: the dummy video driver keeps them in the window's surface.
TEST_F(window_platform, a_pressed_button_shows_darker_as_it_was_for_a_moment_over_the_next_screen)
{
    draw_list done;
    done.items.emplace_back(image_item{image::spr_done, 0, 320, 850});
    draw_list go_on;
    go_on.items.emplace_back(image_item{image::spr_continue, 0, 320, 850});
    auto const shown_at = [this](point p) {
        SDL_Surface* surface = SDL_GetWindowSurface(device_->window());
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(device_->window(), &w, &h);
        auto const view = canvas_view::fit(w, h);
        Uint32 value = 0;
        auto const* row = static_cast<Uint8 const*>(surface->pixels) +
                          static_cast<std::ptrdiff_t>(view->pixel_y(static_cast<float>(p.y))) * surface->pitch;
        std::memcpy(&value, row + static_cast<std::ptrdiff_t>(view->pixel_x(static_cast<float>(p.x))) *
                                      surface->format->BytesPerPixel,
                    surface->format->BytesPerPixel);
        SDL_Color c{};
        SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
        return c.r + c.g + c.b;
    };
    // A point of the pill's teal body that neither label covers, and the middle of the light disc
    // behind done's tick, where continue's pill is plain teal.
    point const body{200, 850};
    point const tick{141, 848};
    device_->present(go_on);
    int const plain = shown_at(body);
    ASSERT_LT(std::abs(shown_at(tick) - plain), 10);
    device_->present(done);
    // The done band takes the press that brings up the next screen.
    device_->show_buttons({6, {}}, {{rect_at(0, 801, 640, 99), rect_at(100, 810, 440, 80), true}});
    device_->present(go_on);
    EXPECT_LT(shown_at(body), plain - 30) << "pressed: darker";
    EXPECT_GT(shown_at(tick), shown_at(body) + 20) << "and still done, not yet continue";
    SDL_Delay(static_cast<Uint32>(pressed_look_ms + 30));
    device_->present(go_on);
    EXPECT_EQ(shown_at(body), plain) << "and back after a moment";
}

}  // namespace
}  // namespace corelyn
