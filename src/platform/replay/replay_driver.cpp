// Feeds a parsed replay script to the shell, one frame per wait step or press.
#include "platform/replay/replay_driver.h"

#include <cstdint>
#include <variant>

#include "platform/desktop/local_clock.h"
#include "platform/replay/replay_platform.h"
#include "platform/replay/replay_script.h"
#include "shell/shell.h"
#include "store/save_store.h"

namespace corelyn::replay {
namespace {

template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
// Clang before 17 deduces no template arguments for an aggregate without this guide.
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

}  // namespace

int run_script(std::string_view script_text, std::filesystem::path const& data_dir, std::ostream& trace,
               std::ostream& errors, std::function<bool()> const& stop, screenshot_writer const& shoot)
{
    auto parsed = parse_script(script_text);
    if (auto const* error = std::get_if<script_error>(&parsed)) {
        errors << "replay: line " << error->line << ": " << error->message << '\n';
        return 2;
    }

    replay_platform device(trace, local_now());
    save_store store(data_dir, [&device] { return device.now(); });
    shell app(device, store, &device);

    auto const run_frame = [&](frame_input const& input) {
        device.begin_frame(app.frame() + 1);
        app.run_frame(input);
    };

    // A trace nobody reads any more (a closed pipe, a full disk) or a signal ends the run, also in
    // the middle of a long wait.
    auto const should_stop = [&] { return !trace || (stop && stop()); };
    int failed = 0;
    bool stopped = false;
    for (script_line const& line : std::get<script>(parsed)) {
        std::visit(overloaded{
                       [&](wait_frames const& w) {
                           for (std::int64_t i = 0; i < w.frames && !stopped; ++i) {
                               run_frame({});
                               stopped = should_stop();
                           }
                       },
                       [&](press const& p) {
                           frame_input input;
                           input.presses.push_back(point{p.x, p.y});
                           run_frame(input);
                       },
                       [&](set_clock const& c) { device.set_clock(c.at); },
                       [&](set_platform const& p) { device.set_ios(p.ios); },
                       [&](set_seed const& s) { app.seed(s.value); },
                       [&](dump const&) { device.dump(app.drawing()); },
                       [&](answer_dialog const& a) {
                           auto const answer = device.answer_oldest(a.confirmed, a.number);
                           if (!answer) {
                               errors << "replay: line " << line.number << ": no dialog is open\n";
                               failed = 2;
                               return;
                           }
                           frame_input input;
                           input.answers.push_back(*answer);
                           run_frame(input);
                       },
                       [&](set_ad_status const& a) { device.set_ad_status(a.status); },
                       [&](take_shot const& t) {
                           if (!shoot) {
                               return;
                           }
                           auto const error = shoot(t.file, app.drawing(), {device.oldest_open_dialog()});
                           if (error) {
                               errors << "replay: line " << line.number << ": " << *error << '\n';
                               failed = 1;
                           }
                       },
                   },
                   line.what);
        if (failed != 0) {
            trace.flush();
            return failed;
        }
        if (stopped || should_stop()) {
            return 1;
        }
    }
    trace.flush();
    return trace ? 0 : 1;
}

}  // namespace corelyn::replay
