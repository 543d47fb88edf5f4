// The canvas draws each frame over the previous frame's draw list: the list always holds exactly
// the frame just drawn, and a frame that draws what the one before drew makes no new strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/canvas.h"
#include "store/save_store.h"
#include "test_support.h"

namespace corelyn {
namespace {

class canvas_frames : public ::testing::Test {
protected:
    // Draws a frame through the canvas, as a draw handler would.
    void draw(std::vector<draw_item> const& frame)
    {
        canvas c(list_, colour_, vars_, store_reader(store_));
        for (draw_item const& item : frame) {
            if (auto const* t = std::get_if<text_item>(&item)) {
                c.set_colour(t->tint);
                if (t->alignment == align::centre) {
                    c.text(t->font, t->x, t->y, t->text);
                } else {
                    c.text_from(t->font, t->x, t->y, t->text);
                }
            } else {
                auto const& i = std::get<image_item>(item);
                c.draw(i.id, i.x, i.y, i.frame);
            }
        }
    }
    // Where each text's characters live.
    std::vector<char const*> text_buffers() const
    {
        std::vector<char const*> out;
        for (draw_item const& item : list_.items) {
            if (auto const* t = std::get_if<text_item>(&item)) {
                out.push_back(t->text.data());
            }
        }
        return out;
    }

    draw_list list_;
    colour colour_ = colour::black;
    globals vars_;
    testing::scratch_dir dir_;
    save_store store_{dir_.path()};
};

text_item long_text(std::string text, int y, colour tint = colour::black)
{
    return text_item{font::body, align::centre, 230, y, tint, std::move(text)};
}

TEST_F(canvas_frames, each_frame_replaces_the_last_and_an_unchanged_one_reuses_its_strings)
{
    std::vector<draw_item> const page{
        long_text("Total Number of Sit Ups Done", 330),
        long_text("Total Number of Training Days", 360),
        image_item{image::spr_fb, 0, 320, 750},
    };
    draw(page);
    EXPECT_EQ(list_.items, page);
    std::vector<char const*> const first = text_buffers();
    std::uint64_t const first_revision = list_.revision;
    EXPECT_NE(first_revision, 0U);
    draw(page);
    EXPECT_EQ(list_.items, page);
    EXPECT_EQ(text_buffers(), first) << "the same texts are kept, not made again";
    EXPECT_EQ(list_.revision, first_revision) << "an unchanged frame keeps its revision";

    struct step {
        char const* what;
        std::vector<draw_item> frame;
    };
    std::vector<step> const steps{
        {"a text changes", {long_text("Total Number of Sit Ups Done", 330), long_text("Last 35 Training Days", 360),
                            image_item{image::spr_fb, 0, 320, 750}}},
        {"a colour and a place change",
         {long_text("Total Number of Sit Ups Done", 331, colour::white), long_text("Last 35 Training Days", 360),
          image_item{image::spr_fb, 0, 320, 750}}},
        {"only a colour changes",
         {long_text("Total Number of Sit Ups Done", 331), long_text("Last 35 Training Days", 360),
          image_item{image::spr_fb, 0, 320, 750}}},
        {"an image takes a text's place and a text an image's",
         {image_item{image::spr_continue, 0, 320, 850}, long_text("Last 35 Training Days", 360),
          long_text("Sit Ups Done", 750)}},
        {"fewer items", {image_item{image::spr_continue, 0, 320, 850}}},
        {"more items",
         {image_item{image::spr_continue, 0, 320, 850}, long_text("Next >>>", 630),
          text_item{font::body, align::left, 40, 300, colour::black, "Difficulty"}}},
        {"nothing", {}},
    };
    std::uint64_t revision = list_.revision;
    for (step const& s : steps) {
        draw(s.frame);
        EXPECT_EQ(list_.items, s.frame) << s.what;
        EXPECT_NE(list_.revision, revision) << s.what << ": a changed frame has a revision of its own";
        revision = list_.revision;
    }
}

// A text is told from the one drawn in its place the frame before by every byte, at every
// length the comparison takes in words, half words or bytes: one byte changed anywhere draws
// the text anew under a new revision, and the same text again keeps the revision.
TEST_F(canvas_frames, a_text_that_differs_in_any_one_byte_is_drawn_anew)
{
    for (std::size_t length = 0; length <= 20; ++length) {
        std::string original;
        for (std::size_t i = 0; i < length; ++i) {
            original.push_back(static_cast<char>('a' + i % 26));
        }
        draw({long_text(original, 330)});
        std::uint64_t revision = list_.revision;
        draw({long_text(original, 330)});
        EXPECT_EQ(list_.revision, revision) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = original;
            changed[at] = 'Z';
            draw({long_text(changed, 330)});
            EXPECT_EQ(list_.items, std::vector<draw_item>{long_text(changed, 330)}) << length << " at " << at;
            EXPECT_NE(list_.revision, revision) << length << " at " << at;
            draw({long_text(original, 330)});
            revision = list_.revision;
        }
    }
}

// A text in two parts (the header's "Corelyn " and title) is joined only where it changed.
TEST_F(canvas_frames, a_text_in_two_parts_is_joined_only_when_it_changes)
{
    auto const header = [this](std::string_view title) {
        canvas c(list_, colour_, vars_, store_reader(store_));
        c.text(font::title, 320, 230, "Corelyn ", title);
    };
    header("Dud Azevazo Coach");
    ASSERT_EQ(list_.items.size(), 1U);
    EXPECT_EQ(std::get<text_item>(list_.items[0]).text, "Corelyn Dud Azevazo Coach");
    std::vector<char const*> const first = text_buffers();
    header("Dud Azevazo Coach");
    EXPECT_EQ(text_buffers(), first);
    for (std::string_view const title : {"Dud Azevazo Coaches", "Dud", ""}) {
        header(title);
        EXPECT_EQ(std::get<text_item>(list_.items[0]).text, "Corelyn " + std::string(title));
    }
}

}  // namespace
}  // namespace corelyn
