// The replay script's strictness, the trace's string escapes and its scripted clock.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#include <nlohmann/json.hpp>

#include "app/rooms.h"
#include "platform/replay/replay_driver.h"
#include "platform/replay/replay_platform.h"
#include "platform/replay/replay_script.h"
#include "test_support.h"

namespace corelyn::replay {
namespace {

// These tests hold the replay tool to its contract from script text to trace. Text goes through
// parse_script, which yields either a script or a single script_error; run_script then plays the
// commands frame by frame against a replay_platform, which writes what the app asks of the device
// to an output stream. run_script returns 0 for a finished run, 1 for one stopped early and 2 for
// a script at fault. The quoting tests cover the string form shared by error messages and trace
// lines, and the device tests call replay_platform directly, without an app.
TEST(replay_script, rejects_bad_lines_by_number)
{
    struct bad_case {
        char const* text;
        int line;
    };
    // Several cases sit one step past a limit: 1000000001 is one more than most_wait_frames,
    // 4294967296 is one more than a 32-bit seed can hold, and 2026 has no 29 February. The longer
    // wait numbers overflow 64-bit or narrower integers, so they must be refused, not wrapped into
    // range.
    bad_case const cases[] = {
        {"bounce 3", 1},
        {"wait", 1},
        {"wait -1", 1},
        {"wait 2x", 1},
        {"wait 1000000001", 1},
        {"wait 9223372036854775807", 1},
        {"wait 99999999999999999999", 1},
        {"wait 1 2", 1},
        {"# fine\n\npress 1", 3},
        {"press 1 y", 1},
        {"press 1.5 2", 1},
        {"clock 2026-02-29 10:00", 1},
        {"clock 2026-12-23 24:00", 1},
        {"clock 2026-12-23 10:00:60", 1},
        {"clock 2026-12-23 10:0", 1},
        {"clock 26-12-23 10:00", 1},
        {"platform android", 1},
        {"seed -1", 1},
        {"seed 4294967296", 1},
        {"dump now", 1},
        {"wait 1\r\nWAIT 1", 2},
        {"answer", 1},
        {"answer 1.5", 1},
        {"cancel 3", 1},
        {"ads status", 1},
        {"ads state Ready", 1},
        // Only a mark at the very start is skipped; elsewhere it is part of a word.
        {"wait 1\n\xEF\xBB\xBFwait 1", 2},
        {" \xEF\xBB\xBFwait 1", 1},
        {"key", 1},
        {"key tab", 1},
        {"key Escape", 1},
        {"key Tab Tab", 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto const parsed = parse_script(c.text);
        // std::get throws when the variant holds the other type, so this check has to come first;
        // being an ASSERT, it ends the whole test at the first line wrongly accepted.
        ASSERT_TRUE(std::holds_alternative<script_error>(parsed));
        EXPECT_EQ(std::get<script_error>(parsed).line, c.line);
    }
}

TEST(replay_script, reads_every_command_and_skips_comments)
{
    auto const parsed = parse_script(
        "# comment\n  # indented comment\n\nwait 3\r\npress -5 900\nclock 2024-02-29 23:59:59\n"
        "platform ios\nseed 4294967295\ndump\nanswer -25\ncancel\nads status Ready\nwait 1000000000\n"
        "key Shift+Tab\nkey Space\n");
    ASSERT_TRUE(std::holds_alternative<script>(parsed));
    auto const& lines = std::get<script>(parsed);
    ASSERT_EQ(lines.size(), 12U);
    EXPECT_EQ(lines[0].number, 4);
    EXPECT_EQ(std::get<wait_frames>(lines[0].what).frames, 3);
    EXPECT_EQ(std::get<press>(lines[1].what).x, -5);
    EXPECT_EQ(std::get<set_clock>(lines[2].what).at, make_date_time({2024, 2, 29}, 23, 59, 59));
    EXPECT_TRUE(std::get<set_platform>(lines[3].what).ios);
    EXPECT_EQ(std::get<set_seed>(lines[4].what).value, 4294967295U);
    EXPECT_TRUE(std::holds_alternative<dump>(lines[5].what));
    EXPECT_EQ(std::get<answer_dialog>(lines[6].what).number, -25);
    // A cancel is stored as the same answer_dialog type as an answer; only confirmed tells them
    // apart.
    EXPECT_FALSE(std::get<answer_dialog>(lines[7].what).confirmed);
    EXPECT_EQ(std::get<set_ad_status>(lines[8].what).status, "Ready");
    EXPECT_EQ(std::get<wait_frames>(lines[9].what).frames, most_wait_frames);
    EXPECT_EQ(std::get<send_key>(lines[10].what).key, focus_key::previous);
    EXPECT_EQ(std::get<send_key>(lines[11].what).key, focus_key::press);
}

// Some editors begin every UTF-8 file with a byte-order mark.
TEST(replay_script, a_byte_order_mark_before_line_one_is_skipped)
{
    auto const parsed = parse_script("\xEF\xBB\xBFwait 3\ndump\n");
    ASSERT_TRUE(std::holds_alternative<script>(parsed));
    auto const& lines = std::get<script>(parsed);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(std::get<wait_frames>(lines[0].what).frames, 3);
}

TEST(replay_script, a_bad_word_comes_back_quoted_and_cut)
{
    // Large enough to show that the message stays short whatever the input: 80 bytes are echoed
    // and 100,000,000 - 80 = 99,999,920 are only counted.
    std::string const flood(100'000'000, 'x');
    struct echo_case {
        std::string line;
        std::string message;
    };
    echo_case const cases[] = {
        {"bounce 3", "unknown command \"bounce\""},
        {"\x1b]0;owned\x07\x1b[2J", "unknown command \"\\u001b]0;owned\\u0007\\u001b[2J\""},
        {std::string("nul\0byte", 8), "unknown command \"nul\\u0000byte\""},
        {flood, "unknown command \"" + std::string(80, 'x') + "\" (and 99999920 more bytes)"},
    };
    for (echo_case const& c : cases) {
        auto const parsed = parse_script(c.line);
        ASSERT_TRUE(std::holds_alternative<script_error>(parsed));
        EXPECT_EQ(std::get<script_error>(parsed).message, c.message);
    }
}

TEST(replay_trace, an_excerpt_is_cut_between_characters)
{
    // 79 single bytes, then a two-byte character across the 80th byte.
    EXPECT_EQ(quoted_excerpt(std::string(79, 'a') + "\xc3\xa9z"),
              "\"" + std::string(79, 'a') + "\" (and 3 more bytes)");
    // Exactly 80 bytes still fit, so no count follows the closing quote.
    EXPECT_EQ(quoted_excerpt(std::string(80, 'a')), "\"" + std::string(80, 'a') + "\"");
    // The limit counts bytes, not characters: "café" takes 5 because é is two. The newline left
    // over counts as the one byte it is in the input, not as the two characters of its escape.
    EXPECT_EQ(quoted_excerpt("caf\xc3\xa9\n", 5), "\"caf\xc3\xa9\" (and 1 more bytes)");
    EXPECT_EQ(quoted_excerpt(""), "\"\"");
}

// Tools that make up commands (the monkey soak) print them as scripts; each line reads back as itself.
TEST(replay_script, writes_every_command_as_the_line_that_reads_back_as_it)
{
    for (char const* line :
         {"wait 3", "press -5 900", "clock 2024-02-29 23:59:59", "clock 2026-12-23 00:00:00", "platform ios",
          "platform other", "seed 4294967295", "dump", "answer -25", "answer 2147483647", "cancel",
          "ads status NotReady", "shot shots/menu.png", "key Tab", "key Shift+Tab", "key Up", "key Down",
          "key Left", "key Right", "key Return"}) {
        SCOPED_TRACE(line);
        auto const parsed = parse_script(line);
        ASSERT_TRUE(std::holds_alternative<script>(parsed));
        // The comparison is with the exact text, so each listed line must already be in the form
        // the writer chooses, such as a clock time with its seconds even when they are 00.
        EXPECT_EQ(script_line_text(std::get<script>(parsed).at(0).what), line);
    }
}

TEST(replay_trace, quotes_strings_with_json_escapes)
{
    std::ostringstream out;
    // The space after \x7f is needed: a hex escape takes in every hex digit that follows, so
    // "\x7fcaf" would be read as one escape.
    write_quoted(out, "say \"hi\"\\ \r\n\t\x01\x7f caf\xc3\xa9");
    EXPECT_EQ(out.str(), R"("say \"hi\"\\ \r\n\u0009\u0001\u007f café")");
}

// Strings in the trace are JSON strings, so a text that is not UTF-8 (a hand-edited date, say)
// must not reach it raw: each byte that is no part of a character becomes U+FFFD.
TEST(replay_trace, writes_each_byte_that_is_not_utf8_as_a_replacement_character)
{
    struct utf8_case {
        std::string text;
        std::string quoted;
    };
    std::string const r = "\xEF\xBF\xBD";
    // The replacement is made per byte, not per broken sequence, so a three-byte surrogate gives
    // three marks. A lead byte cut short must not swallow what follows it: after \xc3 the quote is
    // still seen and escaped, or it would end the JSON string early. The literal after \xff is
    // split so that the 1 is not read as part of the hex escape.
    utf8_case const cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\""},
        {"\xff" "1/3/2026", "\"" + r + "1/3/2026\""},
        {"\x80\xbf", "\"" + r + r + "\""},                       // continuation bytes alone
        {"caf\xc3", "\"caf" + r + "\""},                          // cut off at the end
        {"\xe2\x82x", "\"" + r + r + "x\""},                      // cut off before another character
        {"\xc0\xaf \xe0\x80\xaf", "\"" + r + r + " " + r + r + r + "\""},  // overlong '/'
        {"\xed\xa0\x80", "\"" + r + r + r + "\""},                // a surrogate
        {"\xf4\x90\x80\x80 \xf8", "\"" + r + r + r + r + " " + r + "\""},  // past U+10FFFF
        {"\xc3\"", "\"" + r + "\\\"\""},                       // the quote still escaped
    };
    for (utf8_case const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        std::ostringstream out;
        write_quoted(out, c.text);
        EXPECT_EQ(out.str(), c.quoted);
        // A second opinion from a real JSON parser, which also rejects invalid UTF-8, in case an
        // expected text above is itself wrong.
        EXPECT_TRUE(nlohmann::json::accept(out.str())) << "not a JSON string";
    }
}

TEST(replay_trace, the_clock_reads_the_time_set_in_the_next_frame_then_advances_a_thirtieth)
{
    std::ostringstream out;
    date_time const set = make_date_time({2026, 12, 23}, 23, 59, 59);
    replay_platform device(out, 0);
    device.begin_frame(4);
    device.set_clock(set);
    // The time set during frame 4 belongs to frame 5, the first to read it, and advances from
    // there.
    device.begin_frame(5);
    EXPECT_EQ(device.now(), set);
    // Thirty frames after frame 5 make one second, which takes 23:59:59 over midnight into the
    // next date.
    device.begin_frame(35);
    EXPECT_EQ(date_of(device.now()), (civil_date{2026, 12, 24}));
    // A date_time counts days, so the difference times 86400 is in seconds; a thirtieth of a
    // second is no exact fraction of a day in binary, hence the tolerance.
    EXPECT_NEAR((device.now() - set) * 86400.0, 1.0, 1e-6);
}

TEST(replay_driver, a_bad_script_runs_nothing)
{
    testing::scratch_dir dir;
    std::ostringstream trace;
    std::ostringstream errors;
    EXPECT_EQ(run_script("wait 5\npress 1\n", dir.path(), app_rooms, trace, errors), 2);
    EXPECT_EQ(trace.str(), "");
    EXPECT_EQ(errors.str(), "replay: line 2: usage: press X Y\n");
}

TEST(replay_driver, an_answer_without_an_open_dialog_stops_the_run)
{
    testing::scratch_dir dir;
    std::ostringstream trace;
    std::ostringstream errors;
    // Unlike a malformed line, this one parses; that no dialog is open only shows once the two
    // frames before it have run.
    EXPECT_EQ(run_script("wait 2\nanswer 5\nwait 1\n", dir.path(), app_rooms, trace, errors), 2);
    EXPECT_EQ(errors.str(), "replay: line 2: no dialog is open\n");
    // Trace lines begin with their frame number, so a third frame would show up as "3 ". The
    // search is not tied to line starts, so the text of the first two frames must not contain it
    // either.
    EXPECT_EQ(trace.str().find("3 "), std::string::npos) << "nothing runs after the bad line";
}

TEST(replay_trace, names_the_dialog_the_reminder_and_the_services)
{
    std::ostringstream out;
    replay_platform device(out, 0);
    device.begin_frame(7);
    EXPECT_EQ(device.open_integer_dialog("How many?", 10), 1);
    EXPECT_EQ(device.open_integer_dialog("Again?", 3), 2);
    // Dialogs are numbered from 1 and answered in the order they were opened, so this goes to "How
    // many?" although "Again?" is open too.
    EXPECT_EQ(device.answer_oldest(true, 12), (dialog_answer{1, true, 12}));
    // A cancelled dialog reports 0 and drops the 12 passed in. With both answered, the next call
    // finds none and returns nullopt.
    EXPECT_EQ(device.answer_oldest(false, 12), (dialog_answer{2, false, 0}));
    EXPECT_EQ(device.answer_oldest(true, 1), std::nullopt);
    device.schedule({make_date_time({2026, 12, 25}, 9, 30, 0), "Time to Workout!", "Go.", "daily_reward"});
    device.social().init();
    device.social().dialog("feed", {{"message", "a \"b\""}, {"name", "c"}});
    device.ads().start("u1", "u2");
    device.set_ad_status("Ready");
    EXPECT_EQ(device.ads().interstitial_status(), "Ready");
    device.ads().show_interstitial();
    // Seven calls leave seven lines, in call order. Answers, status changes and status reads write
    // nothing, since the trace records what the app asks for, not what the device is told.
    EXPECT_EQ(out.str(),
              "7 dialog \"How many?\" 10\n"
              "7 dialog \"Again?\" 3\n"
              "7 notify \"2026-12-25 09:30:00\" \"Time to Workout!\" \"Go.\" \"daily_reward\"\n"
              "7 facebook init\n"
              "7 facebook feed \"message\" \"a \\\"b\\\"\" \"name\" \"c\"\n"
              "7 ads start \"u1\" \"u2\"\n"
              "7 ads show\n");
}

// A stream buffer that takes so many bytes and then fails, as a full disk or a closed pipe does.
class failing_after final : public std::streambuf {
public:
    explicit failing_after(std::size_t bytes) : left_(bytes) {}

protected:
    // The buffer sets up no put area, so every character written arrives here, is counted and then
    // dropped. Returning eof makes the ostream set its badbit, which is how a writer learns of the
    // failure.
    int_type overflow(int_type c) override
    {
        if (left_ == 0) {
            return traits_type::eof();
        }
        --left_;
        // not_eof keeps a successful write from ever being reported with the value that means
        // failure.
        return traits_type::not_eof(c);
    }

private:
    std::size_t left_;
};

// Neither a dead trace nor a request to stop is left to run out a year of frames.
TEST(replay_driver, stops_between_frames_when_the_trace_fails_or_it_is_asked_to)
{
    testing::scratch_dir dir;
    std::string const script = "wait 1000000000\n";
    // The first trace line, "1 room rm_start" with its newline, is 16 bytes, so 10 bytes run out
    // inside it. The ostream only points at this buffer, which must therefore outlive it.
    failing_after dead(10);
    std::ostream trace(&dead);
    std::ostringstream errors;
    EXPECT_EQ(run_script(script, dir.path(), app_rooms, trace, errors), 1);
    EXPECT_EQ(errors.str(), "") << "the caller knows why";

    std::ostringstream kept;
    int frames = 0;
    // The callback says stop on its fifth call; the count of exactly 5 below shows it is not asked
    // again after that.
    EXPECT_EQ(run_script(script, dir.path(), app_rooms, kept, errors, [&] { return ++frames == 5; }), 1);
    EXPECT_EQ(frames, 5);
}

TEST(replay_driver, dump_before_any_frame_prints_nothing)
{
    testing::scratch_dir dir;
    std::ostringstream trace;
    std::ostringstream errors;
    EXPECT_EQ(run_script("dump\nwait 1\n", dir.path(), app_rooms, trace, errors), 0);
    // rfind with position 0 can match only at the start, so this tests a prefix: nothing from the
    // dump comes before the first frame's line.
    EXPECT_EQ(trace.str().rfind("1 room rm_start\n", 0), 0U);
}

}  // namespace
}  // namespace corelyn::replay
