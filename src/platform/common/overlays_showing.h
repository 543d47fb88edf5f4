// What a window shows over the screen's own drawing, and the screenshot writer that draws both.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/drawing.h"

namespace corelyn {

// An integer dialog standing open: its prompt, and the preset in its entry.
struct dialog_showing {
    std::string prompt;
    int preset;
};

struct overlays_showing {
    std::optional<dialog_showing> dialog;
};

// Writes a PNG of a frame as the window shows it; returns what went wrong, or nothing.
using screenshot_writer = std::function<std::optional<std::string>(
    std::filesystem::path const& file, draw_list const& drawing, overlays_showing const& overlays)>;

}  // namespace corelyn
