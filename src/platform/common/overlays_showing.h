// What a window shows over the screen's own drawing, and the screenshot writer that draws both.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/drawing.h"
#include "core/focus.h"

namespace corelyn {

// An integer dialog standing open: its prompt, and the preset in its entry.
struct dialog_showing {
    std::string prompt;
    int preset;
};

struct overlays_showing {
    std::optional<dialog_showing> dialog;
    // The keyboard's focus ring, once a key has shown it, around this button.
    std::optional<focus_target> focus{};
};

// Writes a PNG of a frame as the window shows it to the file; returns why it could not (without the
// file's name, which the caller quotes as it quotes names), or nothing.
using screenshot_writer = std::function<std::optional<std::string>(
    std::filesystem::path const& file, draw_list const& drawing, overlays_showing const& overlays)>;

}  // namespace corelyn
