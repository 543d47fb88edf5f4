// Tests for the save store: damaged files, round trips, crash-safe replacing, caching and removal.
#include "store/save_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "store/data_directory.h"
#include "store/file_replace.h"
#include "store/ini_text.h"

namespace corelyn {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, deleted with everything in it.
class temporary_directory {
public:
    // The process id keeps test processes that run side by side apart, and the random number keeps
    // apart the directories that one process makes.
    temporary_directory()
    {
        std::random_device seed;
        path_ = fs::temp_directory_path() /
                ("corelyn_store_" + std::to_string(::getpid()) + "_" + std::to_string(seed()));
        fs::create_directory(path_);
    }
    // A copy would name the same directory, and whichever object died first would delete it under
    // the other.
    temporary_directory(temporary_directory const&) = delete;
    temporary_directory& operator=(temporary_directory const&) = delete;
    ~temporary_directory()
    {
        // The overload with an error code does not throw for a file system error, which a
        // destructor must not let out; a directory that cannot be removed is simply left.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    [[nodiscard]] fs::path const& path() const { return path_; }

private:
    fs::path path_;
};

// Writes the bytes as given, NUL and CR included. An existing file is truncated and rewritten in
// place rather than replaced, which is what the test of outside edits needs for its first case.
void write_text(fs::path const& path, std::string const& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that cannot be opened gives an empty string, because the iterator of a failed stream is
// at its end at once. A missing file and an empty one therefore look alike here.
std::string read_text(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a directory, sorted.
std::set<std::string> names_in(fs::path const& directory)
{
    // Directory iteration has no fixed order, so a set makes the result comparable. Only direct
    // children are listed, and a link counts under its own name even when it leads nowhere.
    std::set<std::string> found;
    for (fs::directory_entry const& entry : fs::directory_iterator(directory)) {
        found.insert(entry.path().filename().string());
    }
    return found;
}

// What a store leaves in its directory: the save file and the lock file beside it.
std::set<std::string> const store_names{std::string(store_file_name), std::string(store_lock_name)};

// Listing /proc/self/fd itself opens a descriptor, which is counted too. The number is therefore
// useful only when compared with another one taken the same way, where the extra descriptor
// cancels out.
std::size_t open_descriptor_count()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Every line is blank, a section line or a key line, and no control character got in.
::testing::AssertionResult is_well_formed(std::string const& text)
{
    std::size_t start = 0;
    // Takes one line per turn and leaves at the first bad one, so the failure message names that
    // line. Empty text never enters the loop and counts as well formed.
    while (start < text.size()) {
        std::size_t const end = text.find('\n', start);
        if (end == std::string::npos) {
            return ::testing::AssertionFailure() << "the last line has no line break";
        }
        std::string const line = text.substr(start, end - start);
        start = end + 1;
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // pass for a control character. Tabs and carriage returns are below 0x20 and are refused,
        // although the parser accepts them in a file it reads.
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            return ::testing::AssertionFailure() << "a control character in line \"" << line << '"';
        }
        // The first closing bracket must also be the last character, so "[a]b]" is malformed, as
        // is anything behind the bracket.
        bool const section_line =
            !line.empty() && line.front() == '[' && line.back() == ']' && line.find(']') == line.size() - 1;
        // An equals sign at position 0 would mean an empty key, so "=x" fails. A line that opens
        // with a bracket is never taken for a key line, so "[a=b" fails both tests.
        bool const key_line =
            !line.empty() && line.front() != '[' && line.find('=') != std::string::npos && line.find('=') > 0;
        if (!line.empty() && !section_line && !key_line) {
            return ::testing::AssertionFailure() << "a malformed line \"" << line << '"';
        }
    }
    return ::testing::AssertionSuccess();
}

using names = std::vector<std::string>;
using file_layout = std::vector<std::pair<std::string, names>>;

// Section names and their keys, in file order, as a fresh parse of the file sees them.
file_layout layout_of(fs::path const& path)
{
    // Goes through parse_ini, so the layout is what a new run would find and not what the writing
    // store believes. The names are copied into strings because the parsed document ends with this
    // function.
    file_layout layout;
    ini_document const document = parse_ini(read_text(path));
    for (ini_section const& section : document.sections()) {
        names keys;
        for (ini_entry const& entry : section.entries) {
            keys.emplace_back(entry.key);
        }
        layout.emplace_back(section.name, keys);
    }
    return layout;
}

// One value per step of reading or replacing a file that can be made to go wrong. Not all of them
// are errors: after write_interrupted and write_partial the replacement is still expected to
// succeed.
enum class failing_step {
    none,
    open_for_reading,
    read,
    open,
    write_error,
    write_no_progress,
    write_interrupted,
    write_partial,
    sync,
    close,
    rename,
    sync_directory,
    lock,
};

// Real POSIX operations, except that the chosen step of replacing the file fails or misbehaves.
class failing_file_system : public posix_file_system {
public:
    // Looked at afresh on every call, so a test can break a step for one access and repair it for
    // the next while the same store lives on.
    failing_step failing = failing_step::none;
    // Both counters go up before a failure is chosen, so they count attempts and not successes.
    // Tests use them to show that no reading or writing was even tried.
    int files_opened_for_reading = 0;
    int files_opened_for_writing = 0;

    // Called with each temporary name just before it is created, as a rival on the machine could.
    std::function<void(fs::path const&)> before_create;

    // Fails before anything is opened, so there is no descriptor for the caller to close.
    int open_for_reading(fs::path const& path) override
    {
        ++files_opened_for_reading;
        if (failing == failing_step::open_for_reading) {
            errno = EACCES;
            return -1;
        }
        return posix_file_system::open_for_reading(path);
    }

    // Fails only after the file was opened, so the caller holds a descriptor that it still has to
    // close, unlike when opening is refused.
    ssize_t read(int descriptor, char* data, std::size_t size) override
    {
        if (failing == failing_step::read) {
            errno = EIO;
            return -1;
        }
        return posix_file_system::read(descriptor, data, size);
    }

    // The order matters: the attempt is counted, then before_create may put something at the name,
    // and only then is the file created. What the hook lays is thus already there when the
    // exclusive creation looks.
    int create_exclusive(fs::path const& path, std::uint32_t permissions) override
    {
        ++files_opened_for_writing;
        if (before_create) {
            before_create(path);
        }
        if (failing == failing_step::open) {
            errno = EACCES;
            return -1;
        }
        // Remembered so that close can tell the written file from other descriptors. A failed
        // creation stores -1, which matches no open descriptor.
        written_descriptor_ = posix_file_system::create_exclusive(path, permissions);
        return written_descriptor_;
    }

    // Syncing a file and syncing its directory arrive through the same sync method; the descriptor
    // kept here is what tells them apart.
    int open_directory(fs::path const& path) override
    {
        directory_descriptor_ = posix_file_system::open_directory(path);
        return directory_descriptor_;
    }

    ssize_t write(int descriptor, char const* data, std::size_t size) override
    {
        switch (failing) {
            case failing_step::write_error: errno = ENOSPC; return -1;
            // No error and no bytes either. A caller that loops until everything is written would
            // never end unless it treats 0 as a failure.
            case failing_step::write_no_progress: return 0;
            case failing_step::write_interrupted:
                // Interrupts a single write per object: the flag is set on the first call and
                // never cleared, so the caller's repeat goes through.
                if (!interrupted_) {
                    interrupted_ = true;
                    errno = EINTR;
                    return -1;
                }
                break;
            case failing_step::write_partial:
                // Really writes, but at most 3 bytes a call, so a text of 8 bytes needs three
                // calls, of 3, 3 and 2. A caller that took one call for the whole text would leave
                // the file cut short.
                return posix_file_system::write(descriptor, data, std::min<std::size_t>(size, 3));
            default: break;
        }
        return posix_file_system::write(descriptor, data, size);
    }

    int sync(int descriptor) override
    {
        bool const directory = descriptor == directory_descriptor_;
        // Each of the two sync steps fails only for its own kind of descriptor. This allows a
        // failure before the rename and one after it to be tested separately.
        if ((failing == failing_step::sync && !directory) ||
            (failing == failing_step::sync_directory && directory)) {
            errno = EIO;
            return -1;
        }
        return posix_file_system::sync(descriptor);
    }

    int close(int descriptor) override
    {
        // Closes for real before any failure is reported, so a simulated error leaks no descriptor
        // and the count in the replacement test stays meaningful.
        int const result = posix_file_system::close(descriptor);
        // Descriptor numbers are reused, so a closed one must no longer count as either kind.
        if (descriptor == directory_descriptor_) {
            directory_descriptor_ = -1;
        }
        if (descriptor == written_descriptor_) {
            written_descriptor_ = -1;
            // Only the descriptor of the written file reports the failure, so closing a file that
            // was read or a directory still works during that case.
            if (failing == failing_step::close) {
                errno = EIO;
                return -1;
            }
        }
        return result;
    }

    // Answers as if the lock were held by someone else, without touching the lock file.
    int lock(fs::path const& path) override
    {
        if (failing == failing_step::lock) {
            errno = EWOULDBLOCK;
            return -1;
        }
        return posix_file_system::lock(path);
    }

    int rename(fs::path const& from, fs::path const& to) override
    {
        // Nothing has been moved when this fails, so the temporary file is still there and the
        // caller has to remove it.
        if (failing == failing_step::rename) {
            errno = EXDEV;
            return -1;
        }
        return posix_file_system::rename(from, to);
    }

private:
    int written_descriptor_ = -1;
    int directory_descriptor_ = -1;
    bool interrupted_ = false;
};

class store_fixture : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the store goes before the directory it works in
    // is deleted. The store also takes this path when it is built, which needs the directory to be
    // declared first.
    temporary_directory directory;
    // Shared between the fixture and the store, so a test can change the failing step or read the
    // counters while the store is using the object.
    std::shared_ptr<failing_file_system> files = std::make_shared<failing_file_system>();
    save_store store{directory.path(), files};

    [[nodiscard]] fs::path file() const { return directory.path() / store_file_name; }
};

TEST(store_day_key, is_plain_whole_decimal_at_any_size)
{
    struct day_key_case {
        double day;
        char const* key;
    };
    // A fraction rounds up: with "Day" = 2.4 the days 0, 1 and 2 lie below it, and the next is 3.
    for (day_key_case const& c :
         {day_key_case{0, "0"}, day_key_case{34, "34"}, day_key_case{-1, "-1"},
          day_key_case{1e20, "100000000000000000000"}, day_key_case{-0.0, "0"}, day_key_case{-0.4, "0"},
          day_key_case{-1.5, "-1"}, day_key_case{2.4, "3"}, day_key_case{2.6, "3"}, day_key_case{2.5, "3"},
          day_key_case{3.5, "4"}, day_key_case{3.0000000000000004, "4"}}) {
        // Minus zero, and -0.4 which rounds up to it, must lose their sign. The value
        // 3.0000000000000004 is the next double above 3 and already counts as a fraction, so it
        // gives 4.
        EXPECT_EQ(day_key(c.day), c.key) << c.day;
    }
    // 1e300 is a 1 followed by 300 places, so 301 characters in all. Checking for digits alone
    // rules out an exponent, a point and a sign.
    std::string const largest = day_key(1e300);
    EXPECT_EQ(largest.size(), 301U);
    EXPECT_EQ(largest.find_first_not_of("0123456789"), std::string::npos);
}

// The name becomes part of the test's name, where GoogleTest wants only letters, digits and
// underscores. The two expected values must hold both before the file is rewritten and after it.
struct damaged_case {
    char const* name;
    std::string text;
    double progress;   // save1/Progress read with the default -1
    std::string date;  // Date/0 read with the default "none"
};

// Without this GoogleTest would print the parameter in its own way, byte by byte. It is found by
// argument-dependent lookup, so it has to stay in the namespace of damaged_case.
void PrintTo(damaged_case const& c, std::ostream* out) { *out << c.name; }

class store_damaged_file : public store_fixture, public ::testing::WithParamInterface<damaged_case> {};

TEST_P(store_damaged_file, reads_sanely_and_the_next_write_is_well_formed)
{
    damaged_case const& c = GetParam();
    // Laid before the store is first opened, so the store's first look meets the damaged text.
    write_text(file(), c.text);
    {
        store_access access = store.open();
        EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), c.progress);
        EXPECT_EQ(access.read_string(keys::date.section, "0", "none"), c.date);
        // A write of some new value is needed here: a close without a change would leave the
        // damaged text in place, and there would be nothing to check below.
        access.write_real(keys::total.section, keys::total.name, 7);
        EXPECT_EQ(access.close(), close_result::written);
    }
    EXPECT_TRUE(is_well_formed(read_text(file())));

    // A new store holds nothing in memory, so these reads show that the values survived the
    // rewriting and were not just remembered by the first store.
    save_store fresh(directory.path());
    store_access access = fresh.open();
    EXPECT_EQ(access.read_real(keys::total.section, keys::total.name, -1), 7);
    EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), c.progress);
    EXPECT_EQ(access.read_string(keys::date.section, "0", "none"), c.date);
}

std::string random_bytes(std::size_t size)
{
    // A fixed seed, so the garbage is the same on every run with a given standard library and a
    // failure can be repeated.
    std::mt19937 random(42);
    // The standard does not allow a character type for this distribution, so whole numbers are
    // drawn and then cast to char.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(random));
    }
    return bytes;
}

// The expected values state the parser's rules: the last of two equal keys wins, a section line
// may lack its closing bracket, a key before any section is dropped, and quotes keep the blanks
// inside them, so " d " stays three characters. The text with NUL bytes needs its s suffix,
// because a plain literal would be cut at the first NUL when turned into a string.
INSTANTIATE_TEST_SUITE_P(
    files, store_damaged_file,
    testing::Values(
        damaged_case{"garbage", random_bytes(64 * 1024), -1, "none"},
        damaged_case{"garbage_then_valid",
                     random_bytes(4096) + "\n[save1]\nProgress=3\n[Date]\n0=\"5/3/2026\"\n", 3, "5/3/2026"},
        damaged_case{"nul_bytes", "[save1]\nProgress=3\0\0\n\0\0\0[Date]\n0=a\0b\n"s, 3, "a b"},
        damaged_case{"megabyte_line", "[save1]\nProgress=3\n" + std::string(1 << 20, 'x') + "\n[Date]\n0=d\n",
                     3, "d"},
        damaged_case{"section_without_bracket", "[save1\nProgress=3\n[Date\n0=d\n", 3, "d"},
        damaged_case{"keys_outside_any_section", "Progress=3\n0=d\n[save1]\n", -1, "none"},
        damaged_case{"not_a_number", "[save1]\nProgress=lots\n", -1, "none"},
        damaged_case{"nan", "[save1]\nProgress=nan\n", -1, "none"},
        damaged_case{"inf", "[save1]\nProgress=inf\n", -1, "none"},
        damaged_case{"out_of_range", "[save1]\nProgress=1e999\n", -1, "none"},
        damaged_case{"trailing_junk", "[save1]\nProgress=3 sit-ups\n", -1, "none"},
        damaged_case{"quoted_value", "[save1]\nProgress=\"111.000000\"\n", 111, "none"},
        damaged_case{"leading_plus", "[save1]\nProgress=+3\n", 3, "none"},
        damaged_case{"spaces_and_tabs", "  [save1]  \n\t Progress \t=\t 3 \t\n[Date]\n 0 = \" d \" \n", 3,
                     " d "},
        damaged_case{"crlf", "[save1]\r\nProgress=3\r\n[Date]\r\n0=d\r\n", 3, "d"},
        damaged_case{"byte_order_mark", "\xEF\xBB\xBF[save1]\nProgress=3\n", 3, "none"},
        damaged_case{"duplicate_key", "[save1]\nProgress=3\nProgress=4\n", 4, "none"},
        damaged_case{"duplicate_section", "[save1]\nProgress=3\n[Date]\n0=d\n[save1]\nDay=2\n", 3, "d"},
        damaged_case{"empty", "", -1, "none"}),
    [](testing::TestParamInfo<damaged_case> const& named) { return std::string(named.param.name); });

TEST_F(store_fixture, reals_round_trip_exactly_and_whole_values_stay_whole)
{
    // Noon makes the value end in .5, so this one real has a fraction that must be kept and yet
    // has a short decimal form, 46379.5, that can be looked for in the text.
    double const next_workout = make_date_time({2026, 12, 23}, 12);
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 111);
        access.write_real(keys::total.section, keys::total.name, 0.1);
        access.write_real(keys::day.section, keys::day.name, 34);
        access.write_real(keys::nextworkout.section, keys::nextworkout.name, next_workout);
        // Neither 0.1 nor a third is exact in binary, and the reads below compare with no
        // tolerance. Writing too few digits would give back a neighbouring double and fail.
        access.write_real(keys::firsttime.section, keys::firsttime.name, 1.0 / 3.0);
        EXPECT_EQ(access.close(), close_result::written);
    }
    std::string const text = read_text(file());
    // The line break belongs to the search: without it 111.000000 would also match, although a
    // whole value has to be written without a fraction.
    EXPECT_NE(text.find("Progress=111\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Nextworkout=46379.5\n"), std::string::npos) << text;

    save_store fresh(directory.path());
    store_access access = fresh.open();
    EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), 111);
    EXPECT_EQ(access.read_real(keys::total.section, keys::total.name, -1), 0.1);
    EXPECT_EQ(access.read_real(keys::day.section, keys::day.name, -1), 34);
    EXPECT_EQ(access.read_real(keys::nextworkout.section, keys::nextworkout.name, -1), next_workout);
    EXPECT_EQ(access.read_real(keys::firsttime.section, keys::firsttime.name, -1), 1.0 / 3.0);
}

TEST_F(store_fixture, day_keys_round_trip_in_written_order_at_any_size)
{
    // The jump from 9 to 10 tells written order from text order, in which "10" would come before
    // "9". The two large days would turn into exponent form with a careless conversion.
    std::vector<double> const days = {0, 1, 2, 9, 10, 11, 1e15, 1e20};
    {
        store_access access = store.open();
        for (double const day : days) {
            access.write_string(keys::date.section, day_key(day), date_text(date_of(day)));
            access.write_real(keys::dailytotal.section, day_key(day), day * 2);
        }
        EXPECT_EQ(access.close(), close_result::written);
    }
    names const expected_keys{"0", "1", "2", "9", "10", "11", "1000000000000000", "100000000000000000000"};
    // Sections are expected in order of their first write as well: each turn writes the date
    // first, so Date comes before Dailytotal.
    file_layout const expected{{"Date", expected_keys}, {"Dailytotal", expected_keys}};
    EXPECT_EQ(layout_of(file()), expected);

    save_store fresh(directory.path());
    store_access access = fresh.open();
    for (double const day : days) {
        // The keys are built again from the same numbers, so reading works only if day_key gives
        // the same text each time and the file kept it unchanged.
        EXPECT_EQ(access.read_string(keys::date.section, day_key(day), ""), date_text(date_of(day)));
        EXPECT_EQ(access.read_real(keys::dailytotal.section, day_key(day), -1), day * 2);
    }
}

TEST_F(store_fixture, strings_cannot_inject_lines_or_sections)
{
    // The s suffix keeps the NUL inside the string; a plain literal would end there and that byte
    // would go untested.
    std::string const injection = "x\n[save1]\nProgress=999\r\n[Evil]\nkey=\0value"s;
    {
        store_access access = store.open();
        access.write_string(keys::date.section, "0", injection);
        // Blanks at the ends and quotes in the value are the characters that the format itself
        // uses around a value, so they have to come back exactly, although unquoted blanks are
        // trimmed on reading.
        access.write_string(keys::date.section, "1", "  \"quoted\" with blanks  ");
        access.write_real(keys::progress.section, keys::progress.name, 5);
        // Each control character becomes one blank and none is dropped, so the pair CR and LF
        // leaves two blanks in front of [Evil].
        EXPECT_EQ(access.read_string(keys::date.section, "0", ""),
                  "x [save1] Progress=999  [Evil] key= value")
            << "the open access already reads what the file will hold";
        EXPECT_EQ(access.close(), close_result::written);
    }
    EXPECT_TRUE(is_well_formed(read_text(file())));
    // No Evil section and no second Progress key: the injected lines stayed inside the value of
    // Date/0.
    file_layout const expected{{"Date", names{"0", "1"}}, {"save1", names{"Progress"}}};
    EXPECT_EQ(layout_of(file()), expected);

    save_store fresh(directory.path());
    store_access access = fresh.open();
    // Would be 999 if the line hidden in the date had been read as a key of save1.
    EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), 5);
    EXPECT_EQ(access.read_string(keys::date.section, "0", ""), "x [save1] Progress=999  [Evil] key= value");
    EXPECT_EQ(access.read_string(keys::date.section, "1", ""), "  \"quoted\" with blanks  ");
}

// One failing step together with what the first close has to report. The two outcomes are separate
// because a failed close does not always mean that the old file is still there.
struct replace_case {
    char const* name;
    failing_step failing;
    close_result first_close;
    bool old_file_kept;  // false once the rename has happened
};

// Prints the name alone, so a failing case is recognised by its step and not by the bytes of the
// struct.
void PrintTo(replace_case const& c, std::ostream* out) { *out << c.name; }

class store_replace : public store_fixture, public ::testing::WithParamInterface<replace_case> {};

TEST_P(store_replace, a_failed_step_keeps_the_old_file_and_the_changes)
{
    replace_case const& c = GetParam();
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 1);
        access.write_string(keys::date.section, "0", "old");
        ASSERT_EQ(access.close(), close_result::written);
    }
    std::string const old_text = read_text(file());
    // Counted after the first successful write, so anything the store may keep open is in both
    // counts and only a leak of the failing access would show.
    std::size_t const descriptors = open_descriptor_count();

    // Switched on only now, because the case needs an old file that was written properly.
    files->failing = c.failing;
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 2);
        EXPECT_EQ(access.close(), c.first_close);
    }
    EXPECT_EQ(names_in(directory.path()), store_names) << "no temporary file is left behind";
    EXPECT_EQ(open_descriptor_count(), descriptors);
    // Without this condition the case that fails in sync_directory would be wrong: there the
    // rename has already put the new text in place.
    if (c.old_file_kept) {
        EXPECT_EQ(read_text(file()), old_text);
    }

    files->failing = failing_step::none;
    {
        store_access access = store.open();
        EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), 2)
            << "the change stays in memory";
        EXPECT_EQ(access.close(), close_result::unchanged) << "a close that writes nothing retries nothing";
    }
    {
        store_access access = store.open();
        // Writes a different key on purpose. The close must save everything held in memory, so the
        // value 2 from the failed access reaches the file along with Total.
        access.write_real(keys::total.section, keys::total.name, 7);
        EXPECT_EQ(access.close(), close_result::written);
    }
    save_store fresh(directory.path());
    store_access access = fresh.open();
    // The old date, the change that first failed and the latest write must all be in the file: a
    // retry may lose none of them.
    EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), 2);
    EXPECT_EQ(access.read_string(keys::date.section, "0", ""), "old");
    EXPECT_EQ(access.read_real(keys::total.section, keys::total.name, -1), 7);
}

// The steps up to the rename keep the old file. A failing directory sync comes after the rename,
// so the close reports failed although the new file is in place. An interrupted or partial write
// is to be repeated or continued and ends as written.
INSTANTIATE_TEST_SUITE_P(
    steps, store_replace,
    testing::Values(
        replace_case{"open", failing_step::open, close_result::failed, true},
        replace_case{"write_error", failing_step::write_error, close_result::failed, true},
        replace_case{"write_no_progress", failing_step::write_no_progress, close_result::failed, true},
        replace_case{"sync", failing_step::sync, close_result::failed, true},
        replace_case{"close", failing_step::close, close_result::failed, true},
        replace_case{"rename", failing_step::rename, close_result::failed, true},
        replace_case{"sync_directory", failing_step::sync_directory, close_result::failed, false},
        replace_case{"write_interrupted", failing_step::write_interrupted, close_result::written, false},
        replace_case{"write_partial", failing_step::write_partial, close_result::written, false}),
    [](testing::TestParamInfo<replace_case> const& named) { return std::string(named.param.name); });

TEST_F(store_fixture, a_close_without_a_change_writes_nothing)
{
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 111);
        access.write_string(keys::date.section, "0", "5/3/2026");
        ASSERT_EQ(access.close(), close_result::written);
    }
    // Replacing a file by rename gives it another inode, and writing in place changes its time.
    // Taking both beforehand catches either way of writing.
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    // Catches what the inode and the times would miss: a temporary file that was created and then
    // thrown away.
    int const writes_before = files->files_opened_for_writing;

    {
        store_access access = store.open();
        (void)access.read_real(keys::progress.section, keys::progress.name, -1);
        EXPECT_EQ(access.close(), close_result::unchanged);
    }
    {
        store_access access = store.open();
        // Exactly the values the file already holds, so the store has to compare and cannot simply
        // note that a write was called.
        access.write_real(keys::progress.section, keys::progress.name, 111);
        access.write_string(keys::date.section, "0", "5/3/2026");
        EXPECT_EQ(access.close(), close_result::unchanged) << "identical values are no change";
    }
    // Uses the same file system object, so an attempt to write by this new store would show in the
    // same counter.
    save_store fresh(directory.path(), files);
    EXPECT_EQ(fresh.open().close(), close_result::unchanged);

    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(files->files_opened_for_writing, writes_before);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(store_fixture, an_unchanged_file_is_read_only_once)
{
    write_text(file(), "[save1]\nProgress=3\n");
    // Stands for a screen that reads the store on each frame. Every turn opens and closes an
    // access, and 99 of them must be served from memory.
    for (int frame = 0; frame < 100; ++frame) {
        store_access access = store.open();
        ASSERT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), 3);
    }
    EXPECT_EQ(files->files_opened_for_reading, 1);

    {
        store_access access = store.open();
        // The access ends with the block and its destructor does the writing, so the next open
        // meets a file that this store changed itself.
        access.write_real(keys::progress.section, keys::progress.name, 4);
    }
    EXPECT_EQ(store.open().read_real(keys::progress.section, keys::progress.name, -1), 4);
    EXPECT_EQ(files->files_opened_for_reading, 1) << "the store's own write needs no re-read";
}

TEST_F(store_fixture, edits_made_outside_between_accesses_are_picked_up)
{
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 1);
    }
    // Same file, new contents: the text is one character longer than what the store wrote.
    write_text(file(), "[save1]\nProgress=22\n");
    EXPECT_EQ(store.open().read_real(keys::progress.section, keys::progress.name, -1), 22)
        << "rewritten in place";

    // The same size, but a new file renamed into place.
    fs::path const replacement = directory.path() / "replacement";
    // Has exactly as many characters as the text with 22, so a store that compared only sizes
    // would go on giving 22.
    write_text(replacement, "[save1]\nProgress=33\n");
    fs::rename(replacement, file());
    EXPECT_EQ(store.open().read_real(keys::progress.section, keys::progress.name, -1), 33)
        << "replaced by rename";

    fs::remove(file());
    // The value in memory must go when the file does; -1 is the default passed in and shows that
    // nothing was found.
    EXPECT_EQ(store.open().read_real(keys::progress.section, keys::progress.name, -1), -1) << "deleted";
}

// A reader may keep what it read while the generation stays: every way the contents change moves it.
TEST_F(store_fixture, the_generation_moves_with_every_change_and_with_nothing_else)
{
    write_text(file(), "[save1]\nProgress=3\n");
    // The view ends when the lambda returns, so no reader is left open across the changes that
    // follow.
    auto const generation = [this] {
        store_view view = store.view();
        return view.generation();
    };
    std::uint64_t last = generation();
    auto const moved = [&] {
        std::uint64_t const now = generation();
        // The exchange stores the new generation and returns the one before, so each call tells
        // whether anything moved since the previous call and not since the start.
        return std::exchange(last, now) != now;
    };
    EXPECT_FALSE(moved()) << "reading again";
    {
        store_access access = store.open();
        // The value the file was laid with, so the contents stay the same and a reader's copy is
        // still good.
        access.write_real(keys::progress.section, keys::progress.name, 3);
    }
    EXPECT_FALSE(moved()) << "writing the value it already holds";
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 4);
    }
    EXPECT_TRUE(moved()) << "a write";
    write_text(file(), "[save1]\nProgress=22\n");
    EXPECT_TRUE(moved()) << "an edit outside the app";
    ASSERT_TRUE(store.remove());
    EXPECT_TRUE(moved()) << "a removal";
}

TEST_F(store_fixture, unsaved_changes_are_not_lost_to_a_reload)
{
    // The failed rename leaves the value 5 in memory only, with no save file on disk.
    files->failing = failing_step::rename;
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 5);
        ASSERT_EQ(access.close(), close_result::failed);
    }
    files->failing = failing_step::none;
    // A file now appears that does not hold the change. Loading it as an ordinary outside edit
    // would lose the 5.
    write_text(file(), "[save1]\nTotal=9\n");
    store_access access = store.open();
    EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), 5);
    // An identical value normally counts as no change. Here memory and file differ because of the
    // failed close, so any write must lead to saving.
    access.write_real(keys::progress.section, keys::progress.name, 5);
    EXPECT_EQ(access.close(), close_result::written)
        << "a write, even of the same value, brings the file up to date";
    EXPECT_EQ(store.open().read_real(keys::progress.section, keys::progress.name, -1), 5);
}

// With the disk full, a history page that reads every frame must not try a synced write each time.
TEST_F(store_fixture, after_a_failed_write_only_a_writing_close_tries_again)
{
    files->failing = failing_step::write_error;
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 5);
        access.write_string(keys::date.section, "0", "5/3/2026");
        ASSERT_EQ(access.close(), close_result::failed);
    }
    // Taken after the first failed attempt, so the count below includes nothing but what the 30
    // turns and the last write add.
    int const attempts = files->files_opened_for_writing;
    for (int frame = 0; frame < 30; ++frame) {
        {
            store_view view = store.view();
            EXPECT_EQ(view.read_real(keys::progress.section, keys::progress.name, -1), 5);
        }
        // Opened and closed without a write. The unsaved change is still there, but only a close
        // that follows a write may try again.
        store_access access = store.open();
        EXPECT_EQ(access.close(), close_result::unchanged);
    }
    EXPECT_EQ(files->files_opened_for_writing, attempts) << "read-only closes made write attempts";

    files->failing = failing_step::none;
    {
        store_access access = store.open();
        access.write_real(keys::total.section, keys::total.name, 12);
        EXPECT_EQ(access.close(), close_result::written);
    }
    // Exactly one more attempt: the writing close saved the new total together with the two values
    // that were waiting.
    EXPECT_EQ(files->files_opened_for_writing, attempts + 1);
    save_store fresh(directory.path());
    store_view view = fresh.view();
    EXPECT_EQ(view.read_real(keys::progress.section, keys::progress.name, -1), 5);
    EXPECT_EQ(view.read_string(keys::date.section, "0", ""), "5/3/2026");
    EXPECT_EQ(view.read_real(keys::total.section, keys::total.name, -1), 12);
}

TEST_F(store_fixture, a_missing_file_reads_as_empty)
{
    store_access access = store.open();
    // An unusual default, so getting it back shows that it was passed through and neither rounded
    // nor replaced by zero.
    EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, 12.5), 12.5);
    EXPECT_EQ(access.read_string(keys::date.section, "0", "fallback"), "fallback");
    EXPECT_EQ(access.close(), close_result::unchanged);
    // Reading and closing must not leave an empty save file behind.
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(store_fixture, remove_deletes_the_file_and_forgets_every_value)
{
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 5);
        ASSERT_EQ(access.close(), close_result::written);
    }
    EXPECT_TRUE(store.remove());
    EXPECT_FALSE(fs::exists(file()));
    // Through the same store, so this shows that memory was cleared along with the file.
    EXPECT_EQ(store.open().read_real(keys::progress.section, keys::progress.name, -1), -1);
    EXPECT_TRUE(store.remove()) << "a missing file is already removed";

    {
        store_access access = store.open();
        access.write_real(keys::total.section, keys::total.name, 9);
        ASSERT_EQ(access.close(), close_result::written);
    }
    // Progress is absent: the first write after a removal starts from nothing and does not bring
    // back what was deleted.
    file_layout const expected{{"save1", names{"Total"}}};
    EXPECT_EQ(layout_of(file()), expected);
}

TEST_F(store_fixture, remove_drops_changes_a_failed_close_left_behind)
{
    files->failing = failing_step::rename;
    {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, 5);
        ASSERT_EQ(access.close(), close_result::failed);
    }
    files->failing = failing_step::none;
    // There is no file to delete here, since the rename never happened. The call still has to
    // succeed and drop the waiting change.
    EXPECT_TRUE(store.remove());
    store_access access = store.open();
    EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), -1);
    // Nothing is waiting any more, so this close neither saves nor creates a file.
    EXPECT_EQ(access.close(), close_result::unchanged);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(store_fixture, an_access_closes_once_whether_closed_destroyed_or_moved)
{
    {
        store_access access = store.open();
        // No close is called, so writing is left to the destructor at the end of the block.
        access.write_real(keys::progress.section, keys::progress.name, 1);
    }
    EXPECT_EQ(save_store(directory.path()).open().read_real(keys::progress.section, keys::progress.name, -1),
              1)
        << "the destructor closed and wrote";

    store_access first = store.open();
    first.write_real(keys::progress.section, keys::progress.name, 2);
    // Hands over the open access together with its change. From here on only the second object may
    // write, otherwise one access would be closed twice.
    store_access second = std::move(first);
    EXPECT_EQ(first.close(), close_result::unchanged) << "a moved-from access does nothing";
    second.write_real(keys::day.section, keys::day.name, 3);
    EXPECT_EQ(second.close(), close_result::written);
    // A second close has nothing left to do, and the destructor that runs later must behave in the
    // same way.
    EXPECT_EQ(second.close(), close_result::unchanged);

    store_access third = store.open();
    // The change made before the move and the one made after it were saved by the same close.
    EXPECT_EQ(third.read_real(keys::progress.section, keys::progress.name, -1), 2);
    EXPECT_EQ(third.read_real(keys::day.section, keys::day.name, -1), 3);
}

// Something in the save file's place that cannot be read whole.
struct obstacle_case {
    // Also the test's name in the instantiation below, so it keeps to letters, digits and
    // underscores.
    char const* name;
    // Lays the obstacle at path; returns what must still be there after the run, to compare.
    std::function<void(fs::path const& path, failing_file_system& files)> lay;
};

void PrintTo(obstacle_case const& c, std::ostream* out) { *out << c.name; }

// What is at path, without following a link: its kind, its link target and its start.
std::string what_is_at(fs::path const& path)
{
    // The link is looked for first, because asking for the size or opening the file would follow
    // it, in one case to a device that never ends.
    fs::file_status const status = fs::symlink_status(path);
    if (fs::is_symlink(status)) {
        return "link to " + fs::read_symlink(path).string();
    }
    if (fs::is_regular_file(status)) {
        std::ifstream in(path, std::ios::binary);
        // Sixty-four bytes are enough to recognise the contents, and the size is reported
        // separately, so the file that is over the size limit is not read whole.
        std::string start(64, '\0');
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        // Cuts the string to what was read; otherwise a short file would be shown with NUL bytes
        // behind it.
        start.resize(static_cast<std::size_t>(in.gcount()));
        return "file of " + std::to_string(fs::file_size(path)) + " bytes starting " + start;
    }
    // Other kinds are named by number and never opened, since opening a FIFO here would wait for a
    // writer.
    return "kind " + std::to_string(static_cast<int>(status.type()));
}

class store_unreadable_file : public store_fixture, public ::testing::WithParamInterface<obstacle_case> {};

TEST_P(store_unreadable_file, reads_as_empty_without_blocking_and_is_never_written_over)
{
    // The file system is passed along with the path because some obstacles lie in the calls and
    // not in the file: those cases lay a good file and make opening or reading it fail.
    GetParam().lay(file(), *files);
    std::string const before = what_is_at(file());

    {
        store_access access = store.open();
        // Reaching the comparison at all is part of the test: a blocking open or an endless read
        // would never return.
        EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), -1);
        access.write_real(keys::total.section, keys::total.name, 7);
        EXPECT_EQ(access.close(), close_result::failed);
    }
    // Lets the two cases with failing calls read normally again. For the others, where the
    // obstacle is in the directory, this changes nothing.
    files->failing = failing_step::none;
    {
        store_access access = store.open();
        EXPECT_EQ(access.read_real(keys::total.section, keys::total.name, -1), 7)
            << "the change stays in memory";
        access.write_real(keys::total.section, keys::total.name, 8);
        // The store never saw what the file holds, so saving its own few values would wipe out the
        // rest. That is why it stays refused for this store until the file is removed.
        EXPECT_EQ(access.close(), close_result::failed) << "not even once the file reads again";
    }
    EXPECT_EQ(what_is_at(file()), before);
    // The obstacle stands under the save file's own name, so the usual two names are expected and
    // a temporary file would be a third.
    EXPECT_EQ(names_in(directory.path()), store_names);
}

// A file with values worth losing, so an overwrite would show in what_is_at, and tests that read
// it again have known numbers to look for.
void lay_history(fs::path const& path) { write_text(path, "[save1]\nProgress=213\nTotal=4000\nDay=120\n"); }

INSTANTIATE_TEST_SUITE_P(
    obstacles, store_unreadable_file,
    testing::Values(
        // Opening a FIFO for reading waits for a writer, forever.
        obstacle_case{"fifo", [](fs::path const& path,
                                 failing_file_system&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        obstacle_case{
            "link_to_an_endless_device",
            [](fs::path const& path, failing_file_system&) { fs::create_symlink("/dev/zero", path); }},
        obstacle_case{"directory",
                      [](fs::path const& path, failing_file_system&) { fs::create_directory(path); }},
        obstacle_case{
            "link_to_itself",
            [](fs::path const& path, failing_file_system&) { fs::create_symlink(path.filename(), path); }},
        obstacle_case{"sparse_file_over_the_size_limit",
                      [](fs::path const& path, failing_file_system&) {
                          // Good contents at the start, so the store has to refuse because of the
                          // size and not because there is nothing to read.
                          lay_history(path);
                          // One byte over the limit, the smallest size to be refused. Growing the
                          // file this way adds a hole that reads as zeros instead of writing them
                          // out.
                          fs::resize_file(path, static_cast<std::uintmax_t>(largest_file_read) + 1);
                      }},
        obstacle_case{"open_refused",
                      [](fs::path const& path, failing_file_system& files) {
                          lay_history(path);
                          // Set after the file is laid. Laying it does not go through this object,
                          // so the order only groups what belongs to the case.
                          files.failing = failing_step::open_for_reading;
                      }},
        obstacle_case{"read_error",
                      [](fs::path const& path, failing_file_system& files) {
                          lay_history(path);
                          files.failing = failing_step::read;
                      }}),
    [](testing::TestParamInfo<obstacle_case> const& named) { return std::string(named.param.name); });

TEST_F(store_fixture, an_unreadable_file_reads_again_in_the_next_run_and_the_reset_deletes_it)
{
    lay_history(file());
    files->failing = failing_step::read;
    // This first look is what marks the file as unreadable for this store; the next lines show
    // which steps lift that and which do not.
    EXPECT_EQ(store.open().read_real(keys::day.section, keys::day.name, -1), -1);
    files->failing = failing_step::none;

    // Refusing belongs to the store object and leaves no trace on disk, so a new store finds the
    // history untouched.
    save_store next_run(directory.path());
    EXPECT_EQ(next_run.open().read_real(keys::day.section, keys::day.name, -1), 120);

    // Removal is allowed although the file could not be read. It is a decision to lose the
    // contents, unlike a write that would do so unasked.
    EXPECT_TRUE(store.remove());
    store_access access = store.open();
    access.write_real(keys::total.section, keys::total.name, 9);
    EXPECT_EQ(access.close(), close_result::written) << "once deleted, a new file may start";
}

// A save file kept as a link into a synced folder stays a link, and the folder's file is the one kept
// up to date; erasing everything deletes that file and the next write makes it again.
TEST_F(store_fixture, a_linked_save_file_is_read_written_and_removed_where_the_link_leads)
{
    fs::path const synced = directory.path() / "synced";
    fs::create_directory(synced);
    fs::path const real = synced / "real.ini";
    lay_history(real);
    // A relative target, which counts from the directory of the link and not from the current
    // directory of the process.
    fs::create_symlink(fs::path("synced") / "real.ini", file());
    auto const write_day = [this](double day) {
        store_access access = store.open();
        access.write_real(keys::day.section, keys::day.name, day);
        return access.close();
    };
    EXPECT_EQ(store.open().read_real(keys::day.section, keys::day.name, -1), 120);
    EXPECT_EQ(write_day(121), close_result::written);
    // Renaming a new file over the link itself would have turned it into a plain file and left the
    // synced one out of date.
    EXPECT_EQ(fs::read_symlink(file()), fs::path("synced") / "real.ini");
    ini_document const written = parse_ini(read_text(real));
    EXPECT_EQ(written.find(keys::day.section, keys::day.name), "121");
    // Total was never written in this test, so finding it shows that the file behind the link was
    // read before it was replaced.
    EXPECT_EQ(written.find(keys::total.section, keys::total.name), "4000");
    EXPECT_EQ(names_in(synced), std::set<std::string>{"real.ini"}) << "the temporary was renamed beside it";

    EXPECT_TRUE(store.remove());
    EXPECT_TRUE(fs::is_symlink(file()));
    // The contents go and the link stays, so the next write has a place to go.
    EXPECT_FALSE(fs::exists(real));
    EXPECT_EQ(write_day(1), close_result::written) << "a dangling link makes its file again";
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(parse_ini(read_text(real)).find(keys::day.section, keys::day.name), "1");
}

// The limit is the largest size that is still read, and the outcome tells a missing file from one
// that is there but cannot be taken whole.
struct whole_file_case {
    char const* name;
    std::function<void(fs::path const&)> lay;
    std::int64_t limit;
    whole_file::outcome expected;
};

// The reader on its own, without the store's look beforehand, meets each kind of file safely.
TEST(store_read_whole_file, reads_only_a_regular_file_up_to_the_limit_and_never_blocks)
{
    // Used twice with limits of 10 and 9, so the same ten bytes are read once and refused once.
    auto const ten_bytes = [](fs::path const& path) { write_text(path, "0123456789"); };
    whole_file_case const cases[] = {
        {"missing", [](fs::path const&) {}, 100, whole_file::outcome::missing},
        {"at_the_limit", ten_bytes, 10, whole_file::outcome::read},
        {"over_the_limit", ten_bytes, 9, whole_file::outcome::unreadable},
        {"empty", [](fs::path const& path) { write_text(path, ""); }, 0, whole_file::outcome::read},
        {"fifo", [](fs::path const& path) { ::mkfifo(path.c_str(), 0600); }, 100,
         whole_file::outcome::unreadable},
        {"link_to_an_endless_device", [](fs::path const& path) { fs::create_symlink("/dev/zero", path); },
         100, whole_file::outcome::unreadable},
        {"directory", [](fs::path const& path) { fs::create_directory(path); }, 100,
         whole_file::outcome::unreadable},
    };
    // Each case has its own directory, since all of them lay their file under the same name.
    for (whole_file_case const& c : cases) {
        SCOPED_TRACE(c.name);
        temporary_directory directory;
        fs::path const path = directory.path() / "file";
        c.lay(path);
        posix_file_system files;
        whole_file const read = read_whole_file(files, path, c.limit);
        EXPECT_EQ(read.what, c.expected);
        if (c.expected == whole_file::outcome::read) {
            EXPECT_EQ(read.contents, read_text(path));
            // The stamp must describe the very file that was read, so that comparing it later
            // tells whether the file has changed.
            EXPECT_EQ(read.stamp, files.stat(path));
        }
    }
}

TEST_F(store_fixture, a_link_laid_at_the_temporary_name_is_never_followed)
{
    fs::path const outside = directory.path() / "outside";
    write_text(outside, "not the app's");
    // The name the old builds used, and each fresh name the moment before it is created.
    fs::create_symlink(outside, directory.path() / (std::string(store_file_name) + ".tmp"));
    int laid = 0;
    files->before_create = [&](fs::path const& temporary) {
        // Blocks the first three names and lets the fourth through. Exclusive creation must fail
        // on a name that is a link, and the writer then has to pick another name.
        if (laid++ < 3) {
            fs::create_symlink(outside, temporary);
        }
    };
    store_access access = store.open();
    access.write_real(keys::progress.section, keys::progress.name, 5);
    EXPECT_EQ(access.close(), close_result::written);
    // Following any of the links would have put the save data into this file.
    EXPECT_EQ(read_text(outside), "not the app's");
    EXPECT_EQ(files->files_opened_for_writing, 4) << "three taken names, then a free one";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
    EXPECT_EQ(save_store(directory.path()).open().read_real(keys::progress.section, keys::progress.name, -1),
              5);
}

// Whatever the umask, a new save file is private and a replaced one (a restore over one that was
// made unreadable, say) can be read and written by its owner.
TEST_F(store_fixture, the_save_file_stays_private_and_readable_by_its_owner)
{
    auto const permissions = [this] {
        struct stat status {};
        ::stat(file().c_str(), &status);
        // The mask drops the bits for the file's type and keeps the nine permission bits.
        return status.st_mode & 0777;
    };
    auto const write = [this](double progress) {
        store_access access = store.open();
        access.write_real(keys::progress.section, keys::progress.name, progress);
        return access.close();
    };
    // Takes away the owner's right to write: a file asked for with 0600 would be created as 0400.
    // Expecting 0600 therefore means that the permissions must be set apart from the creation.
    mode_t const umask_before = ::umask(0277);
    ASSERT_EQ(write(1), close_result::written);
    EXPECT_EQ(permissions(), 0600U);
    ::umask(umask_before);
    struct permissions_case {
        mode_t before;
        mode_t after;
    };
    // The owner gets the rights to read and write on top of whatever was there, so 0444 becomes
    // 0644 and 0000 becomes 0600, while 0640 and 0604 stay.
    for (permissions_case const c : {permissions_case{0640, 0640}, permissions_case{0000, 0600},
                                     permissions_case{0444, 0644}, permissions_case{0604, 0604}}) {
        SCOPED_TRACE(c.before);
        ASSERT_EQ(::chmod(file().c_str(), c.before), 0);
        // The added 2 makes the value differ from the 1 written first, even for the row 0000, so
        // each close has a change to write and cannot end as unchanged.
        ASSERT_EQ(write(c.before + 2.0), close_result::written);
        EXPECT_EQ(permissions(), c.after);
    }
}

// Where a written file goes, for the app's own files and for the documents the user names.
struct destination_case {
    char const* name;
    // Decides two things in the cases below: a new document gets 0644 and a new app file 0600, and
    // a FIFO is written in place as a document but refused as an app file.
    file_use use;
    // Lays what is there before; returns the path to write to.
    std::function<fs::path(fs::path const& directory)> lay;
    // The error wanted, or success.
    std::errc error;
    // Checks what is there afterwards.
    std::function<void(fs::path const& directory)> check;
};

void PrintTo(destination_case const& c, std::ostream* out) { *out << c.name; }

constexpr std::string_view written_text = "[a]\nb=1\n";

// Looks at the link itself and does not follow it. If nothing is there the zeroed struct gives
// mode 0, which is no kind of file and has no permissions, so the checks fail.
mode_t mode_at(fs::path const& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode;
}

void expect_written(fs::path const& path, mode_t permissions)
{
    // Because mode_at does not follow links, a link left where a regular file is expected fails
    // here.
    EXPECT_TRUE(S_ISREG(mode_at(path))) << path;
    EXPECT_EQ(read_text(path), written_text) << path;
    EXPECT_EQ(mode_at(path) & 0777, permissions) << path;
}

class file_destination : public ::testing::TestWithParam<destination_case> {};

TEST_P(file_destination, replaces_files_where_links_lead_and_writes_anything_else_in_place)
{
    destination_case const& c = GetParam();
    temporary_directory directory;
    fs::path const path = c.lay(directory.path());
    // Fixes the mask so that 0644 for a new document does not depend on the shell that runs the
    // tests. It is put back right after the write, before any check.
    mode_t const umask_before = ::umask(022);
    posix_file_system files;
    std::error_code const error = write_file(files, path, written_text, c.use);
    ::umask(umask_before);
    // A value of 0 stands for success, which is what an empty std::errc turns into.
    EXPECT_EQ(error.value(), static_cast<int>(c.error)) << error.message();
    c.check(directory.path());
    // Goes into subdirectories too, because a temporary file lies beside the file a link leads to.
    // Names that are not those of temporaries give no owner.
    for (fs::directory_entry const& entry : fs::recursive_directory_iterator(directory.path())) {
        EXPECT_EQ(temporary_file_owner(entry.path().filename().string()), std::nullopt)
            << "left " << entry.path();
    }
}

// The permissions are set explicitly, since those of a newly written file depend on the umask.
fs::path lay_real_file(fs::path const& directory, mode_t permissions)
{
    fs::path const real = directory / "real.txt";
    write_text(real, "old");
    ::chmod(real.c_str(), permissions);
    return real;
}

INSTANTIATE_TEST_SUITE_P(
    kinds, file_destination,
    testing::Values(
        destination_case{"new_document", file_use::document,
                         [](fs::path const& d) { return d / "out.txt"; }, std::errc{},
                         [](fs::path const& d) { expect_written(d / "out.txt", 0644); }},
        destination_case{"new_app_file", file_use::app_data, [](fs::path const& d) { return d / "out.txt"; },
                         std::errc{}, [](fs::path const& d) { expect_written(d / "out.txt", 0600); }},
        destination_case{"document_keeps_its_permissions", file_use::document,
                         [](fs::path const& d) { return lay_real_file(d, 0640); }, std::errc{},
                         [](fs::path const& d) { expect_written(d / "real.txt", 0640); }},
        destination_case{"links_stay_and_their_file_is_replaced", file_use::document,
                         [](fs::path const& d) {
                             fs::create_directory(d / "sub");
                             lay_real_file(d / "sub", 0600);
                             // Two links in a row, this one relative and the next one absolute, so
                             // both ways of naming a target have to be followed before the real
                             // file is found.
                             fs::create_symlink("sub/real.txt", d / "first");
                             fs::create_symlink(d / "first", d / "second");
                             return d / "second";
                         },
                         std::errc{},
                         [](fs::path const& d) {
                             expect_written(d / "sub" / "real.txt", 0600);
                             EXPECT_EQ(fs::read_symlink(d / "first"), "sub/real.txt");
                             EXPECT_EQ(fs::read_symlink(d / "second"), d / "first");
                         }},
        destination_case{"dangling_link_makes_its_file", file_use::app_data,
                         [](fs::path const& d) {
                             fs::create_symlink("made.txt", d / "link");
                             return d / "link";
                         },
                         std::errc{},
                         [](fs::path const& d) {
                             expect_written(d / "made.txt", 0600);
                             EXPECT_TRUE(fs::is_symlink(d / "link"));
                         }},
        destination_case{"dangling_link_into_a_missing_directory", file_use::document,
                         [](fs::path const& d) {
                             // The directory in the target does not exist. The write has to fail
                             // and must not create it, so the link stays the only entry.
                             fs::create_symlink("none/made.txt", d / "link");
                             return d / "link";
                         },
                         std::errc::no_such_file_or_directory,
                         [](fs::path const& d) { EXPECT_EQ(names_in(d), std::set<std::string>{"link"}); }},
        destination_case{"loop_of_links", file_use::document,
                         [](fs::path const& d) {
                             // Each link leads to the other, so following them never ends and the
                             // number of steps has to be limited.
                             fs::create_symlink("b", d / "a");
                             fs::create_symlink("a", d / "b");
                             return d / "a";
                         },
                         std::errc::too_many_symbolic_link_levels,
                         [](fs::path const& d) { EXPECT_EQ(names_in(d), (std::set<std::string>{"a", "b"})); }},
        destination_case{"directory", file_use::document,
                         [](fs::path const& d) {
                             fs::create_directory(d / "dir");
                             return d / "dir";
                         },
                         std::errc::is_a_directory,
                         [](fs::path const& d) { EXPECT_TRUE(fs::is_directory(d / "dir")); }},
        destination_case{"fifo_that_nobody_reads", file_use::document,
                         [](fs::path const& d) {
                             ::mkfifo((d / "fifo").c_str(), 0600);
                             // Opening a FIFO for writing without blocking fails with this error
                             // when no reader has it open, so the call returns instead of waiting.
                             return d / "fifo";
                         },
                         std::errc::no_such_device_or_address,
                         [](fs::path const& d) { EXPECT_TRUE(S_ISFIFO(mode_at(d / "fifo"))); }},
        destination_case{"fifo_in_the_app_files_place", file_use::app_data,
                         [](fs::path const& d) {
                             ::mkfifo((d / "fifo").c_str(), 0600);
                             // The same FIFO as an app file: refused because it exists and is no
                             // regular file, whether or not somebody reads it.
                             return d / "fifo";
                         },
                         std::errc::file_exists,
                         [](fs::path const& d) { EXPECT_TRUE(S_ISFIFO(mode_at(d / "fifo"))); }}),
    [](testing::TestParamInfo<destination_case> const& named) { return std::string(named.param.name); });

// Devices and pipes are written as they stand, never replaced by a file: a FIFO someone reads, a
// pipe named through /proc/self/fd as /dev/stdout and a process substitution are, and (as root, who
// may make one) a copy of the null device.
TEST(file_destination_in_place, devices_and_pipes_stay_what_they_are)
{
    temporary_directory directory;
    posix_file_system files;

    fs::path const fifo = directory.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    pid_t const reader = ::fork();
    ASSERT_GE(reader, 0);
    // The child must leave through _exit. Returning would run the destructor that deletes the
    // directory under the parent and carry on with the remaining tests a second time.
    if (reader == 0) {
        std::ifstream in(fifo, std::ios::binary);
        // Reads to the end of the stream, which comes when the writer has closed its side, so the
        // comparison covers the whole text.
        std::string const got{std::istreambuf_iterator<char>(in), {}};
        ::_exit(got == written_text ? 0 : 1);
    }
    // The reader may not have opened its end yet; until it has, the write fails at once.
    std::error_code error;
    // At most 500 attempts with 10 ms between them, so about 5 seconds. Only the error for a
    // missing reader is tried again; success or any other error ends the loop.
    for (int attempt = 0; attempt < 500; ++attempt) {
        error = write_file(files, fifo, written_text, file_use::document);
        if (error != std::errc::no_such_device_or_address) {
            break;
        }
        ::usleep(10'000);
    }
    EXPECT_FALSE(error) << error.message();
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    // The child's exit code carries its comparison, so this line checks the contents that came
    // through the FIFO.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(S_ISFIFO(mode_at(fifo)));

    std::array<int, 2> pipe_ends{};
    ASSERT_EQ(::pipe(pipe_ends.data()), 0);
    // The entry in /proc leads to the open pipe, so the writer gets a path whose target is no file
    // in any directory.
    fs::path const named = "/proc/self/fd/" + std::to_string(pipe_ends[1]);
    // The text is far smaller than a pipe's buffer, so writing does not wait although nobody reads
    // until afterwards.
    EXPECT_FALSE(write_file(files, named, written_text, file_use::document));
    ::close(pipe_ends[1]);
    // The writing end is closed by now, so reading an empty pipe would return 0 instead of
    // waiting. The buffer is larger than the text, so extra bytes would show.
    std::string got(64, '\0');
    // A failed read returns -1, which as a size would be enormous; taking at least 0 turns it into
    // an empty string that fails the comparison.
    got.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(pipe_ends[0], got.data(), got.size()))));
    ::close(pipe_ends[0]);
    EXPECT_EQ(got, written_text);

    fs::path const null_device = directory.path() / "null";
    // Without the right to make devices this call fails and the checks inside are skipped, so the
    // test passes for an ordinary user too.
    if (::mknod(null_device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        EXPECT_FALSE(write_file(files, null_device, written_text, file_use::document));
        EXPECT_TRUE(S_ISCHR(mode_at(null_device)));
        EXPECT_EQ(write_file(files, null_device, written_text, file_use::app_data), std::errc::file_exists);
    }
}

// Two processes share the store, each writing in a loop: every read, its own store's and a plain one,
// sees one whole write of one of them, and no write fails.
TEST(store_two_processes, every_read_is_one_whole_write)
{
    temporary_directory directory;
    constexpr int rounds = 150;
    constexpr int values = 40;
    // Runs in a child process, where failed expectations would not reach the parent, so the result
    // is a number: 10 for mixed values in the store, 11 for a failed close, 12 for a missing or
    // cut file and 13 for mixed values in the file.
    auto const run = [&](int writer) {
        save_store store(directory.path());
        posix_file_system files;
        for (int round = 0; round < rounds; ++round) {
            // Different for each writer and round, such as 2-17, so every access changes all
            // values and its close must report written.
            std::string const stamp = std::to_string(writer) + "-" + std::to_string(round);
            store_access access = store.open();
            std::string const seen = access.read_string("Pad", "0", "");
            for (int v = 0; v < values; ++v) {
                // Each value is read before it is overwritten, so all 40 are compared with what
                // the last finished access left. Before the first write they are all empty and
                // equal as well.
                if (access.read_string("Pad", std::to_string(v), "") != seen) {
                    return 10;
                }
                access.write_string("Pad", std::to_string(v), stamp);
            }
            if (access.close() != close_result::written) {
                return 11;
            }
            // Read without the lock, so the other process may be replacing the file at this
            // moment. Only a replacement in one step makes the text complete every time.
            std::optional<std::string> const text = read_file(files, directory.path() / store_file_name);
            if (!text || !text->ends_with("\n")) {
                return 12;
            }
            ini_document const document = parse_ini(*text);
            for (int v = 0; v < values; ++v) {
                if (document.find("Pad", std::to_string(v)) != document.find("Pad", "0")) {
                    return 13;
                }
            }
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (int writer = 1; writer <= 2; ++writer) {
        // Each child builds its own store after the fork, so the two share nothing but the files
        // in the directory.
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(run(writer));
        }
        children.push_back(child);
    }
    for (pid_t const child : children) {
        int status = 0;
        // Both children are waited for before the directory is looked at, so no temporary file of
        // a running write can be seen.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child ended with status " << status;
    }
    EXPECT_EQ(names_in(directory.path()), store_names);
}

// Two processes that each count days in lockstep on one store lose none: each read-modify-write
// holds the lock from its read to its close, so the other's access waits and then reads its write.
TEST(store_two_processes, read_modify_writes_lose_nothing)
{
    temporary_directory directory;
    constexpr int rounds = 300;
    auto const run = [&] {
        save_store store(directory.path());
        for (int round = 0; round < rounds; ++round) {
            // Opening before the read is essential: if the lock were taken only for the write,
            // both processes could read the same day and one step would be lost.
            store_access access = store.open();
            double const day = access.read_real(keys::day.section, keys::day.name, 0);
            access.write_real(keys::day.section, keys::day.name, day + 1);
            // Each day's key is written by the process that counted it, so the keys run from 0 to
            // 599 with none left out.
            access.write_string(keys::date.section, day_key(day), "x");
            if (access.close() != close_result::written) {
                return 11;
            }
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(run());
        }
        children.push_back(child);
    }
    for (pid_t const child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child ended with status " << status;
    }
    save_store store(directory.path());
    store_view view = store.view();
    // Two processes with 300 rounds each must reach 600; any step counted on an old value would
    // leave the total lower. The last key written is then 599.
    EXPECT_EQ(view.read_real(keys::day.section, keys::day.name, 0), 2 * rounds);
    EXPECT_EQ(view.read_string(keys::date.section, day_key(2 * rounds - 1), ""), "x");
}

TEST_F(store_fixture, an_access_holds_the_lock_until_it_closes_and_fails_without_it)
{
    auto const locked_elsewhere = [this] {
        // A lock taken with flock belongs to the opened file and not to the process, so a second
        // open in the same process competes with the store's lock as another process would.
        int const descriptor = ::open((directory.path() / store_lock_name).c_str(), O_RDWR | O_CLOEXEC);
        // Returns at once instead of waiting. If the lock was free it is now held by this
        // descriptor, and closing that gives it back.
        bool const locked = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
        ::close(descriptor);
        return locked;
    };
    {
        store_access access = store.open();
        EXPECT_TRUE(locked_elsewhere());
        access.write_real(keys::progress.section, keys::progress.name, 5);
        ASSERT_EQ(access.close(), close_result::written);
    }
    EXPECT_FALSE(locked_elsewhere());
    {
        store_view view = store.view();
        EXPECT_FALSE(locked_elsewhere()) << "reading alone cannot lose a write, so views never wait";
    }

    // A lock not had in time is a failed write: the change waits in memory for the next access.
    files->failing = failing_step::lock;
    {
        store_access access = store.open();
        // Failing to get the lock does not stop reading; it only decides how the close after a
        // write ends.
        EXPECT_EQ(access.read_real(keys::progress.section, keys::progress.name, -1), 5);
        access.write_real(keys::progress.section, keys::progress.name, 6);
        EXPECT_EQ(access.close(), close_result::failed);
    }
    EXPECT_FALSE(store.remove()) << "nor is anything deleted without it";
    files->failing = failing_step::none;
    {
        store_access access = store.open();
        // Another key, so the waiting 6 has to be saved along with this write and not because it
        // was written again.
        access.write_real(keys::total.section, keys::total.name, 1);
        EXPECT_EQ(access.close(), close_result::written);
    }
    save_store next_run(directory.path());
    EXPECT_EQ(next_run.view().read_real(keys::progress.section, keys::progress.name, -1), 6);
}

// What earlier runs that were killed left behind goes at launch; nothing else does, and nothing that a
// running process may still rename into place.
TEST(store_data_directory, at_launch_removes_only_what_killed_runs_left_of_the_apps_files)
{
    // A child that ends at once and is waited for gives the id of a process that no longer runs,
    // which stands for an earlier run that was killed.
    pid_t const ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // Builds the name the writer gives its temporaries: the file, the id of the writing process
    // and six more characters.
    auto const temporary_of = [](std::string const& file, long pid) {
        return file + ".tmp-" + std::to_string(pid) + "-a1B2c3";
    };
    std::string const save(store_file_name);
    enum class kind { file, directory, link };
    struct leftover {
        std::string name;
        kind what;
        bool removed;
    };
    // Removed are plain files whose name is that of a temporary of a kept file and whose process
    // has ended or is this one. Process 1 runs, so its file stays; so do directories, links, files
    // of other names and suffixes of the wrong length, such as the five characters after
    // .write-test-.
    leftover const leftovers[] = {
        {temporary_of(save, ended), kind::file, true},
        {temporary_of(save, ::getpid()), kind::file, true},
        {temporary_of("reminders.ini", ended), kind::file, true},
        {".write-test-Qw3rTy", kind::file, true},
        {save + ".tmp", kind::file, true},
        {save, kind::file, false},
        {temporary_of(save, 1), kind::file, false},
        {temporary_of(save + "-dir", ended), kind::directory, false},
        {temporary_of(save + "-link", ended), kind::link, false},
        {temporary_of(save, ended) + ".tmp-" + std::to_string(ended) + "-abcdef", kind::file, false},
        {temporary_of("notes.txt", ended), kind::file, false},
        {temporary_of("reminder.ini", ended), kind::file, false},
        {"notes.tmp-" + std::to_string(ended) + "-abc", kind::file, false},
        {".tmp-" + std::to_string(ended) + "-abcdef", kind::file, false},
        {".write-test-short", kind::file, false},
    };
    temporary_directory directory;
    fs::path const target = directory.path() / "target";
    write_text(target, "kept");
    // The expected result is built while the files are laid, so a new row above needs no second
    // list.
    std::set<std::string> kept{"target"};
    for (leftover const& l : leftovers) {
        fs::path const path = directory.path() / l.name;
        switch (l.what) {
            case kind::file: write_text(path, "x"); break;
            case kind::directory: fs::create_directory(path); break;
            case kind::link: fs::create_symlink(target, path); break;
        }
        if (!l.removed) {
            kept.insert(l.name);
        }
    }
    constexpr std::string_view kept_files[] = {store_file_name, "reminders.ini"};
    // An empty result means the directory is accepted; otherwise a text with the reason is
    // returned.
    EXPECT_EQ(prepare_data_directory(directory.path(), kept_files), std::nullopt);
    EXPECT_EQ(names_in(directory.path()), kept);
    // The link named like a temporary leads to this file, so it also shows that nothing was done
    // through the link.
    EXPECT_EQ(read_text(target), "kept");

    // A save file kept as a link into a folder of the user's: its killed temporaries lie beside the
    // file it names, and only they go there.
    temporary_directory linked;
    temporary_directory synced;
    fs::create_symlink(synced.path() / "mine.ini", linked.path() / store_file_name);
    // Named after the file the link leads to and not after the link, because that is where
    // temporaries are created when a link is written.
    write_text(synced.path() / temporary_of("mine.ini", ended), "x");
    write_text(synced.path() / temporary_of("other.ini", ended), "x");
    EXPECT_EQ(prepare_data_directory(linked.path(), kept_files), std::nullopt);
    EXPECT_EQ(names_in(synced.path()), std::set<std::string>{temporary_of("other.ini", ended)});

    // Reading alone touches nothing.
    write_text(directory.path() / temporary_of(save, ended), "x");
    EXPECT_EQ(prepare_data_directory(directory.path(), kept_files, directory_use::read), std::nullopt);
    EXPECT_TRUE(fs::exists(directory.path() / temporary_of(save, ended)));
}

// A directory so deep that the temporary's name would pass PATH_MAX although the save file's does
// not: every write would fail, so it is refused at launch like a directory that cannot be written.
TEST(store_data_directory, whose_name_leaves_no_room_for_the_temporary_is_refused)
{
    temporary_directory scratch;
    constexpr std::string_view kept_files[] = {store_file_name};
    // PATH_MAX counts the closing NUL, so a path has at most PATH_MAX - 1 characters. Taking off
    // the slash and the file name leaves the longest directory name that the save file itself
    // still fits into.
    std::size_t const room = PATH_MAX - 1 - (std::string("/") + std::string(store_file_name)).size();
    fs::path deep = scratch.path();
    // Each turn adds a slash and 200 characters, since a single name may not be as long as the
    // whole path. It stops while at least one character of room is left.
    while (deep.native().size() + 201 < room) {
        deep /= std::string(200, 'd');
    }
    // Fills up exactly what remains after its own slash; the loop leaves at most 200 characters
    // for it.
    fs::path const fits = deep / std::string(room - deep.native().size() - 1, 'e');
    // Guards the arithmetic above: the save file's path has the greatest length allowed, so only
    // the longer name of the temporary can be too much.
    ASSERT_EQ(fits.native().size() + 1 + store_file_name.size(), std::size_t{PATH_MAX} - 1);
    std::optional<std::string> const refused = prepare_data_directory(fits, kept_files);
    EXPECT_EQ(refused, "its name is too long for the files kept in it");

    fs::path const roomy = deep / "e";
    // Nothing in this test creates the deep directories itself, so this call must make them, or
    // the write below would have nowhere to go.
    EXPECT_EQ(prepare_data_directory(roomy, kept_files), std::nullopt);
    posix_file_system files;
    EXPECT_TRUE(replace_file(files, roomy / store_file_name, "[a]\nb=1\n"));
}

#ifndef NDEBUG
TEST(store_mistakes, are_caught_by_assertions)
{
    // In this style the test program is started anew for the child instead of going on from a
    // fork, which is safer when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child reruns this body, so it uses no directory that would need removing:
    // a store over a missing directory reads as empty and fails only when it writes.
    save_store store(fs::path("/nonexistent") / "corelyn");
    // Both accesses live in one block, so the second opens while the first is still open. The test
    // is built only without NDEBUG, because assertions do nothing otherwise.
    EXPECT_DEATH(
        {
            store_access first = store.open();
            store_access second = store.open();
        },
        "only one access");
    // Unlike values, which are cleaned, section and key names are refused. A key a=b would be
    // written as a=b=1 and read back as key a with the value b=1.
    EXPECT_DEATH(store.open().write_real(keys::save1, "a=b", 1), "must not hold");
    EXPECT_DEATH(store.open().write_string("[Date]", "0", "x"), "must not hold");
    EXPECT_DEATH(store.open().write_string(keys::date.section, "0\n1", "x"), "must not hold");
}
#endif

}  // namespace
}  // namespace corelyn
