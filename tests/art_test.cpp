// The art: every image the screens draw has an SVG source per frame, drawn to exactly the size
// that the tap band checks assume, and no SVG lies there that no image uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/drawing.h"

namespace corelyn {
namespace {

std::filesystem::path const art_dir = std::filesystem::path(CORELYN_SOURCE_DIR) / "assets" / "images";

std::string svg_name(image_info const& art, int frame)
{
    std::string name(art.name);
    if (art.frames > 1) {
        name += "_" + std::to_string(frame);
    }
    return name + ".svg";
}

// The width and height attributes of the root svg element, or -1 where one is missing.
std::pair<int, int> svg_size(std::filesystem::path const& file)
{
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    std::string const text = all.str();
    std::smatch root;
    if (!std::regex_search(text, root, std::regex(R"(<svg\b[^>]*>)"))) {
        return {-1, -1};
    }
    std::string const tag = root.str();
    auto const attribute = [&tag](char const* name) {
        std::smatch m;
        std::string const pattern = std::string(R"(\s)") + name + R"re(\s*=\s*"([0-9]+)(px)?")re";
        return std::regex_search(tag, m, std::regex(pattern)) ? std::stoi(m[1]) : -1;
    };
    return {attribute("width"), attribute("height")};
}

class every_image : public ::testing::TestWithParam<image_info> {};

TEST_P(every_image, has_an_svg_per_frame_at_its_exact_size)
{
    image_info const& art = GetParam();
    for (int frame = 0; frame < art.frames; ++frame) {
        std::filesystem::path const file = art_dir / svg_name(art, frame);
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(svg_size(file), std::make_pair(art.width, art.height)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(art, every_image, ::testing::ValuesIn(image_table),
                         [](auto const& row) { return std::string(row.param.name); });

TEST(art, holds_no_svg_that_no_image_uses)
{
    std::set<std::string> expected;
    for (image_info const& art : image_table) {
        for (int frame = 0; frame < art.frames; ++frame) {
            expected.insert(svg_name(art, frame));
        }
    }
    for (auto const& entry : std::filesystem::directory_iterator(art_dir)) {
        std::string const name = entry.path().filename().string();
        EXPECT_TRUE(expected.contains(name)) << name << " is not an image or frame the app draws";
    }
}

}  // namespace
}  // namespace corelyn
