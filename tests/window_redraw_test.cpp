// What the window draws again when a frame changes: only the changed area, overlays included,
// nothing for a change no one can see, and always the same pixels as drawing the frame in full.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_overlay.h"
#include "platform/sdl/sdl_platform.h"

namespace corelyn {
namespace {

std::filesystem::path const assets = CORELYN_ASSET_DIR;

// An overlay that fills one box, see-through or opaque, and says so.
class box_overlay final : public overlay {
public:
    bool showing() const override { return showing_; }
    bool modal() const override { return false; }
    bool press(point) override { return false; }
    bool key(SDL_Keycode) override { return false; }
    void draw(painter& p) const override { p.fill(area_, tint_); }
    std::uint64_t revision() const override { return revision_; }
    rect extent() const override { return area_; }
    std::optional<rect> opaque_area() const override
    {
        return tint_.a == 0xFF ? std::optional<rect>(area_) : std::nullopt;
    }

    void show(rect area, SDL_Color tint)
    {
        showing_ = true;
        area_ = area;
        tint_ = tint;
        ++revision_;
    }
    void hide()
    {
        showing_ = false;
        ++revision_;
    }

private:
    bool showing_ = false;
    rect area_ = rect_at(0, 0, 0, 0);
    SDL_Color tint_{};
    std::uint64_t revision_ = 0;
};

// The main menu's turning icon, a title above it and a line at the foot of the canvas.
draw_list menu_with(int icon_frame, std::string const& title = "Dud Azevazo", std::string const& foot = "1.0")
{
    draw_list d;
    d.items.emplace_back(text_item{font::title, align::centre, 320, 230, colour::black, title});
    d.items.emplace_back(image_item{image::spr_icon, icon_frame, 320, 400});
    d.items.emplace_back(image_item{image::spr_training, 0, 320, 570});
    d.items.emplace_back(text_item{font::body, align::centre, 320, 900, colour::black, foot});
    return d;
}

enum class drawn { nothing, area, in_full };

class window_redraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        device_ = sdl_platform::create(assets, error);
        ASSERT_TRUE(device_) << error;
        device_->add_overlay(low_, overlay_layer::banner);
        device_->add_overlay(high_, overlay_layer::interstitial + 1);
    }
    void TearDown() override
    {
        if (device_) {
            device_->remove_overlay(low_);
            device_->remove_overlay(high_);
        }
    }

    SDL_Surface* surface() const { return SDL_GetWindowSurface(device_->window()); }

    std::vector<std::uint32_t> pixels() const
    {
        SDL_Surface* s = surface();
        std::vector<std::uint32_t> out(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
        for (int y = 0; y < s->h; ++y) {
            std::memcpy(&out[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w)],
                        static_cast<Uint8 const*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                        static_cast<std::size_t>(s->w) * 4);
        }
        return out;
    }

    // Presents the frame with a marker pixel planted in a far corner of the window beforehand,
    // which only a repaint in full overwrites; then checks how the frame was drawn, and that it
    // shows exactly what drawing it in full shows.
    void expect_present(draw_list const& frame, drawn how, char const* what)
    {
        SCOPED_TRACE(what);
        SDL_Surface* s = surface();
        auto* corner = reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) +
                                                        static_cast<std::ptrdiff_t>(s->h - 1) * s->pitch);
        std::size_t const corner_index = static_cast<std::size_t>(s->h - 1) * static_cast<std::size_t>(s->w);
        std::uint32_t const under_marker = *corner;
        constexpr std::uint32_t marker = 0xFF123456;
        *corner = marker;
        std::vector<std::uint32_t> const before = pixels();
        long const redraws = device_->counts().redraws;

        device_->present(frame);
        std::vector<std::uint32_t> shown = pixels();
        EXPECT_EQ(device_->counts().redraws - redraws, how == drawn::nothing ? 0 : 1);
        EXPECT_EQ(shown[corner_index] == marker, how != drawn::in_full) << "only a repaint in full reaches the corner";
        if (how == drawn::nothing) {
            EXPECT_TRUE(shown == before) << "nothing on the window changed";
        }
        if (how != drawn::in_full) {
            shown[corner_index] = under_marker;
        }
        device_->invalidate();
        device_->present(frame);
        EXPECT_TRUE(shown == pixels()) << "the frame shows what drawing it in full shows";
    }

    std::unique_ptr<sdl_platform> device_;
    box_overlay low_;
    box_overlay high_;
};

constexpr SDL_Color see_through{0x14, 0x85, 0x7A, 0x80};
constexpr SDL_Color opaque{0x2B, 0x3A, 0x4A, 0xFF};

TEST_F(window_redraw, draws_only_what_changed_with_the_overlays_over_it)
{
    expect_present(menu_with(0), drawn::in_full, "the first frame");
    expect_present(menu_with(1), drawn::area, "the icon turns");
    low_.show(rect_at(250, 350, 200, 100), see_through);
    expect_present(menu_with(1), drawn::area, "an overlay shows over half the icon");
    expect_present(menu_with(2), drawn::area, "the icon turns under it");
    low_.show(rect_at(100, 200, 300, 80), see_through);
    expect_present(menu_with(2), drawn::area, "the overlay moves over the title");
    expect_present(menu_with(2, "Dud"), drawn::area, "the title under it changes");
    low_.hide();
    expect_present(menu_with(2, "Dud"), drawn::area, "the overlay goes");
    draw_list longer = menu_with(2);
    longer.items.emplace_back(image_item{image::spr_record, 0, 320, 780});
    expect_present(longer, drawn::in_full, "an item more cannot be compared item by item");
}

TEST_F(window_redraw, a_change_under_an_opaque_overlay_draws_nothing)
{
    expect_present(menu_with(0), drawn::in_full, "the first frame");
    high_.show(rect_at(0, 0, canvas_width, canvas_height), opaque);
    expect_present(menu_with(0), drawn::area, "a panel covers the canvas");
    expect_present(menu_with(1), drawn::nothing, "the icon turns under it");
    expect_present(menu_with(2, "Dud"), drawn::nothing, "and the title changes under it");
    low_.show(rect_at(250, 350, 200, 100), see_through);
    expect_present(menu_with(2, "Dud"), drawn::area, "an overlay under the panel shows");
    high_.show(rect_at(200, 280, 240, 240), opaque);
    expect_present(menu_with(3, "Dud"), drawn::area, "the panel shrinks to the icon");
    expect_present(menu_with(0, "Dud"), drawn::nothing, "the icon turns under what is left of it");
    expect_present(menu_with(0), drawn::area, "the title beside it changes");
    high_.hide();
    expect_present(menu_with(0), drawn::area, "the panel goes and the icon shows as it is now");
}

TEST_F(window_redraw, the_dialog_draws_over_what_changes_beside_its_card)
{
    expect_present(menu_with(0), drawn::in_full, "the first frame");
    device_->open_integer_dialog("How many sit ups can you do?", 10);
    expect_present(menu_with(0), drawn::area, "the dialog opens");
    expect_present(menu_with(1, "Dud"), drawn::nothing, "the icon and the title change under its card");
    expect_present(menu_with(1, "Dud", "1.1"), drawn::area, "the line below the card changes under the shade");
}

// A picture over nothing but the background is blended onto it once and then copied: the copy
// must give the very pixels that blending it as it is drawn gives, in each layout a window's
// pixels come in, while a picture over another item is still blended where it is drawn.
TEST(pictures_over_the_background, look_exactly_as_blended_where_they_are_drawn)
{
    scoped_quit ttf;
    std::string error;
    ASSERT_TRUE(start_painting(ttf, error)) << error;
    draw_list frame = menu_with(1);
    // A picture drawn over the icon, and one over a text.
    frame.items.emplace_back(image_item{image::spr_1_100, 0, 330, 410});
    frame.items.emplace_back(image_item{image::spr_2_100, 0, 320, 250});
    for (Uint32 const format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ABGR8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        auto const paint = [&](bool blend_once) {
            surface_handle target{SDL_CreateRGBSurfaceWithFormat(0, 434, 652, 32, format)};
            renderer_handle renderer{SDL_CreateSoftwareRenderer(target.get())};
            std::optional<painter> p = painter::open(renderer.get(), assets, error);
            EXPECT_TRUE(p) << error;
            if (blend_once) {
                p->blend_onto_background(format);
            }
            // Twice, so the second frame draws with what the first made.
            for (int i = 0; i < 2; ++i) {
                p->begin(*canvas_view::fit(target->w, target->h));
                p->paint(frame);
            }
            SDL_RenderPresent(renderer.get());
            std::string pixels(static_cast<std::size_t>(target->pitch * target->h), '\0');
            std::memcpy(pixels.data(), target->pixels, pixels.size());
            return pixels;
        };
        EXPECT_TRUE(paint(true) == paint(false));
    }
}

}  // namespace
}  // namespace corelyn
