// Prints the replay trace and serves the scripted clock.
#include "platform/replay/replay_platform.h"

#include <algorithm>
#include <variant>

namespace corelyn::replay {
namespace {

// Writes what the app does as trace lines that begin with the frame number, and answers its
// questions from state the script sets. begin_frame must set frame_ before a frame runs, because
// line, dump and now all read it. The social and advertising objects print through the same line
// method, so their calls fall in order among the others. Opened dialogs wait in a queue until
// answer_oldest takes them from the front.
constexpr double seconds_per_day = 86400.0;
// A date_time advances in days, so one frame adds 1 / (30 * 86400) of a day; 1800 frames add 60
// seconds.
constexpr double frames_per_second = 30.0;

// Both helpers treat the second name as the rest: a value added to either enum would print as left
// or white until it gets its own case.
std::string_view name_of(align a) { return a == align::centre ? "centre" : "left"; }
std::string_view name_of(colour c) { return c == colour::black ? "black" : "white"; }

}  // namespace

replay_platform::replay_platform(std::ostream& trace, date_time start_time)
    : out_(trace), clock_base_(start_time)
{
}

// The line is left open; the caller writes the rest and the newline, here or straight to out_.
std::ostream& replay_platform::line() { return out_ << frame_ << ' '; }

void replay_platform::set_clock(date_time at)
{
    clock_base_ = at;
    // Remembering the frame of the setting lets now count from it without any step per frame.
    clock_frame_ = frame_;
}

// The first frame after the clock was set reads exactly the time set.
date_time replay_platform::now()
{
    // Set during frame 10, the clock gives 11 - 10 - 1 = 0 frames in frame 11 and 30 frames, one
    // second, in frame 41. Within frame 10 itself the count is -1, a thirtieth of a second before
    // the time set.
    long const frames_since = frame_ - clock_frame_ - 1;
    return clock_base_ + static_cast<double>(frames_since) / (frames_per_second * seconds_per_day);
}

void replay_platform::play(sound s)
{
    switch (s) {
        case sound::snd_click: line() << "click\n"; return;
        case sound::snd_rest_over: line() << "sound rest_over\n"; return;
    }
}

void replay_platform::open_url(std::string_view address)
{
    line() << "url ";
    write_quoted(out_, address);
    out_ << '\n';
}

void replay_platform::keep_screen_on() { line() << "keep_screen_on\n"; }

int replay_platform::open_integer_dialog(std::string_view prompt, int preset)
{
    line() << "dialog ";
    write_quoted(out_, prompt);
    out_ << ' ' << preset << '\n';
    // Requests count up from 1, and the number stored here is the one returned and later carried
    // by the answer.
    open_dialogs_.push_back(open_dialog{++last_request_, std::string(prompt), preset});
    return last_request_;
}

std::optional<dialog_answer> replay_platform::answer_oldest(bool confirmed, double number)
{
    if (open_dialogs_.empty()) {
        return std::nullopt;
    }
    int const request = open_dialogs_.front().request;
    open_dialogs_.pop_front();
    // A cancelled dialog reports 0 whatever number was passed in.
    return dialog_answer{request, confirmed, confirmed ? number : 0.0};
}

std::optional<open_dialog> replay_platform::oldest_open_dialog() const
{
    if (open_dialogs_.empty()) {
        return std::nullopt;
    }
    // Returns a copy, which stays valid after the dialog is answered.
    return open_dialogs_.front();
}

void replay_platform::schedule(notification const& note)
{
    line() << "notify ";
    write_quoted(out_, iso_text(note.fire_at));
    // The views point into note, which outlives the loop; an empty field is still written, so the
    // fields keep their places.
    for (std::string_view const field :
         {std::string_view(note.title), std::string_view(note.body), std::string_view(note.data)}) {
        out_ << ' ';
        write_quoted(out_, field);
    }
    out_ << '\n';
}

void replay_social::init() { trace_.line() << "facebook init\n"; }

void replay_social::dialog(std::string_view kind, post_map const& fields)
{
    std::ostream& out = trace_.line() << "facebook " << kind;
    for (post_field const& field : fields) {
        out << ' ';
        write_quoted(out, field.key);
        out << ' ';
        write_quoted(out, field.value);
    }
    out << '\n';
}

void replay_ads::start(std::string_view first_unit, std::string_view second_unit)
{
    std::ostream& out = trace_.line() << "ads start ";
    write_quoted(out, first_unit);
    out << ' ';
    write_quoted(out, second_unit);
    out << '\n';
}

void replay_ads::add_banner() { trace_.line() << "ads banner\n"; }

void replay_ads::load_interstitial() { trace_.line() << "ads load\n"; }

void replay_ads::show_interstitial() { trace_.line() << "ads show\n"; }

void replay_platform::room_entered(room r) { line() << "room " << corelyn::name_of(r) << '\n'; }

void replay_platform::name_controller(controller const& c)
{
    // Finishes a line that created or destroyed began; number and variant appear only when the
    // controller has them.
    out_ << corelyn::name_of(c.what());
    if (auto const n = c.number()) {
        out_ << ' ' << *n;
    }
    if (auto const v = c.variant(); !v.empty()) {
        out_ << ' ' << v;
    }
    out_ << '\n';
}

void replay_platform::created(controller const& c)
{
    line() << "create ";
    name_controller(c);
}

void replay_platform::destroyed(controller const& c)
{
    line() << "destroy ";
    name_controller(c);
}

void replay_platform::restarted() { line() << "restart\n"; }

void replay_platform::dump(draw_list const& drawing) const
{
    for (draw_item const& item : drawing.items) {
        // Writes the prefix itself because line is not const.
        out_ << frame_ << ' ';
        if (auto const* t = std::get_if<text_item>(&item)) {
            out_ << "text " << number_of(t->font) << ' ' << name_of(t->alignment) << ' ' << t->x << ' ' << t->y << ' '
                 << name_of(t->tint) << ' ';
            write_quoted(out_, t->text);
        } else {
            // An item that is not text must be an image, as std::get throws for any other kind.
            auto const& i = std::get<image_item>(item);
            out_ << "image " << info(i.id).name << ' ' << i.frame << ' ' << i.x << ' ' << i.y;
        }
        out_ << '\n';
    }
}

}  // namespace corelyn::replay
