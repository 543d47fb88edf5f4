// Tests for backing up and restoring the store: exact round trips, refused backups, hand-edited files.
#include "backup/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/store_commands.h"
#include "core/date_time.h"
#include "core/quoted_text.h"
#include "store/ini_text.h"
#include "store/keys.h"
#include "store/save_store.h"
#include "test_support.h"

namespace corelyn {
namespace {

namespace fs = std::filesystem;

// Reads the file byte for byte, so a comparison also sees line endings and stray bytes. A file
// that cannot be opened gives an empty string rather than an error, which the comparisons with
// non-empty text then report.
std::string read_text(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes when the function returns, so the text is in
// the file before a command that reads it is run.
void write_text(fs::path const& path, std::string const& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The names in dir, sorted: a replacement must leave no temporary file behind.
std::vector<std::string> files_in(fs::path const& dir)
{
    // The directory gives its entries in no fixed order, so the names are sorted before they are
    // compared with a list.
    std::vector<std::string> names;
    for (fs::directory_entry const& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What one store command left behind: its exit code and the text it sent to each of its two output
// streams.
struct command_result {
    int code;
    std::string out;
    std::string err;
};

// Runs a store command within the test process, with string streams in place of the standard ones.
// A file named "-" stands for those streams: an import then reads the text given as in, and an
// export writes to out.
command_result run(store_command command, fs::path const& dir, std::string const& file,
                   std::string const& in = {})
{
    std::istringstream input(in);
    std::ostringstream output;
    std::ostringstream errors;
    int const code = run_store_command(command, dir, file, {input, output, errors});
    return {code, output.str(), errors.str()};
}

// The one clock reading all stores here get. A missing Nextworkout reads as the current time, so
// two stores compare equal on it only because both are told the same moment.
date_time const now = make_date_time({2026, 12, 23}, 9, 30);

// Every value the app could read back, by the store's own reads, for days 0 to last.
struct reads {
    double progress, total, day, firsttime;
    date_time nextworkout;
    std::vector<std::string> dates;
    std::vector<double> sums;
    bool operator==(reads const&) const = default;
};

// Reads through a store opened afresh on the directory, so what is compared comes from the file
// and not from what an earlier store object still holds.
reads read_all(fs::path const& dir, int last)
{
    save_store store(dir, [] { return now; });
    auto view = store.view();
    // The values follow the order of the fields in reads. The two empty braces at the end are
    // dates and sums, which the loop fills.
    reads r{view.read(keys::progress),
            view.read(keys::total),
            view.read(keys::day),
            view.read(keys::firsttime),
            view.read(keys::nextworkout),
            {},
            {}};
    // Starts at -3, below the first training day, and the round trip passes one day more than it
    // wrote, so a value restored under a wrong neighbouring day shows up. With one day written,
    // days -3 to 2 are read.
    for (int day = -3; day <= last; ++day) {
        r.dates.push_back(view.read(keys::date, day));
        r.sums.push_back(view.read(keys::dailytotal, day));
    }
    return r;
}

// The parameter is the number of training days in the history that is backed up and restored.
class backup_round_trip : public ::testing::TestWithParam<int> {};

// Values with fractions that have no short decimal form, so any rounding on the way shows.
TEST_P(backup_round_trip, restores_every_value_exactly)
{
    int const days = GetParam();
    testing::scratch_dir source;
    testing::scratch_dir restored;
    {
        // The inner block ends the life of this store and its access before the export opens the
        // same directory.
        save_store store(source.path(), [] { return now; });
        auto access = store.open();
        // Written even for 0 days, so that case backs up a total and nothing else, and the keys
        // that were not written must read as their defaults in both directories.
        access.write(keys::total, 1.0 / 3.0 + days);
        if (days > 0) {
            access.write(keys::progress, 213);
            access.write(keys::firsttime, 0);
            access.write(keys::day, days);
            // The added fraction has more digits than a date and clock time need, so a backup that
            // rounded to whole minutes would give a different number.
            access.write(keys::nextworkout, add_days(now, 2) + 0.1234567891);
        }
        for (int day = 0; day < days; ++day) {
            // Dates the history so that it ends yesterday: of 1000 days, day 0 lies 1000 days
            // before now and day 999 one day before.
            access.write(keys::date, day, date_text(date_of(add_days(now, day - days))));
            // Sevenths give endless decimals for most days: day 1 holds 21.142857..., while day 7
            // comes to exactly 22.
            access.write(keys::dailytotal, day, 21.0 + day / 7.0);
        }
        // Without a successful write the export would have nothing to read, and the later
        // comparison would be between two stores of defaults.
        ASSERT_EQ(access.close(), close_result::written);
    }
    // Something to be replaced, so the restore cannot pass by leaving a file alone.
    write_text(restored.path() / store_file_name, "[save1]\nTotal=5\n[Date]\n0=\"1/1/2020\"\n");

    // Kept in the source directory, so that the listing of the restored directory at the end holds
    // only what the import itself put there.
    fs::path const file = source.path() / "backup.json";
    command_result const exported = run(store_command::export_backup, source.path(), file.string());
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    command_result const imported = run(store_command::import_backup, restored.path(), file.string());
    ASSERT_EQ(imported.code, 0) << imported.err;

    // Compared with operator== on doubles, without a tolerance: the restored numbers must be the
    // very same ones.
    EXPECT_EQ(read_all(restored.path(), days + 1), read_all(source.path(), days + 1));
    // The same backup comes out again, so nothing was lost or added on the way.
    command_result const again = run(store_command::export_backup, restored.path(), "-");
    // The second export goes to the output stream and the first went to a file, so this also shows
    // that both ways write the same bytes.
    EXPECT_EQ(again.out, read_text(file));
    // The lock file stays after a successful import. The comparison is by position, so the two
    // names must stand in sorted order here.
    EXPECT_EQ(files_in(restored.path()),
              (std::vector<std::string>{std::string(store_file_name), std::string(store_lock_name)}));
}

// No history, the shortest one and a long one. The number leads the test's name, as in
// "1000_days".
INSTANTIATE_TEST_SUITE_P(days, backup_round_trip, ::testing::Values(0, 1, 1000),
                         [](auto const& named) { return std::to_string(named.param) + "_days"; });

TEST(backup_round_trip, leaves_out_what_the_file_does_not_hold)
{
    // "Nextworkout" defaults to the current time: a backup that wrote the default down would
    // pin the next training day to the moment of the backup.
    ini_document const document = parse_ini("[save1]\nDay=1\n[Date]\n0=\"5/3/2026\"\n");
    backup::contents const values = backup::collect(document).values;
    EXPECT_EQ(values.day, 1);
    EXPECT_EQ(values.nextworkout, std::nullopt);
    EXPECT_EQ(values.total, std::nullopt);
    // Day 0 is in the list for its date alone. Its sum stays empty instead of becoming 0, and so
    // to_ini writes no Dailytotal section.
    ASSERT_EQ(values.days.size(), 1u);
    EXPECT_EQ(values.days[0].dailytotal, std::nullopt);
    EXPECT_EQ(backup::to_ini(values), "[save1]\nDay=1\n\n[Date]\n0=\"5/3/2026\"\n");
}

// A history edited by hand: only keys the app reads for a day 0 or later go into the backup.
TEST(backup_collect, takes_the_keys_the_app_reads_and_names_the_rest)
{
    // Some entries fall out for their value: 999 is no progress code, "lots" and "many" are no
    // numbers, and the byte FF is not UTF-8. The others fall out for their key: -1, 03, 1.5, 1e1,
    // -0 and nine are not the plain decimal spelling of a whole number from 0 up.
    ini_document const document = parse_ini(
        "[save1]\nProgress=999\nTotal=lots\nDay=2\n"
        "[Date]\n0=\"5/3/2026\"\n-1=\"4/3/2026\"\n03=\"x\"\n1.5=\"y\"\n1e1=\"z\"\n-0=\"w\"\n"
        "7=\"9/3/2026\"\n1=\"bad \xff\"\n"
        "[Dailytotal]\n0=30\n1=12.5\nnine=1\n2=many\n");
    backup::collected const found = backup::collect(document);

    backup::contents expected;
    expected.day = 2;
    // Entries of both sections are joined by day number. Day 1 lost its date but keeps its sum,
    // day 7 has only a date, and day 2 is absent because its single value was left out.
    expected.days = {{0, "5/3/2026", 30}, {1, std::nullopt, 12.5}, {7, "9/3/2026", std::nullopt}};
    EXPECT_EQ(found.values, expected);

    std::vector<std::string> left_out;
    for (backup::omitted const& entry : found.left_out) {
        left_out.push_back(entry.section + " " + entry.key);
    }
    // The omitted entries come in the order of the text that was parsed, section by section, so
    // the user can follow the list down the file.
    EXPECT_EQ(left_out,
              (std::vector<std::string>{"save1 Progress", "save1 Total", "Date -1", "Date 03", "Date 1.5",
                                        "Date 1e1", "Date -0", "Date 1", "Dailytotal nine", "Dailytotal 2"}));
}

// A JSON text is UTF-8: a date in another encoding is left out, and every date that is kept writes
// and reads back, so no export fails halfway.
TEST(backup_collect, keeps_a_date_only_where_it_is_utf8)
{
    struct date_case {
        char const* name;
        std::string date;
        bool kept;
    };
    // The refused bytes each break UTF-8 in another way: FF never occurs in it, E2 82 lacks its
    // third byte, C0 AF spells the one-byte "/" in two, ED A0 80 would be the surrogate U+D800,
    // and F4 90 80 80 would be U+110000, one past the last code point.
    for (date_case const& c : {
             date_case{"ascii", "5/3/2026", true},
             date_case{"two_bytes", "5/3/2026 \xC3\xA9", true},
             date_case{"three_bytes", "\xE2\x82\xAC", true},
             date_case{"four_bytes", "\xF0\x9D\x84\x9E", true},
             date_case{"a_stray_byte", "bad \xFF", false},
             date_case{"cut_short", "\xE2\x82", false},
             date_case{"overlong", "\xC0\xAF", false},
             date_case{"a_surrogate", "\xED\xA0\x80", false},
             date_case{"past_the_last_code_point", "\xF4\x90\x80\x80", false},
         }) {
        SCOPED_TRACE(c.name);
        backup::collected const found = backup::collect(parse_ini("[Date]\n0=\"" + c.date + "\"\n"));
        // The date is the day's only value, so a day whose date is refused vanishes from the list
        // and is named once in left_out.
        EXPECT_EQ(found.values.days.size(), c.kept ? 1U : 0U);
        EXPECT_EQ(found.left_out.size(), c.kept ? 0U : 1U);
        // This runs for the refused dates too. Their contents hold no day at all, and such a
        // backup must also write and read back.
        auto const read = backup::from_json(backup::to_json(found.values));
        ASSERT_TRUE(std::holds_alternative<backup::contents>(read));
        EXPECT_EQ(std::get<backup::contents>(read), found.values);
    }
}

// A backup text that must be refused, with the name its test case gets and the reason the user is
// to see.
struct bad_backup {
    std::string name;
    std::string text;
    std::string message;  // what follows "FILE: " on standard error
};

// GoogleTest finds this function by the type of its argument and prints a case by its name,
// instead of dumping the bytes of the struct.
void PrintTo(bad_backup const& c, std::ostream* os) { *os << c.name; }

class backup_refused : public ::testing::TestWithParam<bad_backup> {};

TEST_P(backup_refused, with_its_line_and_field_and_the_store_unchanged)
{
    testing::scratch_dir dir;
    fs::path const store_file = dir.path() / store_file_name;
    // A store with real values, so an import that emptied or partly rewrote the file would be
    // noticed.
    std::string const before = "[save1]\nProgress=121\nDay=1\n\n[Date]\n0=\"5/3/2026\"\n";
    write_text(store_file, before);
    fs::path const file = dir.path() / "backup.json";
    write_text(file, GetParam().text);

    command_result const result = run(store_command::import_backup, dir.path(), file.string());
    EXPECT_EQ(result.code, 2);
    // The file name passes through the same quoting the program uses, so the test holds for
    // whatever path the scratch directory has.
    EXPECT_EQ(result.err, "corelyn: " + quoted_excerpt(file.string()) + ": " + GetParam().message +
                              "; the save file is unchanged\n");
    EXPECT_EQ(read_text(store_file), before);
    // No lock file is in this list, unlike after a successful import: a refused backup must leave
    // none behind.
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"backup.json", std::string(store_file_name)}));
}

std::string const head = "{\n  \"format\": \"corelyn-backup\",\n  \"version\": 1,\n";

std::string with_days(std::string const& days) { return head + "  \"days\": [\n" + days + "\n  ]\n}\n"; }

// Days are named by their place in the list, not by their number: day -1 in second place is
// days[1]. A missing field is reported on the line of the closing brace, as there is no line of
// its own to name. Days are compared as numbers, so 4 and 4.0 are the same day twice.
// 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992; it is refused because
// it would silently become another number.
INSTANTIATE_TEST_SUITE_P(
    documents, backup_refused,
    ::testing::Values(
        bad_backup{"empty", "", "line 1: is not JSON: the text ends before the document does"},
        bad_backup{"not_json", head + "  \"total\": 12,\n  oops\n}\n",
                   "line 5: is not JSON: \"o\" cannot stand at column 3"},
        bad_backup{"a_character_of_several_bytes", head + "  \"total\": 12,\n  \xC3\xA9\n}\n",
                   "line 5: is not JSON: \"\xC3\xA9\" cannot stand at column 3"},
        bad_backup{"trailing_text", head + "  \"total\": 1\n}\n{}\n",
                   "line 6: is not JSON: \"{\" cannot stand at column 1"},
        bad_backup{"cut_short", head + "  \"total\": 1,\n",
                   "line 5: is not JSON: the text ends before the document does"},
        bad_backup{"a_list", "[1, 2]", "line 1: must be a JSON object in braces"},
        bad_backup{"another_format", "{\"format\": \"photos\", \"version\": 1}",
                   "line 1: format: \"photos\" is not \"corelyn-backup\""},
        bad_backup{"newer_version", "{\n\"format\": \"corelyn-backup\",\n\"version\": 2\n}",
                   "line 3: version: version 2 is not the one this app reads, 1"},
        bad_backup{"no_version", "{\"format\": \"corelyn-backup\"\n}", "line 2: version: is missing"},
        bad_backup{"unknown_field", head + "  \"progres\": 111\n}",
                   "line 4: \"progres\" is not a field of a backup"},
        bad_backup{"field_twice", head + "  \"total\": 1,\n  \"total\": 2\n}",
                   "line 5: total: appears twice"},
        bad_backup{"total_as_text", head + "  \"total\": \"12\"\n}", "line 4: total: must be a number"},
        bad_backup{"total_too_large", head + "  \"total\": 1e400\n}", "line 4: total: is too large"},
        bad_backup{"progress_not_a_code", head + "  \"progress\": 140\n}",
                   "line 4: progress: 140 is not a progress code"},
        bad_backup{"progress_fraction", head + "  \"progress\": 111.5\n}",
                   "line 4: progress: 111.5 is not a progress code"},
        bad_backup{"progress_null", head + "  \"progress\": null\n}", "line 4: progress: must be a number"},
        bad_backup{"days_not_a_list", head + "  \"days\": {}\n}",
                   "line 4: days: must be a list in square brackets"},
        bad_backup{"day_not_an_object", with_days("    3"), "line 5: days[0]: must be a day in braces"},
        bad_backup{"negative_day", with_days("    {\"day\": 0},\n    {\"day\": -1, \"dailytotal\": 10}"),
                   "line 6: days[1].day: -1 is negative; training days are numbered from 0"},
        bad_backup{"fractional_day", with_days("    {\"day\": 1.5}"),
                   "line 5: days[0].day: 1.5 is not a whole number"},
        bad_backup{"huge_day", with_days("    {\"day\": 1e300}"),
                   "line 5: days[0].day: 1e+300 is larger than 9007199254740992"},
        bad_backup{"day_past_what_a_real_holds", with_days("    {\"day\": 9007199254740993}"),
                   "line 5: days[0].day: 9007199254740993 cannot be held exactly by a real number: it would "
                   "read as 9007199254740992"},
        bad_backup{"day_past_what_a_real_holds_with_a_point", with_days("    {\"day\": 9007199254740993.0}"),
                   "line 5: days[0].day: 9007199254740993.0 cannot be held exactly by a real number: it would "
                   "read as 9007199254740992"},
        bad_backup{"day_a_hair_above_whole", with_days("    {\"day\": 2.00000000000000000001}"),
                   "line 5: days[0].day: 2.00000000000000000001 cannot be held exactly by a real number: it "
                   "would read as 2"},
        bad_backup{"total_just_past_what_a_real_holds", head + "  \"total\": 9007199254740993\n}",
                   "line 4: total: 9007199254740993 cannot be held exactly by a real number: it would read as "
                   "9007199254740992"},
        bad_backup{"day_as_text", with_days("    {\"day\": \"0\"}"), "line 5: days[0].day: must be a number"},
        bad_backup{"day_twice", with_days("    {\"day\": 4},\n    {\"day\": 4.0}"),
                   "line 6: days[1].day: day 4 appears twice"},
        bad_backup{"day_missing", with_days("    {\"date\": \"5/3/2026\"\n    }"),
                   "line 6: days[0]: has no day"},
        bad_backup{"date_with_line_break", with_days("    {\"day\": 0, \"date\": \"5/3/2026\\n[save1]\"}"),
                   "line 5: days[0].date: holds a line break"},
        bad_backup{"date_with_control", with_days("    {\"day\": 0, \"date\": \"5/3\\u0000/2026\"}"),
                   "line 5: days[0].date: holds a control character"},
        bad_backup{"date_too_long",
                   with_days("    {\"day\": 0, \"date\": \"" + std::string(300, '1') + "\"}"),
                   "line 5: days[0].date: is longer than 256 bytes"},
        bad_backup{"date_as_number", with_days("    {\"day\": 0, \"date\": 5}"),
                   "line 5: days[0].date: must be a text in double quotes"},
        bad_backup{"sum_as_bool", with_days("    {\"day\": 0,\n     \"dailytotal\": true}"),
                   "line 6: days[0].dailytotal: must be a number"}),
    [](auto const& named) { return named.param.name; });

// Refused before it is parsed, so a huge file never costs more memory than the largest backup.
TEST(backup_refused, with_a_100_mb_string)
{
    testing::scratch_dir dir;
    fs::path const store_file = dir.path() / store_file_name;
    write_text(store_file, "[save1]\nDay=1\n");
    fs::path const file = dir.path() / "backup.json";
    {
        // Written block by block, so the test does not hold the whole text in memory. The stream
        // must be closed before the import, which the end of the block sees to.
        std::ofstream out(file, std::ios::binary);
        // Everything with_days returns starts with head, so the cut leaves exactly head.
        out << with_days("").substr(0, head.size()) << "  \"days\": [{\"day\": 0, \"date\": \"";
        // One MiB, written 100 times, which puts the file at about three times the 32 MiB limit.
        std::string const block(1 << 20, 'x');
        for (int i = 0; i < 100; ++i) {
            out << block;
        }
        out << "\"}]\n}\n";
    }
    command_result const result = run(store_command::import_backup, dir.path(), file.string());
    EXPECT_EQ(result.code, 2);
    // The message names no line or field. Had the text been parsed, the overlong date would have
    // been reported on its line as days[0].date instead.
    EXPECT_EQ(result.err, "corelyn: " + quoted_excerpt(file.string()) +
                              ": is larger than 32 MiB, which no backup is; the save file is unchanged\n");
    EXPECT_EQ(read_text(store_file), "[save1]\nDay=1\n");
}

// Whole numbers a real number holds, however written; fractions and numbers past 2^53, held as the
// nearest real number as the exports write them.
TEST(backup_accepted, numbers_a_real_number_holds)
{
    auto const read =
        backup::from_json(head + "  \"total\": 1e300,\n  \"nextworkout\": 46379.1,\n  \"day\": 4.50e1,\n"
                                 "  \"days\": [{\"day\": 9007199254740992, \"dailytotal\": 0.1},\n"
                                 "           {\"day\": 12.000, \"dailytotal\": -0}]\n}\n");
    // The text after << is evaluated only when the assertion fails, so std::get does not throw on
    // a backup that was read well.
    ASSERT_TRUE(std::holds_alternative<backup::contents>(read)) << std::get<backup::problem>(read).reason;
    backup::contents const& values = std::get<backup::contents>(read);
    EXPECT_EQ(values.total, 1e300);
    EXPECT_EQ(values.nextworkout, 46379.1);
    // 4.50e1 is 45, a whole number despite its point and exponent.
    EXPECT_EQ(values.day, 45);
    ASSERT_EQ(values.days.size(), 2U);
    // The days come out sorted by number: 12 stands second in the text but first here. The other
    // day is 2^53, the largest day number accepted.
    EXPECT_EQ(values.days[0].day, 12);
    EXPECT_EQ(values.days[1].day, 9007199254740992.0);
    EXPECT_EQ(values.days[1].dailytotal, 0.1);
}

TEST(backup_refused, when_there_are_more_days_than_a_backup_holds)
{
    std::string days;
    // The <= makes one day too many, numbered 0 to 100000.
    for (std::size_t day = 0; day <= backup::max_days; ++day) {
        days += (day == 0 ? "{\"day\":" : ",\n{\"day\":") + std::to_string(day) + "}";
    }
    auto const read = backup::from_json(with_days(days));
    ASSERT_TRUE(std::holds_alternative<backup::problem>(read));
    EXPECT_EQ(std::get<backup::problem>(read),
              (backup::problem{5 + backup::max_days, "days[100000]",
                               "is one day more than the 100000 a backup may hold"}));
}

// A day with no values stores nothing, so a backup of the restored file is the same as the one restored.
TEST(backup_import, takes_days_in_any_order_and_hand_written_numbers)
{
    // Version comes before format and the days stand as 2, 5, 0, so neither the fields nor the
    // days need an order.
    auto const read = backup::from_json(
        "{\"version\": 1, \"format\": \"corelyn-backup\", \"day\": 3, \"progress\": 833.0,"
        " \"days\": [{\"dailytotal\": 300, \"day\": 2}, {\"day\": 5}, {\"day\": 0, \"date\": \" 5/3/2026 "
        "\"}]}");
    ASSERT_TRUE(std::holds_alternative<backup::contents>(read));
    // 833.0 is written as 833, the spaces around the date are kept, and the days are filed under
    // their own numbers. Day 5 has no value and leaves no trace.
    EXPECT_EQ(backup::to_ini(std::get<backup::contents>(read)),
              "[save1]\nProgress=833\nDay=3\n\n[Date]\n0=\" 5/3/2026 \"\n\n[Dailytotal]\n2=300\n");
}

TEST(backup_export, refuses_to_write_over_the_save_file)
{
    testing::scratch_dir dir;
    fs::path const store_file = dir.path() / store_file_name;
    write_text(store_file, "[save1]\nDay=1\n");
    // All three exports get the save file itself as their target. The check after each run shows
    // which of them touched it.
    for (store_command command :
         {store_command::export_backup, store_command::export_csv, store_command::export_chart}) {
        command_result const result = run(command, dir.path(), store_file.string());
        // Exit code 1 here, while a backup that is refused on import gives 2.
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(read_text(store_file), "[save1]\nDay=1\n");
    }
}

// No save file is written beforehand, so the import also has to create one. It holds the single
// value given and no empty sections.
TEST(backup_import, from_standard_input)
{
    testing::scratch_dir dir;
    command_result const result =
        run(store_command::import_backup, dir.path(), "-", head + "  \"total\": 0.5\n}\n");
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(read_text(dir.path() / store_file_name), "[save1]\nTotal=0.5\n");
}

}  // namespace
}  // namespace corelyn
