// libFuzzer target: any bytes as a save file parse without a crash; then values the store can write
// are set into that document, and everything the writer produces parses back to the same values.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/number_text.h"
#include "store/ini_text.h"
#include "store/save_store.h"

namespace {

using corelyn::ini_document;

// The value a set stores: control characters become blanks.
std::string as_stored(std::string_view value)
{
    std::string stored(value);
    for (char& c : stored) {
        auto const byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return stored;
}

using values = std::map<std::pair<std::string, std::string>, std::string>;

values values_of(ini_document const& document)
{
    values all;
    for (auto const& section : document.sections()) {
        for (auto const& entry : section.entries) {
            all[{std::string(section.name), std::string(entry.key)}] = std::string(entry.value);
        }
    }
    return all;
}

// The sections and key names the store writes: the fixed keys, and day keys of any number.
constexpr std::array<std::string_view, 3> sections{"save1", "Date", "Dailytotal"};
constexpr std::array<std::string_view, 5> fixed_keys{"Progress", "Total", "Day", "Nextworkout", "Firsttime"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    ini_document document = corelyn::parse_ini(input.ConsumeRandomLengthString(size));
    values expected = values_of(document);

    while (input.remaining_bytes() > 0) {
        std::string const section(
            sections[input.ConsumeIntegralInRange<std::size_t>(0, sections.size() - 1)]);
        std::string const key =
            input.ConsumeBool()
                ? std::string(fixed_keys[input.ConsumeIntegralInRange<std::size_t>(0, fixed_keys.size() - 1)])
                : corelyn::day_key(input.ConsumeFloatingPointInRange<double>(-1e30, 1e30));
        bool const real = input.ConsumeBool();
        std::string const value = real ? corelyn::format_real(input.ConsumeFloatingPoint<double>())
                                       : input.ConsumeRandomLengthString(64);
        if (real && !corelyn::parse_real(value)) {
            std::abort();
        }
        document.set(section, key, value, !real);
        expected[{section, key}] = as_stored(value);
    }

    std::string const written = corelyn::format_ini(document);
    // What the writer wrote reads back as the very values that were set or read.
    if (values_of(corelyn::parse_ini(written)) != values_of(document) || values_of(document) != expected) {
        std::abort();
    }
    // Writing what was read back gives the same file again: nothing drifts on each save.
    if (corelyn::format_ini(corelyn::parse_ini(written)) != written) {
        std::abort();
    }
    // Every real the writer writes reads back as exactly that number.
    for (auto const& [where, text] : expected) {
        if (auto const number = corelyn::parse_real(text)) {
            if (corelyn::parse_real(corelyn::format_real(*number)) != number) {
                std::abort();
            }
        }
    }
    return 0;
}
