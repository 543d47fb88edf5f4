// Parses replay scripts strictly: an unknown command or a wrong argument names its line.
#include "platform/replay/replay_script.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/replay/replay_platform.h"

namespace corelyn::replay {
namespace {

// Turns script text into numbered commands, and a command back into a line of text. parse_script
// cuts the text into lines and split_words cuts a line at blanks and tabs; parse_line then chooses
// by the first word and checks the arguments with small parsers that return nothing unless the
// text fits. The first bad line ends the parse, so the caller gets either the whole script or one
// error. The words are views into the text, which must last through the parse, while commands keep
// their own copies of names and statuses.
std::vector<std::string_view> split_words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        std::size_t const start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        // Trailing blanks bring start to the end of the line, where no word is left to keep.
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// Accepts text only if the number takes up all of it: "12x" stops short of the end, and an empty
// word or a value too large for Int sets ec. from_chars skips no blanks and takes no plus sign,
// and takes a minus only for signed types.
template <class Int>
std::optional<Int> whole(std::string_view text)
{
    Int value{};
    auto const* end = text.data() + text.size();
    auto const [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Reads exactly `digits` digits of text starting at `at` as a number.
std::optional<int> digits_at(std::string_view text, std::size_t at, std::size_t digits)
{
    if (at + digits > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        // Signs are refused too, so "-1" cannot pass as a two-digit field as it could with
        // from_chars.
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        // "07" gives 0, then 0 * 10 + 7 = 7.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// YYYY-MM-DD and HH:MM or HH:MM:SS, checked against the calendar.
std::optional<date_time> local_time(std::string_view date, std::string_view time)
{
    // The length is tested first, which keeps the two index reads inside the text.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') {
        return std::nullopt;
    }
    auto const year = digits_at(date, 0, 4);
    auto const month = digits_at(date, 5, 2);
    auto const day = digits_at(date, 8, 2);
    // Fields of the right shape can still name no day, as 2023-02-30 does.
    if (!year || !month || !day || !is_real_date(civil_date{*year, *month, *day})) {
        return std::nullopt;
    }
    // Only lengths 5 and 8 get past the first test, so time[2] exists, and time[5] is read only
    // when there are seconds.
    if ((time.size() != 5 && time.size() != 8) || time[2] != ':' || (time.size() == 8 && time[5] != ':')) {
        return std::nullopt;
    }
    auto const hour = digits_at(time, 0, 2);
    auto const minute = digits_at(time, 3, 2);
    // Left-out seconds count as 0, so 12:30 means 12:30:00.
    auto const second = time.size() == 8 ? digits_at(time, 6, 2) : std::optional<int>(0);
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return make_date_time(civil_date{*year, *month, *day}, *hour, *minute, *second);
}

// One line's command, or what is wrong with it.
std::variant<command, std::string> parse_line(std::vector<std::string_view> const& words)
{
    // Needs at least one word; parse_script skips blank lines before calling.
    std::string_view const verb = words.front();
    auto const arguments = words.size() - 1;
    // Returns the usage text when the count is wrong and nothing when it fits. Each caller returns
    // on a message, so words[1] and words[2] are read only once they are known to exist.
    auto const expect = [&](std::size_t count, std::string_view usage) -> std::optional<std::string> {
        if (arguments != count) {
            return "usage: " + std::string(usage);
        }
        return std::nullopt;
    };

    if (verb == "wait") {
        if (auto e = expect(1, "wait N")) {
            return *e;
        }
        auto const n = whole<std::int64_t>(words[1]);
        // The type is signed, so a negative count parses and has to be refused here; 0 is allowed.
        if (!n || *n < 0 || *n > most_wait_frames) {
            return "wait takes a whole number of frames from 0 to " + std::to_string(most_wait_frames) +
                   " (about a year)";
        }
        return wait_frames{*n};
    }
    if (verb == "press") {
        if (auto e = expect(2, "press X Y")) {
            return *e;
        }
        // Negative coordinates are accepted, and nothing here compares them with the canvas size.
        auto const x = whole<int>(words[1]);
        auto const y = whole<int>(words[2]);
        if (!x || !y) {
            return "press takes two whole numbers";
        }
        return press{*x, *y};
    }
    if (verb == "clock") {
        if (auto e = expect(2, "clock YYYY-MM-DD HH:MM[:SS]")) {
            return *e;
        }
        auto const at = local_time(words[1], words[2]);
        if (!at) {
            return "clock needs a real date and time as YYYY-MM-DD HH:MM[:SS]";
        }
        return set_clock{*at};
    }
    if (verb == "platform") {
        if (auto e = expect(1, "platform ios|other")) {
            return *e;
        }
        if (words[1] != "ios" && words[1] != "other") {
            return "platform is ios or other";
        }
        return set_platform{words[1] == "ios"};
    }
    if (verb == "seed") {
        if (auto e = expect(1, "seed N")) {
            return *e;
        }
        // The unsigned type sets the range: -1 and 4294967296 are both refused rather than
        // wrapped.
        auto const n = whole<std::uint32_t>(words[1]);
        if (!n) {
            return "seed takes a whole number from 0 to 4294967295";
        }
        return set_seed{*n};
    }
    if (verb == "dump") {
        if (auto e = expect(0, "dump")) {
            return *e;
        }
        return dump{};
    }
    if (verb == "answer") {
        if (auto e = expect(1, "answer N")) {
            return *e;
        }
        auto const n = whole<long long>(words[1]);
        if (!n) {
            return "answer takes a whole number";
        }
        // The number travels as a double, which holds whole numbers exactly up to 2^53; larger
        // ones may be rounded.
        return answer_dialog{true, static_cast<double>(*n)};
    }
    if (verb == "cancel") {
        if (auto e = expect(0, "cancel")) {
            return *e;
        }
        // The 0 only fills the field, as the device puts 0 in a cancelled answer anyway.
        return answer_dialog{false, 0};
    }
    if (verb == "ads") {
        // The fixed word status is checked along with the count. TEXT is a single word, since
        // blanks split the line and there is no quoting; the same holds for the file name of shot.
        if (arguments != 2 || words[1] != "status") {
            return "usage: ads status TEXT";
        }
        return set_ad_status{std::string(words[2])};
    }
    if (verb == "shot") {
        if (auto e = expect(1, "shot FILE")) {
            return *e;
        }
        return take_shot{std::string(words[1])};
    }
    if (verb == "key") {
        if (auto e = expect(1, "key NAME")) {
            return *e;
        }
        // Names must match the table exactly, including upper and lower case.
        for (key_name const& k : key_names) {
            if (words[1] == k.name) {
                return send_key{k.key};
            }
        }
        return "key is one of Tab, Shift+Tab, Up, Down, Left, Right, Return, Space";
    }
    return "unknown command " + quoted_excerpt(verb);
}

}  // namespace

std::variant<script, script_error> parse_script(std::string_view text)
{
    // Editors on some systems begin a UTF-8 file with a byte-order mark; it is no part of line 1.
    if (constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF"; text.starts_with(byte_order_mark)) {
        text.remove_prefix(byte_order_mark.size());
    }
    script out;
    std::int64_t number = 0;
    while (!text.empty()) {
        std::size_t const end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a newline the rest of the text is the last line, and emptying text ends the
        // loop. A final newline leaves nothing behind it, so it adds no extra line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so an error names the line an
        // editor shows.
        ++number;
        // Lines ending in CR LF would otherwise carry the CR into their last word and spoil it.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        auto const words = split_words(line);
        // A # starts a comment only at the first word; "wait 3 # pause" has three arguments and
        // gets the usage error.
        if (words.empty() || words.front().front() == '#') {
            continue;
        }
        auto parsed = parse_line(words);
        if (auto* message = std::get_if<std::string>(&parsed)) {
            return script_error{number, std::move(*message)};
        }
        out.push_back({number, std::get<command>(parsed)});
    }
    return out;
}

std::string script_line_text(command const& what)
{
    // Each command type needs a lambda here or the visit does not compile, and all must return
    // std::string, hence the explicit conversions.
    return std::visit(
        overloaded{
            [](wait_frames const& w) { return "wait " + std::to_string(w.frames); },
            [](press const& p) { return "press " + std::to_string(p.x) + " " + std::to_string(p.y); },
            [](set_clock const& c) { return "clock " + iso_text(c.at); },
            [](set_platform const& p) { return std::string(p.ios ? "platform ios" : "platform other"); },
            [](set_seed const& s) { return "seed " + std::to_string(s.value); },
            [](dump const&) { return std::string("dump"); },
            [](answer_dialog const& a) {
                // Rounding to a whole number first prints 5 as "5"; to_string on the double would
                // give "5.000000", which answer does not accept.
                return a.confirmed ? "answer " + std::to_string(std::llround(a.number))
                                   : std::string("cancel");
            },
            [](set_ad_status const& a) { return "ads status " + a.status; },
            [](take_shot const& t) { return "shot " + t.file; },
            [](send_key const& k) {
                for (key_name const& known : key_names) {
                    if (known.key == k.key) {
                        return "key " + std::string(known.name);
                    }
                }
                // Reached only for a key that key_names does not list.
                return std::string("key");
            },
        },
        what);
}

}  // namespace corelyn::replay
