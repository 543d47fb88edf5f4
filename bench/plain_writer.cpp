// The export benchmark's anchors: the least a program can do to write what the store commands
// write, for a save file as the app writes it (whole days from 0, dates and sums as the app
// stores them) and nothing else.
//   plain_writer export DIR OUT     the JSON backup of DIR/savedata.ini
//   plain_writer csv DIR OUT        the CSV table
//   plain_writer chart DIR OUT SVG  reads the store as csv does, then writes the bytes of SVG
//   plain_writer import IN DIR      DIR/savedata.ini from the JSON backup IN
// Each output is written as the app writes it: to a temporary file beside it, synced, renamed
// over it and the directory synced, so that the anchor's file is as safe as the app's.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns one store format into another through a temporary output file. For the store-reading
// modes, main loads the whole text, read_store splits it into views of that text, and write_json
// or write_csv streams those views into output; import goes the other way and searches the JSON
// text directly. The loaded string must therefore outlive the store or entries made from it.
// Nothing appears under the final name until finish runs, so it has to be the last call on an
// output. System call failures end the process through fail.
[[noreturn]] void fail(char const* what)
{
    std::perror(what);
    std::exit(1);
}

std::string read_all(char const* path)
{
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        fail(path);
    }
    std::string text;
    char chunk[1 << 16];
    // fread may return fewer bytes than asked, so only the bytes it got are appended; a count of
    // zero ends the loop.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        text.append(chunk, got);
    }
    std::fclose(in);
    return text;
}

// Output gathered in a buffer and written in large pieces to the temporary file.
class output {
public:
    // The temporary name is the final path with a suffix, which keeps both in one directory, as a
    // rename within one file system needs. O_TRUNC clears whatever an earlier, broken-off run left
    // under that name.
    explicit output(std::string path) : path_(std::move(path)), temporary_(path_ + ".plain-tmp")
    {
        descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor_ < 0) {
            fail(temporary_.c_str());
        }
        buffer_.reserve(1 << 16);
    }
    void put(std::string_view text)
    {
        buffer_ += text;
        // The text is appended whole before the size is tested, so the buffer can pass 64 KiB by
        // the length of one piece, and a piece of any length is accepted.
        if (buffer_.size() >= (1 << 16)) {
            flush();
        }
    }
    void put(long long number)
    {
        // The longest value, -9223372036854775808, takes 20 characters and a terminator, so 24 is
        // enough.
        char digits[24];
        int const n = std::snprintf(digits, sizeof digits, "%lld", number);
        put(std::string_view(digits, static_cast<std::size_t>(n)));
    }
    void finish()
    {
        flush();
        // The order matters: the data is synced before the rename, so the final name never refers
        // to contents that are not yet on disk. The conditions short-circuit, so a failed sync or
        // close leaves the old file in place.
        if (::fsync(descriptor_) != 0 || ::close(descriptor_) != 0 || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
            fail(path_.c_str());
        }
        // Keeps the slash: "a/b.csv" gives "a/". Without a slash rfind returns npos, and npos + 1
        // wraps to 0, which gives an empty string and so the current directory.
        std::string directory = path_.substr(0, path_.rfind('/') + 1);
        int const d = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d < 0 || ::fsync(d) != 0) {
            fail(directory.c_str());
        }
        ::close(d);
    }

private:
    void flush()
    {
        // write may take only part of what it is given, so the loop continues from the first byte
        // not yet written.
        for (std::size_t done = 0; done < buffer_.size();) {
            ssize_t const n = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
            if (n <= 0) {
                fail(temporary_.c_str());
            }
            done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

    // Must stay declared before temporary_, whose initialiser reads it; members are initialised in
    // declaration order.
    std::string path_;
    std::string temporary_;
    int descriptor_ = -1;
    std::string buffer_;
};

// The two flags tell a missing value from a stored zero or an empty date. The date is a view into
// the loaded file text.
struct day {
    std::string_view date;
    long long sum = 0;
    bool has_date = false;
    bool has_sum = false;
};

struct store {
    // The save1 values in the order a backup lists them, where present.
    std::vector<std::pair<std::string_view, long long>> singles;
    // Indexed by day number. Days the file skips are present with both flags false.
    std::vector<day> days;
};

std::string_view unquoted(std::string_view v)
{
    // The length test stops a lone quote from counting as both the opening and the closing one.
    return v.size() >= 2 && v.front() == '"' && v.back() == '"' ? v.substr(1, v.size() - 2) : v;
}

// Reads the file as the app writes it: sections, then key=value lines.
store read_store(std::string const& text)
{
    static constexpr std::string_view names[] = {"Progress", "Total", "Day", "Nextworkout", "Firsttime"};
    static constexpr std::string_view fields[] = {"progress", "total", "day", "nextworkout", "firsttime"};
    store s;
    // Holds indexes into names, in file order, until the values can be sorted into backup order
    // below.
    std::vector<std::pair<std::size_t, long long>> singles;
    std::string_view section;
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t const end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline makes end npos; the whole rest is then the line, and
        // removing all of it ends the loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            // Drops both brackets: "[save1]" has 7 characters, so 5 are taken from position 1.
            section = line.substr(1, line.size() - 2);
            continue;
        }
        std::size_t const equals = line.find('=');
        std::string_view const key = line.substr(0, equals);
        std::string_view const value = unquoted(line.substr(equals + 1));
        if (section == "save1") {
            for (std::size_t i = 0; i < 5; ++i) {
                if (key == names[i]) {
                    // atoll needs a terminated string and a view has no terminator of its own,
                    // hence the copy.
                    singles.emplace_back(i, std::atoll(std::string(value).c_str()));
                }
            }
            continue;
        }
        auto const n = static_cast<std::size_t>(std::atoll(std::string(key).c_str()));
        // Days may come in any order and with gaps. Key 3 on an empty list makes four days, of
        // which 0 to 2 stay without flags.
        if (n >= s.days.size()) {
            s.days.resize(n + 1);
        }
        if (section == "Date") {
            s.days[n].date = value;
            s.days[n].has_date = true;
        } else {
            s.days[n].sum = std::atoll(std::string(value).c_str());
            s.days[n].has_sum = true;
        }
    }
    // Goes through the fields in backup order and picks the matching values, so a file that lists
    // Firsttime before Progress still yields progress first. A repeated key is kept each time, in
    // file order.
    for (std::size_t i = 0; i < 5; ++i) {
        for (auto const& [which, v] : singles) {
            if (which == i) {
                s.singles.emplace_back(fields[i], v);
            }
        }
    }
    return s;
}

void write_json(store const& s, output& out)
{
    out.put("{\n  \"format\": \"corelyn-backup\",\n  \"version\": 1,\n");
    for (auto const& [field, value] : s.singles) {
        out.put("  \"");
        out.put(field);
        out.put("\": ");
        out.put(value);
        // The comma can always be written, because "days" follows every single value.
        out.put(",\n");
    }
    out.put("  \"days\": [");
    bool first = true;
    for (std::size_t n = 0; n < s.days.size(); ++n) {
        day const& d = s.days[n];
        // Gaps are left out here, whereas write_csv gives them a row with empty columns.
        if (!d.has_date && !d.has_sum) {
            continue;
        }
        out.put(first ? "\n    {\n      \"day\": " : ",\n    {\n      \"day\": ");
        first = false;
        out.put(static_cast<long long>(n));
        if (d.has_date) {
            out.put(",\n      \"date\": \"");
            out.put(d.date);
            out.put("\"");
        }
        if (d.has_sum) {
            out.put(",\n      \"dailytotal\": ");
            out.put(d.sum);
        }
        out.put("\n    }");
    }
    // With no day written the bracket closes on the same line, giving "days": [].
    out.put(first ? "]\n}\n" : "\n  ]\n}\n");
}

void write_csv(store const& s, output& out)
{
    out.put("day,date,sit-ups\r\n");
    for (std::size_t n = 0; n < s.days.size(); ++n) {
        day const& d = s.days[n];
        // The table counts days from 1, the store from 0: key 0 becomes row 1.
        out.put(static_cast<long long>(n + 1));
        out.put(",");
        if (d.has_date) {
            // day/month/year as ISO 8601.
            int dd = 0;
            int mm = 0;
            int yyyy = 0;
            // 5/3/2026 is read as day 5, month 3 and comes out as 2026-03-05.
            std::sscanf(std::string(d.date).c_str(), "%d/%d/%d", &dd, &mm, &yyyy);
            char iso[16];
            int const k = std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", yyyy, mm, dd);
            out.put(std::string_view(iso, static_cast<std::size_t>(k)));
        }
        out.put(",");
        if (d.has_sum) {
            out.put(d.sum);
        }
        out.put("\r\n");
    }
}

// The number after "name": in text from at on.
long long number_after(std::string_view text, std::size_t at) { return std::atoll(text.data() + at); }

void import(std::string const& json, output& out)
{
    static constexpr std::string_view fields[] = {"progress", "total", "day", "nextworkout", "firsttime"};
    static constexpr std::string_view names[] = {"Progress", "Total", "Day", "Nextworkout", "Firsttime"};
    std::string_view const text(json);
    // Separates the single values from the list, since "day" is a key in both. If there is no list
    // this is npos, which lets every single value through and finds no entries.
    std::size_t const days_at = text.find("\"days\":");
    out.put("[save1]\n");
    for (std::size_t i = 0; i < 5; ++i) {
        std::string const key = "\"" + std::string(fields[i]) + "\": ";
        std::size_t const at = text.find(key);
        // A "day" found beyond days_at belongs to a list entry, so it is not taken for the single
        // value.
        if (at != std::string_view::npos && at < days_at) {
            out.put(names[i]);
            out.put("=");
            out.put(number_after(text, at + key.size()));
            out.put("\n");
        }
    }
    struct entry {
        long long day;
        std::string_view date;
        long long sum;
        bool has_date;
        bool has_sum;
    };
    // Collected first because the output has two sections, all dates and then all sums, while the
    // JSON keeps both together for each day.
    std::vector<entry> entries;
    for (std::size_t at = text.find("\"day\": ", days_at); at != std::string_view::npos;
         at = text.find("\"day\": ", at + 1)) {
        // Skips the 7 characters of "day": and its space. atoll stops at the first character that
        // is not a digit, so the number needs no end position.
        entry e{number_after(text, at + 7), {}, 0, false, false};
        std::size_t const close = text.find('}', at);
        std::size_t const date = text.find("\"date\": \"", at);
        // A match past the closing brace belongs to a later day. A missing key gives npos, the
        // largest value, and fails the same test.
        if (date < close) {
            std::size_t const from = date + 9;
            e.date = text.substr(from, text.find('"', from) - from);
            e.has_date = true;
        }
        std::size_t const sum = text.find("\"dailytotal\": ", at);
        if (sum < close) {
            e.sum = number_after(text, sum + 14);
            e.has_sum = true;
        }
        entries.push_back(e);
    }
    out.put("\n[Date]\n");
    for (entry const& e : entries) {
        if (e.has_date) {
            out.put(e.day);
            out.put("=\"");
            out.put(e.date);
            out.put("\"\n");
        }
    }
    out.put("\n[Dailytotal]\n");
    for (entry const& e : entries) {
        if (e.has_sum) {
            out.put(e.day);
            out.put("=");
            out.put(e.sum);
            out.put("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string_view const mode = argc > 1 ? argv[1] : "";
    // With no arguments mode is empty, and the argc test alone leads to the usage text.
    if (argc < 4 || (mode == "chart" && argc < 5)) {
        std::fprintf(stderr, "usage: plain_writer export|csv DIR OUT | chart DIR OUT SVG | import IN DIR\n");
        return 2;
    }
    if (mode == "import") {
        std::string const json = read_all(argv[2]);
        output out(std::string(argv[3]) + "/savedata.ini");
        import(json, out);
        out.finish();
        return 0;
    }
    std::string const text = read_all((std::string(argv[2]) + "/savedata.ini").c_str());
    // The store keeps views into text, so text has to live until the output is written.
    store const s = read_store(text);
    output out(argv[3]);
    if (mode == "export") {
        write_json(s, out);
    } else if (mode == "csv") {
        write_csv(s, out);
    } else if (mode == "chart") {
        out.put(read_all(argv[4]));
    } else {
        std::fprintf(stderr, "plain_writer: unknown mode\n");
        return 2;
    }
    out.finish();
    return 0;
}
