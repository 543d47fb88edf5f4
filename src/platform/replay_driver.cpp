// Feeds a parsed replay script to the shell, one frame per wait step or press.
#include "platform/replay_driver.h"

#include <variant>

#include "platform/replay_platform.h"
#include "platform/replay_script.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace corelyn::replay {
namespace {

// Parses the whole script, then replays it line by line against a shell running on a replay
// platform. Waits and presses go through run_frame, which gives the device the frame's number
// before the app runs; the clock, platform and seed lines act between frames, so the next frame is
// the first to see them.
template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};

}  // namespace

int run_script(std::string_view script_text, std::filesystem::path const& data_dir, std::ostream& trace,
               std::ostream& errors)
{
    auto parsed = parse_script(script_text);
    // A script that does not parse ends here with 2, before the store or the shell exists, so none
    // of its lines has run.
    if (auto const* error = std::get_if<script_error>(&parsed)) {
        errors << "replay: line " << error->line << ": " << error->message << '\n';
        return 2;
    }

    replay_platform device(trace, local_now());
    save_store store(data_dir);
    // The device serves twice, as the app's platform and as its observer. It is declared first, so
    // it outlives the app.
    shell app(device, store, &device);

    auto const run_frame = [&](frame_input const& input) {
        device.begin_frame(app.frame() + 1);
        app.run_frame(input);
    };

    for (script_line const& line : std::get<script>(parsed)) {
        std::visit(overloaded{
                       [&](wait_frames const& w) {
                           // A wait of zero runs no frame.
                           for (long i = 0; i < w.frames; ++i) {
                               run_frame({});
                           }
                       },
                       [&](press const& p) {
                           run_frame({{point{p.x, p.y}}});
                       },
                       [&](set_clock const& c) { device.set_clock(c.at); },
                       [&](set_platform const& p) { device.set_ios(p.ios); },
                       [&](set_seed const& s) { app.seed(s.value); },
                       [&](dump const&) { device.dump(app.drawing()); },
                   },
                   line.what);
    }
    trace.flush();
    return 0;
}

}  // namespace corelyn::replay
