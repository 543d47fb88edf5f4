// Reads the command line from one table of options, each with the kind of value it takes.
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/quoted_text.h"

namespace corelyn {

// The raw string starts right after its opening parenthesis and ends with a newline, so it prints
// without a blank first line and needs no newline added. It is not built from option_specs: a new
// option has to be entered in both.
std::string_view const usage_text = R"(usage: corelyn [--data-dir=DIR]
       corelyn --replay=FILE [--data-dir=DIR]
       corelyn --export=FILE | --import=FILE [--data-dir=DIR]
       corelyn --export-csv=FILE | --export-chart=FILE [--data-dir=DIR]
       corelyn --deliver-reminders [--data-dir=DIR]
       corelyn -h | --help | --version

Without options the app opens its window.

  --data-dir=DIR       keep savedata.ini in DIR (created if missing); by default the
                       app uses its own directory under the user's data directory
  --replay=FILE        run headless from the script FILE (- for standard input) and
                       print a trace; without --data-dir it works in a fresh
                       temporary directory
  --export=FILE        back up every stored value as JSON to FILE (- for standard
                       output)
  --import=FILE        restore a backup from FILE (- for standard input), replacing
                       savedata.ini; a backup with any fault is refused and changes
                       nothing
  --export-csv=FILE    write the training history as CSV (day, date, sit-ups)
  --export-chart=FILE  draw the training history as an SVG bar chart
  --deliver-reminders  show the newest of the reminders that fell due while the app
                       was closed, drop them all, then exit
  -h, --help           print this text and exit
  --version            print the version and exit

A value may also follow its option as the next argument (--data-dir DIR); there it may
not start with '-', so name such a file ./-name. Each option may be given once.
)";

namespace {

// A file and a directory are parsed alike; the two differ only in the wording of the message for a
// missing value.
enum class takes { nothing, file, directory };

// The options that work on the store share one id and are told apart later by their name.
enum class option_id { help, version, deliver_reminders, data_dir, replay, store };

struct option_spec {
    std::string_view name;
    std::string_view short_name;
    takes value;
    option_id id;
};

// A row's position is also its index in the parser's seen flags. The name of a store row must also
// be known to store_command_named, or the option would be accepted and leave no command set.
constexpr std::array option_specs{
    option_spec{"--help", "-h", takes::nothing, option_id::help},
    option_spec{"--version", "", takes::nothing, option_id::version},
    option_spec{"--deliver-reminders", "", takes::nothing, option_id::deliver_reminders},
    option_spec{"--data-dir", "", takes::directory, option_id::data_dir},
    option_spec{"--replay", "", takes::file, option_id::replay},
    option_spec{"--export", "", takes::file, option_id::store},
    option_spec{"--import", "", takes::file, option_id::store},
    option_spec{"--export-csv", "", takes::file, option_id::store},
    option_spec{"--export-chart", "", takes::file, option_id::store},
};

usage_mistake mistake(std::string reason) { return usage_mistake{std::move(reason)}; }

// A lone "-" stands for a standard stream, so it counts as a value and not as an option.
bool is_option_like(std::string_view arg) { return arg.starts_with('-') && arg != "-"; }

}  // namespace

std::variant<command_line, usage_mistake> parse_command_line(std::vector<std::string_view> const& args)
{
    command_line got;
    // One flag per table row, not per spelling, so "-h --help" is refused as --help given twice.
    std::array<bool, option_specs.size()> seen{};
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view const arg = args[i];
        // Tested before the lookup, which would call "--" an unknown option. A second "--" falls
        // through and is refused as an unexpected argument.
        if (!options_ended && arg == "--") {
            options_ended = true;
            continue;
        }
        if (options_ended || !is_option_like(arg)) {
            return mistake("unexpected argument " + quoted_excerpt(arg));
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Only the first '=' splits, so "--export=a=b" names the file "a=b". A short option is not
        // split: "-h=x" is looked up whole and is unknown.
        if (std::size_t const equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        auto const spec = std::find_if(option_specs.begin(), option_specs.end(), [name](option_spec const& s) {
            return name == s.name || (!s.short_name.empty() && name == s.short_name);
        });
        if (spec == option_specs.end()) {
            return mistake("unknown option " + quoted_excerpt(arg));
        }
        std::string const shown(spec->name);
        auto const index = static_cast<std::size_t>(spec - option_specs.begin());
        if (seen[index]) {
            return mistake(shown + " is given twice");
        }
        seen[index] = true;
        if (spec->value == takes::nothing) {
            // "--help=" is refused too: its value is empty but present.
            if (value) {
                return mistake(shown + " takes no value");
            }
        } else {
            // Advancing i consumes the value, which the loop would otherwise refuse as an
            // unexpected argument. "--data-dir=" already has a value, though empty, so it does not
            // take the next argument and fails the check below.
            if (!value && i + 1 < args.size() && !is_option_like(args[i + 1])) {
                value = args[++i];
            }
            if (!value || value->empty()) {
                return mistake(shown + (spec->value == takes::directory ? " needs a directory" : " needs a file"));
            }
        }
        // Cases that dereference value rely on the check above having returned when it was
        // missing.
        switch (spec->id) {
            case option_id::help: got.help = true; break;
            case option_id::version: got.version = true; break;
            case option_id::deliver_reminders: got.deliver_reminders = true; break;
            case option_id::data_dir: got.data_dir = std::string(*value); break;
            case option_id::replay: got.replay = std::string(*value); break;
            case option_id::store:
                // The seen flags catch only the same option twice; this catches two different
                // ones, as in "--export=a --import=b".
                if (got.store) {
                    return mistake(shown + " cannot join another store command");
                }
                got.store = store_command_named(spec->name);
                got.store_file = std::string(*value);
                break;
        }
    }
    // "--replay=a --export=b" counts 2 and is refused, while --data-dir goes with any run and is
    // not counted. Help or version lifts this check only; mistakes found in the loop have already
    // returned.
    int const runs = (got.store ? 1 : 0) + (got.replay ? 1 : 0) + (got.deliver_reminders ? 1 : 0);
    if (!got.help && !got.version && runs > 1) {
        return mistake("--replay, --deliver-reminders and the store commands each run alone");
    }
    return got;
}

}  // namespace corelyn
