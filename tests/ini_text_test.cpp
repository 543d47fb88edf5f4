// Tests for INI text: lenient parsing of damaged text, quoting and ordering.
#include "store/ini_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace corelyn {
namespace {

using namespace std::string_literals;

// The copy into an owned string matters because find returns a view into the document, and callers
// here also pass a temporary document such as parse_ini(formatted). A missing key stays nullopt,
// apart from a key whose value is empty.
std::optional<std::string> value_in(ini_document const& document, std::string_view section,
                                    std::string_view key)
{
    std::optional<std::string_view> const value = document.find(section, key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// The text is a std::string so that the case with nul bytes keeps everything after its first zero.
// An empty progress string means the key is there with no value, while nullopt means the key must
// not be found at all.
struct parse_case {
    char const* name;
    std::string text;
    std::optional<std::string> progress;  // the value of save1/Progress, if the text has one
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter. Printing
// only the name keeps a failure readable for the cases whose text is a megabyte long.
void PrintTo(parse_case const& c, std::ostream* out) { *out << c.name; }

class ini_text_parse : public testing::TestWithParam<parse_case> {};

TEST_P(ini_text_parse, finds_the_value_and_formats_a_stable_file)
{
    parse_case const& c = GetParam();
    ini_document const document = parse_ini(c.text);
    EXPECT_EQ(value_in(document, "save1", "Progress"), c.progress);

    // Whatever came in, the formatted text reads back as the same document.
    std::string const formatted = format_ini(document);
    // The input itself may differ from the formatted text, since comments, blanks and broken lines
    // are dropped. What must hold is that a second pass changes nothing more.
    EXPECT_EQ(format_ini(parse_ini(formatted)), formatted);
    // Needed beside the check above, which would also pass if formatting lost the value in the
    // first pass and then stably wrote a text without it.
    EXPECT_EQ(value_in(parse_ini(formatted), "save1", "Progress"), c.progress);
}

// The lambda turns each case name into part of the test name, so names must be unique and use only
// letters, digits and underscores. In the control character case, \x01 and the tab each become one
// blank, which gives two between a and b; the tab also ends the hex escape, which would otherwise
// swallow the b.
INSTANTIATE_TEST_SUITE_P(
    texts, ini_text_parse,
    testing::Values(
        parse_case{"plain", "[save1]\nProgress=5\n", "5"},
        parse_case{"no_final_line_break", "[save1]\nProgress=5", "5"},
        parse_case{"blanks_and_tabs", " \t[ save1 ]\t\n \tProgress \t= \t5 \t\n", "5"},
        parse_case{"crlf", "[save1]\r\nProgress=5\r\n", "5"},
        parse_case{"cr", "[Date]\r0=x\r[save1]\rProgress=5\r", "5"},
        parse_case{"byte_order_mark", "\xEF\xBB\xBF[save1]\nProgress=5\n", "5"},
        parse_case{"quoted", "[save1]\nProgress=\"111.000000\"\n", "111.000000"},
        parse_case{"quotes_keep_inner_blanks", "[save1]\nProgress=\" 5 \"\n", " 5 "},
        parse_case{"one_quote_is_kept", "[save1]\nProgress=\"5\n", "\"5"},
        parse_case{"empty_value", "[save1]\nProgress=\n", ""},
        parse_case{"equals_in_value", "[save1]\nProgress=a=b\n", "a=b"},
        parse_case{"section_without_bracket", "[save1\nProgress=5\n", "5"},
        parse_case{"text_after_bracket", "[save1] ; note\nProgress=5\n", "5"},
        parse_case{"names_are_case_sensitive", "[Save1]\nProgress=5\n[save1]\nprogress=6\n", std::nullopt},
        parse_case{"key_outside_any_section", "Progress=5\n[save1]\n", std::nullopt},
        parse_case{"line_without_equals", "[save1]\nProgress\nProgress 5\n", std::nullopt},
        parse_case{"empty_key", "[save1]\n=5\n", std::nullopt},
        parse_case{"comment", "[save1]\n;Progress=5\n#Progress=6\n", std::nullopt},
        parse_case{"last_duplicate_wins", "[save1]\nProgress=5\nProgress=6\n", "6"},
        parse_case{"duplicate_sections_merge", "[save1]\nProgress=5\n[Date]\n0=x\n[save1]\nTotal=3\n", "5"},
        parse_case{"nul_bytes", "[save1]\nPro\0gress=1\nProgress=5\0\0\n"s, "5"},
        parse_case{"control_characters_become_blanks", "[save1]\nProgress=\"a\x01\tb\"\n", "a  b"},
        parse_case{"megabyte_line", "[save1]\nJunk=" + std::string(1 << 20, 'x') + "\nProgress=5\n", "5"},
        parse_case{"megabyte_line_without_break", "[save1]\nProgress=5\n" + std::string(1 << 20, '['), "5"},
        parse_case{"empty", "", std::nullopt}),
    [](testing::TestParamInfo<parse_case> const& named) { return std::string(named.param.name); });

TEST(ini_text_damage, random_bytes_parse_to_a_stable_document)
{
    // The fixed seed makes a failing round repeatable, though only with the same standard library,
    // because the distributions, unlike the engine, may differ between implementations.
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0; i < 2000; ++i) {
            // Structure characters are frequent enough that sections and keys actually form.
            int const choice = pick(random);
            // Values 0 to 3 each pick one structure character, so each makes up about a tenth of
            // the text and lines average about ten characters. Values 4 to 9 draw from all 256
            // bytes, nul and control characters included.
            text += choice == 0   ? '\n'
                    : choice == 1 ? '['
                    : choice == 2 ? '='
                    : choice == 3 ? ']'
                                  : static_cast<char>(byte(random));
        }
        std::string const formatted = format_ini(parse_ini(text));
        ASSERT_EQ(format_ini(parse_ini(formatted)), formatted) << "round " << round;
        for (char c : formatted) {
            // The cast is needed where char is signed: byte 0xC3 would then be -61 and fail the
            // comparison, although bytes from 0x80 up are allowed in the output.
            ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "round " << round;
        }
    }
}

TEST(ini_text_document, duplicates_keep_the_first_position_and_the_last_value)
{
    // The second [a] continues the first one: x keeps its place before y but takes the value 4,
    // and w is new and goes after y. A blank line separates the sections, with none after the
    // last.
    ini_document const document = parse_ini("[a]\nx=1\ny=2\n[b]\nz=3\n[a]\nx=4\nw=5\n");
    EXPECT_EQ(format_ini(document), "[a]\nx=4\ny=2\nw=5\n\n[b]\nz=3\n");
}

TEST(ini_text_document, keeps_keys_in_the_order_they_were_first_set)
{
    ini_document document;
    // Running to 10 tells insertion order from text order, which would put key 10 between 1 and 2.
    // Day 3 is then set again after save1 has been added, and neither its own place nor that of
    // its section may move.
    for (int day = 0; day <= 10; ++day) {
        document.set("Dailytotal", std::to_string(day), std::to_string(day * 10), false);
    }
    document.set("save1", "Day", "10", false);
    document.set("Dailytotal", "3", "33", false);
    EXPECT_EQ(format_ini(document),
              "[Dailytotal]\n0=0\n1=10\n2=20\n3=33\n4=40\n5=50\n6=60\n7=70\n8=80\n9=90\n10=100\n\n"
              "[save1]\nDay=10\n");
}

TEST(ini_text_document, set_reports_only_real_changes)
{
    // The calls depend on their order, since each is compared with the text the previous one left.
    // The value with \n replaces w and is stored as "a b", so the one with \r has to be cleaned
    // before it is compared, or it would count as a change.
    ini_document document;
    EXPECT_TRUE(document.set("s", "k", "v", true));
    EXPECT_FALSE(document.set("s", "k", "v", true));
    EXPECT_FALSE(document.set("s", "k", "v", false)) << "the same text is no change, whatever the quoting";
    EXPECT_TRUE(document.set("s", "k", "w", true));
    EXPECT_TRUE(document.set("s", "k", "a\nb", true));
    EXPECT_FALSE(document.set("s", "k", "a\rb", true)) << "both line breaks are stored as the same blank";
    EXPECT_EQ(document.find("s", "k"), "a b");
}

TEST(ini_text_document, sections_without_entries_are_not_written)
{
    ini_document const document = parse_ini("[empty]\n[full]\nk=v\n[empty too]\n");
    // The parsed document still lists the two sections without entries; only the formatter leaves
    // them out. A document read back from its own text can therefore have fewer sections than the
    // one that was written.
    ASSERT_EQ(document.sections().size(), 3U);
    EXPECT_EQ(format_ini(document), "[full]\nk=v\n");
}

std::string trimmed(std::string text)
{
    // Every byte up to 0x20 counts as blank, so nul, tabs and carriage returns go as well as
    // spaces. The unsigned cast keeps the bytes of UTF-8 letters, which would be negative in a
    // signed char, from being trimmed.
    auto const blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; };
    while (!text.empty() && blank(text.front())) {
        text.erase(0, 1);
    }
    while (!text.empty() && blank(text.back())) {
        text.pop_back();
    }
    return text;
}

// The plain model the indexed document must agree with: every line in turn, names searched one by one.
class naive_document {
public:
    // Splits at \n only and leaves control characters inside a line alone, so this model is fit
    // only for texts like those generated below, which hold no other line break or control
    // character.
    explicit naive_document(std::string const& text)
    {
        std::size_t current = std::string::npos;
        std::size_t start = 0;
        // With <=, a text that ends in a line break yields one last empty line, which is skipped.
        // The loop still ends, because the last line sets end to the size and start to one past
        // it.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end;
            std::string line = trimmed(text.substr(start, end - start));
            start = end + 1;
            if (line.empty() || line[0] == ';' || line[0] == '#') {
                continue;
            }
            if (line[0] == '[') {
                // The count is the bracket's position less one: in "[s3]" the bracket is at 3, so
                // two characters from 1 give s3. Without a bracket the rest of the line is the
                // name, so "[s1" gives s1. Blanks inside the brackets are not trimmed here, so the
                // texts compared must have none.
                std::string const name =
                    line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
                current = section_at(name);
                continue;
            }
            std::size_t const equals = line.find('=');
            // Drops entries before the first section, lines without an equals sign and empty keys.
            // As the line is already trimmed, an empty key always shows as an equals sign at
            // position 0, even if blanks stood before it.
            if (current == std::string::npos || equals == std::string::npos || equals == 0) {
                continue;
            }
            std::string value = trimmed(line.substr(equals + 1));
            // The size check keeps a lone quote from serving as both the opening and the closing
            // one. Only the outer pair is removed, and only after trimming, so blanks inside the
            // quotes survive.
            bool const quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
            if (quoted) {
                value = value.substr(1, value.size() - 2);
            }
            put(current, trimmed(line.substr(0, equals)), value, quoted);
        }
    }

    void set(std::string const& section, std::string const& key, std::string const& value, bool quoted)
    {
        put(section_at(section), key, value, quoted);
    }

    // The result refers to strings held in storage, so storage must outlive it, and a second call
    // with the same storage invalidates the earlier result. A deque fits because adding at its end
    // leaves existing strings where they are; a growing vector would move them.
    [[nodiscard]] std::vector<ini_section> sections(std::deque<std::string>& storage) const
    {
        storage.clear();
        std::vector<ini_section> result;
        for (auto const& [name, entries] : found_) {
            ini_section& section = result.emplace_back();
            section.name = storage.emplace_back(name);
            for (auto const& [key, value] : entries) {
                section.entries.push_back(
                    {storage.emplace_back(key), storage.emplace_back(value.first), value.second});
            }
        }
        return result;
    }

private:
    // Returns an index, not an iterator or reference, because adding a section can move the
    // others. Indexes stay valid since sections are only added at the end and never removed.
    std::size_t section_at(std::string const& name)
    {
        auto const at = std::find_if(found_.begin(), found_.end(), [&](auto const& s) { return s.first == name; });
        if (at == found_.end()) {
            found_.push_back({name, {}});
            return found_.size() - 1;
        }
        return static_cast<std::size_t>(at - found_.begin());
    }

    // A new key goes last; a different text replaces the value and its quoting, the same text changes nothing.
    void put(std::size_t section, std::string const& key, std::string const& value, bool quoted)
    {
        auto& entries = found_[section].second;
        auto const at = std::find_if(entries.begin(), entries.end(), [&](auto const& e) { return e.first == key; });
        if (at == entries.end()) {
            entries.push_back({key, {value, quoted}});
        } else if (at->second.first != value) {
            // Skipped when the text is equal even if the quoting differs: after k = "3", a later k
            // = 3 leaves the entry quoted.
            at->second = {value, quoted};
        }
    }

    // Nested vectors keep sections in the order they first appeared and keys in the order they
    // were first set. Each value is paired with its quoting flag.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::pair<std::string, bool>>>>> found_;
};

// Few names and keys, so that sections and keys repeat and the tables grow past their first size;
// then writes of new and known keys, some the same text again, enough that superseded records are
// rewritten away more than once.
TEST(ini_text_document, agrees_with_a_plain_reading_of_the_same_text_and_the_same_writes)
{
    std::mt19937 random(1223);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        // Round 0 is a single line with no writes after it, and round 39 has 5851 lines and 11700
        // writes, so both tiny and grown documents are compared.
        int const lines = 1 + round * 150;
        for (int i = 0; i < lines; ++i) {
            int const roll = pick(random);
            // One roll decides the kind of line: 0 and 1 give a header without its bracket, 2 to 9
            // a whole header, 10 to 12 a comment, 13 to 39 a quoted value and the rest a plain
            // one. The comments hold an equals sign, so they would become entries if not
            // recognised first.
            if (roll < 10) {
                text += "[s" + std::to_string(pick(random) % 12) + (roll < 2 ? "\n" : "]\n");
            } else if (roll < 13) {
                text += "; comment=" + std::to_string(roll) + "\n";
            } else {
                std::string const value = std::to_string(pick(random) % 5);
                // The number of possible keys grows from 5 in round 0 to 95 in round 9; from round
                // 10 on, the draw of 0 to 99 limits it to 100.
                text += " k" + std::to_string(pick(random) % (5 + round * 10)) + " = " +
                        (roll < 40 ? "\"" + value + "\"" : value) + "\n";
            }
        }
        naive_document model(text);
        ini_document document = parse_ini(text);
        std::deque<std::string> storage;
        ASSERT_EQ(document.sections(), model.sections(storage)) << "round " << round << "\n" << text;

        for (int write = 0; write < round * 300; ++write) {
            // The text uses s0 to s11, so s12 and s13 can only come from these writes. Values are
            // zero to three times the same letter out of a, b and c, ten texts in all, which makes
            // repeats of the stored text common.
            std::string const section = "s" + std::to_string(pick(random) % 14);
            std::string const key = "k" + std::to_string(pick(random) % (8 + round));
            std::string const value(static_cast<std::size_t>(pick(random) % 4), static_cast<char>('a' + pick(random) % 3));
            bool const quoted = pick(random) < 50;
            document.set(section, key, value, quoted);
            model.set(section, key, value, quoted);
        }
        std::vector<ini_section> const expected = model.sections(storage);
        ASSERT_EQ(document.sections(), expected) << "round " << round;
        for (ini_section const& section : expected) {
            for (ini_entry const& entry : section.entries) {
                // Looks up every entry by name as well, because a right list of sections would not
                // show that find reaches the right entry.
                ASSERT_EQ(document.find(section.name, entry.key), entry.value) << "round " << round;
            }
            std::vector<ini_entry> visited;
            document.each_entry(section.name, [&](ini_entry const& entry) { visited.push_back(entry); });
            ASSERT_EQ(visited, section.entries) << "round " << round;
        }
        EXPECT_EQ(document.find("s0", "absent"), std::nullopt);
        EXPECT_EQ(document.find("absent", "k0"), std::nullopt);
        std::string const formatted = format_ini(document);
        EXPECT_EQ(format_ini(parse_ini(formatted)), formatted) << "round " << round;
    }
}

TEST(ini_text_document, keeps_every_value_across_many_writes_after_parsing)
{
    ini_document document = parse_ini("[save1]\nTotal=0\n[Date]\n0=\"1/1/2026\"\n");
    // Rewriting one value leaves its old texts behind, which the document must reclaim without losing
    // any other; new keys and sections grow its tables.
    for (int n = 1; n <= 20000; ++n) {
        // Adds 0 to 6 zeros, so the new text is sometimes longer and sometimes shorter than the
        // one it replaces: 13 is written as 13000000 and 14 as just 14.
        std::string const zeros(static_cast<std::size_t>(n % 7), '0');
        document.set("save1", "Total", std::to_string(n) + zeros, false);
        if (n % 10 == 0) {
            document.set("Dailytotal", std::to_string(n / 10), std::to_string(n), false);
        }
        if (n % 500 == 0) {
            document.set("s" + std::to_string(n), "k", "v", false);
        }
    }
    // 20000 is 7 times 2857 plus 1, so the last write added one zero and the value is 200000.
    EXPECT_EQ(document.find("save1", "Total"), "20000" + std::string(20000 % 7, '0'));
    EXPECT_EQ(document.find("Date", "0"), "1/1/2026");
    for (int day = 1; day <= 2000; ++day) {
        ASSERT_EQ(document.find("Dailytotal", std::to_string(day)), std::to_string(day * 10)) << day;
    }
    EXPECT_EQ(document.find("s20000", "k"), "v");
    std::string const text = format_ini(document);
    EXPECT_EQ(format_ini(parse_ini(text)), text);
    EXPECT_EQ(text.rfind("[save1]\nTotal=", 0), 0U) << "the first section stays first";
}

// A file of repeated lines folds into one section and one entry as it is read, gives back the room
// its lines took, and then grows again as new keys come.
TEST(ini_text_document, repeated_lines_fold_as_they_are_read_and_the_document_grows_again)
{
    std::string text = "[s]\n";
    for (int i = 0; i < 5000; ++i) {
        // The line with only a bracket opens a section with an empty name, and [s] then returns to
        // the first one. The text thus switches sections 10000 times but names only two.
        text += "a=" + std::to_string(i % 3) + "\n[\n[s]\n";
    }
    text += "b=\"last\"\n";
    ini_document document = parse_ini(text);
    ASSERT_EQ(document.sections().size(), 2U);
    EXPECT_EQ(document.sections()[0].name, "s");
    // The last a line has i = 4999, and 4999 % 3 is 1. The b line follows a final [s], so it joins
    // a in that section.
    EXPECT_EQ(document.sections()[0].entries,
              (std::vector<ini_entry>{{"a", "1", false}, {"b", "last", true}}));
    EXPECT_EQ(document.sections()[1].name, "");
    for (int n = 0; n < 3000; ++n) {
        document.set("s", "n" + std::to_string(n), std::to_string(n), false);
        document.set("t" + std::to_string(n % 40), "k", std::to_string(n), false);
    }
    EXPECT_EQ(document.find("s", "a"), "1");
    EXPECT_EQ(document.find("s", "b"), "last");
    for (int n = 0; n < 3000; ++n) {
        ASSERT_EQ(document.find("s", "n" + std::to_string(n)), std::to_string(n));
    }
    // The 40 t sections are written in turn; 2999 % 40 is 39, so the very last write went to t39.
    EXPECT_EQ(document.find("t39", "k"), "2999");
    EXPECT_EQ(format_ini(parse_ini(format_ini(document))), format_ini(document));
}

TEST(ini_text_document, a_value_can_be_set_from_a_view_of_the_document_itself)
{
    ini_document document;
    document.set("s", "a", "first value", true);
    // The view points into the document's own buffer, which adding the new key may move.
    document.set("s", "b", *document.find("s", "a"), true);
    // Here the section and the key are both views into the document while the call adds a new
    // section and a new entry, so neither may be read after the buffer has moved.
    document.set(*document.find("s", "b"), *document.find("s", "a"), "x", false);
    EXPECT_EQ(document.find("s", "b"), "first value");
    EXPECT_EQ(document.find("first value", "first value"), "x");
}

class ini_text_string_round_trip : public testing::TestWithParam<std::string> {};

TEST_P(ini_text_string_round_trip, reads_back_as_written)
{
    // The flag is only a request: set with quoted false, "  leading" would lose its blanks and
    // "\"enclosed\"" its quotes if written bare, yet both must come back. The second entry shows
    // that the value did not disturb the line after it.
    for (bool const quoted : {true, false}) {
        ini_document document;
        document.set("Date", "0", GetParam(), quoted);
        document.set("Date", "1", "after", quoted);
        ini_document const reread = parse_ini(format_ini(document));
        EXPECT_EQ(value_in(reread, "Date", "0"), GetParam()) << "quoted " << quoted;
        EXPECT_EQ(value_in(reread, "Date", "1"), "after") << "quoted " << quoted;
    }
}

// No value here holds a control character, since those are stored as blanks and could not come
// back as written.
INSTANTIATE_TEST_SUITE_P(values, ini_text_string_round_trip,
                         testing::Values("5/3/2026", "", " ", "  leading", "trailing  ", "\"", "\"\"",
                                         "\"enclosed\"", "\"open", "close\"", "mid\"dle", "a=b", "[Date]",
                                         "; not a comment", "# nor this", "caf\xC3\xA9"));

TEST(ini_text_injection, line_breaks_in_a_value_cannot_start_a_line)
{
    ini_document document;
    // The s suffix keeps the text beyond the nul. The first \n becomes one blank, \r\n becomes two
    // and the nul one, so the whole value stays on the line of its key and save1 never becomes a
    // section.
    document.set("Date", "0", "x\n[save1]\r\nProgress=999\0end"s, true);
    std::string const text = format_ini(document);
    EXPECT_EQ(text, "[Date]\n0=\"x [save1]  Progress=999 end\"\n");
    ini_document const reread = parse_ini(text);
    ASSERT_EQ(reread.sections().size(), 1U);
    EXPECT_EQ(reread.sections()[0].entries.size(), 1U);
}

}  // namespace
}  // namespace corelyn
