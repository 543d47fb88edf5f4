// libFuzzer target: any bytes as a replay script parse without a crash, and a script that parses
// runs to its end against a fresh store without a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>
#include <variant>

#include "app/rooms.h"
#include "platform/desktop/temporary_directory.h"
#include "platform/replay/replay_driver.h"
#include "platform/replay/replay_script.h"

namespace {

// Enough frames to reach every screen, few enough that one input stays well under a second.
constexpr long frame_budget = 4000;

// The frames a script would run; scripts over the budget are not run, only parsed.
long frames_of(corelyn::replay::script const& lines)
{
    long frames = 0;
    for (auto const& line : lines) {
        if (auto const* w = std::get_if<corelyn::replay::wait_frames>(&line.what)) {
            if (w->frames > frame_budget) {
                return frame_budget + 1;
            }
            frames += w->frames;
        } else {
            frames += 1;
        }
        if (frames > frame_budget) {
            return frames;
        }
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static corelyn::temporary_directory const scratch("corelyn-fuzz-");
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto const parsed = corelyn::replay::parse_script(text);
    auto const* lines = std::get_if<corelyn::replay::script>(&parsed);
    if (lines == nullptr || frames_of(*lines) > frame_budget) {
        return 0;
    }
    // Every run starts from a first launch, so one input cannot depend on an earlier one.
    std::error_code ignored;
    std::filesystem::remove(scratch.path() / "savedata.ini", ignored);
    std::ostringstream trace;
    std::ostringstream errors;
    corelyn::replay::run_script(text, scratch.path(), corelyn::app_rooms, trace, errors);
    return 0;
}
