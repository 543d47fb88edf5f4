// Feeds replay commands to the shell, one frame per wait step, press or dialog answer.
#include "platform/replay/replay_driver.h"

#include <cstdint>
#include <variant>

#include "platform/desktop/local_clock.h"

namespace corelyn::replay {

// Turns replay commands into frames of the shell or settings on the device. run picks the handling
// by command type; waits, presses, answers and keys pass through run_frame, which numbers the
// frame, runs the shell and then refreshes the focus ring. run_script parses the whole text first,
// then feeds one session and turns failures and stops into exit codes. device_ is declared ahead
// of store_ and app_ because both are handed it, or a callback to it, during construction.
session::session(std::filesystem::path const& data_dir, room_table const& rooms, std::ostream& trace)
    : device_(trace, local_now()),
      store_(data_dir, [this] { return device_.now(); }),
      app_(device_, store_, rooms, &device_)
{
}

void session::run_frame(frame_input const& input)
{
    // The device needs the new number before the shell runs, as trace lines and the clock both use
    // it.
    device_.begin_frame(app_.frame() + 1);
    app_.run_frame(input);
    // A later key command moves among the buttons as this frame left them.
    focus_.show(app_.buttons());
    if (after_frame_) {
        after_frame_();
    }
}

std::optional<command_failure> session::run(command const& what)
{
    using outcome = std::optional<command_failure>;
    // std::visit needs one return type from all the lambdas, hence the outcome spelled out on
    // each.
    return std::visit(
        overloaded{
            [&](wait_frames const& w) -> outcome {
                // A wait of 0 runs no frame, and neither does one after a stop was noted.
                for (std::int64_t i = 0; i < w.frames && !stopped_; ++i) {
                    run_frame({});
                    // Calling an empty std::function throws, so a missing stop_ is tested first
                    // and counts as false.
                    stopped_ = stop_ && stop_();
                }
                return std::nullopt;
            },
            [&](press const& p) -> outcome {
                frame_input input;
                input.presses.push_back(point{p.x, p.y});
                run_frame(input);
                return std::nullopt;
            },
            [&](set_clock const& c) -> outcome {
                device_.set_clock(c.at);
                return std::nullopt;
            },
            [&](set_platform const& p) -> outcome {
                device_.set_ios(p.ios);
                return std::nullopt;
            },
            [&](set_seed const& s) -> outcome {
                app_.seed(s.value);
                return std::nullopt;
            },
            [&](dump const&) -> outcome {
                device_.dump(app_.drawing());
                return std::nullopt;
            },
            [&](answer_dialog const& a) -> outcome {
                // The dialog leaves the queue before the frame runs, so one opened by that frame
                // lines up behind those still waiting.
                auto const answer = device_.answer_oldest(a.confirmed, a.number);
                if (!answer) {
                    return command_failure{2, "no dialog is open"};
                }
                frame_input input;
                input.answers.push_back(*answer);
                run_frame(input);
                return std::nullopt;
            },
            [&](send_key const& k) -> outcome {
                frame_input input;
                // A key that yields no press still costs one frame, run with empty input.
                if (auto const p = focus_.key(k.key)) {
                    input.presses.push_back(*p);
                }
                run_frame(input);
                return std::nullopt;
            },
            [&](set_ad_status const& a) -> outcome {
                device_.set_ad_status(a.status);
                return std::nullopt;
            },
            [&](take_shot const& t) -> outcome {
                if (!shoot_) {
                    return std::nullopt;
                }
                overlays_showing shown;
                if (auto const dialog = device_.oldest_open_dialog()) {
                    shown.dialog = dialog_showing{dialog->prompt, dialog->preset};
                }
                shown.focus = focus_.ring();
                // The writer returns an error text on failure and nothing on success.
                if (auto const error = shoot_(t.file, app_.drawing(), shown)) {
                    return command_failure{1, "cannot write " + quoted_excerpt(t.file) + ": " + *error};
                }
                return std::nullopt;
            },
        },
        what);
}

int run_script(std::string_view script_text, std::filesystem::path const& data_dir, room_table const& rooms,
               std::ostream& trace, std::ostream& errors, std::function<bool()> const& stop,
               screenshot_writer const& shoot)
{
    auto parsed = parse_script(script_text);
    if (auto const* error = std::get_if<script_error>(&parsed)) {
        errors << "replay: line " << error->line << ": " << error->message << '\n';
        return 2;
    }

    // A trace nobody reads any more (a closed pipe, a full disk) or a signal ends the run, also in
    // the middle of a long wait.
    auto const should_stop = [&] { return !trace || (stop && stop()); };
    session run(data_dir, rooms, trace);
    run.stop_when(should_stop);
    run.shoot_with(shoot);
    for (script_line const& line : std::get<script>(parsed)) {
        if (auto const failure = run.run(line.what)) {
            errors << "replay: line " << line.number << ": " << failure->message << '\n';
            trace.flush();
            return failure->exit_code;
        }
        // Only waits ask stop_ themselves; should_stop covers the other commands. A stop seen
        // after the last line also gives 1, not 0.
        if (run.stopped() || should_stop()) {
            return 1;
        }
    }
    // Buffered output may fail only when flushed, so the stream is judged afterwards.
    trace.flush();
    return trace ? 0 : 1;
}

}  // namespace corelyn::replay
