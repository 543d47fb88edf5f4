// Reading INI text line by line for readers that build no document.
#include "store/ini_lines.h"

namespace corelyn {

namespace {

std::string_view between(char const* first, char const* last)
{
    return {first, static_cast<std::size_t>(last - first)};
}

}  // namespace

void scan_ini(std::string& text, ini_line_reader& reader)
{
    ini_lines::read_lines(
        ini_lines::text_start(text), text.data() + text.size(),
        [&](char const* name, char const* name_end) { reader.section(between(name, name_end)); },
        [&](char const* key, char const* key_end, char const* value, char const* value_end, bool quoted) {
            reader.entry({between(key, key_end), between(value, value_end), quoted});
        });
}

}  // namespace corelyn
