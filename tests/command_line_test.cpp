// The command line as GNU programs read one, the help text's layout, and where the files go
// without --data-dir.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/default_data_directory.h"

namespace corelyn {
namespace {

using args = std::vector<std::string_view>;

TEST(command_line, takes_values_after_an_equals_sign_or_as_the_next_argument)
{
    // The arguments and the whole result they must give. An empty optional means the option was
    // not given, and store_file is empty when there is no store command.
    struct accepted_case {
        args given;
        std::optional<std::string> data_dir;
        std::optional<std::string> replay;
        std::optional<store_command> store;
        std::string store_file;
    };
    // An option's name ends at the first equals sign, so "--data-dir=a=b" gives "a=b". As a
    // separate argument, "-" is still taken as a value although it starts with a dash. A closing
    // "--" ends the options and adds nothing.
    accepted_case const cases[] = {
        {{"--data-dir", "d"}, "d", {}, {}, ""},
        {{"--data-dir=d"}, "d", {}, {}, ""},
        {{"--data-dir=a=b"}, "a=b", {}, {}, ""},
        // After '=' nothing can be a forgotten value, so a name that starts with '-' is a name.
        {{"--data-dir=-d"}, "-d", {}, {}, ""},
        {{"--replay=-"}, {}, "-", {}, ""},
        {{"--replay", "-", "--data-dir=d"}, "d", "-", {}, ""},
        {{"--export-csv=out.csv", "--data-dir", "d"}, "d", {}, store_command::export_csv, "out.csv"},
        {{"--import", "-"}, {}, {}, store_command::import_backup, "-"},
        {{"--data-dir", "d", "--"}, "d", {}, {}, ""},
        {{"--"}, {}, {}, {}, ""},
        {{}, {}, {}, {}, ""},
    };
    for (accepted_case const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.given));
        auto const parsed = parse_command_line(c.given);
        // The reason is fetched only when the assertion fails, when the result does hold a
        // usage_mistake.
        ASSERT_TRUE(std::holds_alternative<command_line>(parsed)) << std::get<usage_mistake>(parsed).reason;
        command_line const& got = std::get<command_line>(parsed);
        // All four fields are compared for every case, so an option that was not given must also
        // stay unset.
        EXPECT_EQ(got.data_dir, c.data_dir);
        EXPECT_EQ(got.replay, c.replay);
        EXPECT_EQ(got.store, c.store);
        EXPECT_EQ(got.store_file, c.store_file);
    }
}

// The flags can stand together: the parser only records them, and asking for help does not make it
// reject or skip the others.
TEST(command_line, flags_are_read_in_either_spelling)
{
    auto const parsed = parse_command_line({"-h", "--version", "--deliver-reminders"});
    ASSERT_TRUE(std::holds_alternative<command_line>(parsed));
    command_line const& got = std::get<command_line>(parsed);
    EXPECT_TRUE(got.help);
    EXPECT_TRUE(got.version);
    EXPECT_TRUE(got.deliver_reminders);
}

// One faulty command line per case, with the exact sentence expected for it.
TEST(command_line, names_each_mistake)
{
    struct mistake_case {
        args given;
        char const* reason;
    };
    // "--data" is unknown because shortened names are not completed to "--data-dir". In "--replay
    // --data-dir x" the next argument looks like an option, so the file counts as forgotten rather
    // than being named "--data-dir". The same store command twice is reported as a repeat, two
    // different ones as a pair that cannot be joined. A repeated "-h" is reported under its long
    // name.
    mistake_case const cases[] = {
        {{"--fly"}, "unknown option \"--fly\""},
        {{"--fly=high"}, "unknown option \"--fly=high\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"--data"}, "unknown option \"--data\""},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"-"}, "unexpected argument \"-\""},
        {{"--", "--version"}, "unexpected argument \"--version\""},
        {{"--data-dir"}, "--data-dir needs a directory"},
        {{"--data-dir="}, "--data-dir needs a directory"},
        {{"--data-dir", ""}, "--data-dir needs a directory"},
        {{"--replay", "--data-dir", "x"}, "--replay needs a file"},
        {{"--export", "-x"}, "--export needs a file"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"--deliver-reminders="}, "--deliver-reminders takes no value"},
        // Each option once, whichever spelling or form it comes in.
        {{"--version", "--version"}, "--version is given twice"},
        {{"--deliver-reminders", "--deliver-reminders"}, "--deliver-reminders is given twice"},
        {{"-h", "--help"}, "--help is given twice"},
        {{"--data-dir", "a", "--data-dir=b"}, "--data-dir is given twice"},
        {{"--replay=a", "--replay", "a"}, "--replay is given twice"},
        {{"--export=a", "--export=b"}, "--export is given twice"},
        {{"--export=a", "--export-csv=b"}, "--export-csv cannot join another store command"},
        {{"--export=a", "--replay=b"}, "--replay, --deliver-reminders and the store commands each run alone"},
        {{"--deliver-reminders", "--replay=b"},
         "--replay, --deliver-reminders and the store commands each run alone"},
    };
    for (mistake_case const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.given));
        auto const parsed = parse_command_line(c.given);
        ASSERT_TRUE(std::holds_alternative<usage_mistake>(parsed));
        EXPECT_EQ(std::get<usage_mistake>(parsed).reason, c.reason);
    }
}

// Every option's description starts in one column, and so does each line that goes on with it.
TEST(command_line, help_lists_every_option_with_its_description_in_one_column)
{
    std::istringstream text{std::string(usage_text)};
    // Empty until the first option line sets it; from then on every description is measured
    // against that column.
    std::optional<std::size_t> column;
    std::vector<std::string> listed;
    bool in_options = false;
    for (std::string line; std::getline(text, line);) {
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 90U);
        // An option line is told by its two spaces of indent followed by a dash.
        if (line.starts_with("  -")) {
            in_options = true;
            // The search begins after the indent, which would otherwise match at once. Two spaces
            // end the name, so the single space in "-h, --help" stays part of it. For
            // "--data-dir=DIR" the gap is found at 16, and the 14 characters before it from
            // position 2 are the name.
            std::size_t const gap = line.find("  ", 2);
            ASSERT_NE(gap, std::string::npos);
            std::size_t const start = line.find_first_not_of(' ', gap);
            column = column.value_or(start);
            EXPECT_EQ(start, *column);
            listed.push_back(line.substr(2, gap - 2));
        } else if (in_options && !line.empty()) {
            // A line without a dash directly below an option continues its description, so its
            // text must start in the same column.
            EXPECT_EQ(line.find_first_not_of(' '), column);
        } else {
            // An empty line ends the list of options. Text outside the list may start in any
            // column.
            in_options = false;
        }
    }
    // The names are compared in the order of the help text, so a new, renamed or moved option
    // needs a change here as well.
    EXPECT_EQ(listed, (std::vector<std::string>{"--data-dir=DIR", "--replay=FILE", "--export=FILE", "--import=FILE",
                                                "--export-csv=FILE", "--export-chart=FILE", "--deliver-reminders",
                                                "-h, --help", "--version"}));
}

TEST(default_data_directory, follows_the_xdg_rules_then_the_password_entry)
{
    // A nullptr is a variable that is not set, "" one that is set but empty. An empty
    // password_home means the lookup found no home, and an empty expected that there is no
    // directory to use.
    struct place_case {
        char const* xdg_data_home;
        char const* home;
        std::optional<std::string> password_home;
        std::optional<std::filesystem::path> expected;
        bool asks_password_database;  // which can be slow (a directory service), so only when needed
    };
    // The first usable source wins: an absolute XDG directory, then an absolute home, then the
    // password entry. Only the two homes get ".local/share" added. With an empty home from the
    // password entry the result is no directory, not a path built on nothing.
    place_case const cases[] = {
        {"/xdg", "/home/u", "/pw", "/xdg/corelyn/dud-azevazo", false},
        {nullptr, "/home/u", "/pw", "/home/u/.local/share/corelyn/dud-azevazo", false},
        // Empty and relative values are to be ignored, or the files would land in whatever
        // directory the app was started from, or in "/corelyn".
        {"", "/home/u", "/pw", "/home/u/.local/share/corelyn/dud-azevazo", false},
        {"relative", "/home/u", "/pw", "/home/u/.local/share/corelyn/dud-azevazo", false},
        {nullptr, nullptr, "/pw", "/pw/.local/share/corelyn/dud-azevazo", true},
        {"", "", "/pw", "/pw/.local/share/corelyn/dud-azevazo", true},
        {nullptr, "home", "/pw", "/pw/.local/share/corelyn/dud-azevazo", true},
        {nullptr, nullptr, std::nullopt, std::nullopt, true},
        {nullptr, nullptr, "", std::nullopt, true},
    };
    for (place_case const& c : cases) {
        // A std::string cannot be made from a null pointer, and "(unset)" also tells a missing
        // variable from an empty one in the output.
        SCOPED_TRACE(std::string(c.xdg_data_home != nullptr ? c.xdg_data_home : "(unset)") + " " +
                     (c.home != nullptr ? c.home : "(unset)"));
        bool asked = false;
        // The password lookup is passed as a function, so the test can see whether it was called
        // at all.
        auto const found = data_directory_from(c.xdg_data_home, c.home, [&] {
            asked = true;
            return c.password_home;
        });
        EXPECT_EQ(found, c.expected);
        EXPECT_EQ(asked, c.asks_password_database);
    }
}

}  // namespace
}  // namespace corelyn
