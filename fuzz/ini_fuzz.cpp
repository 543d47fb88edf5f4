// libFuzzer target: any bytes as a save file parse without a crash, and what the store would
// write back from them is a stable, well-formed file.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    corelyn::ini_document const document = corelyn::parse_ini(std::string(text));
    std::string const written = corelyn::format_ini(document);
    // Writing what was read back must give the same file again: nothing drifts on each save.
    if (corelyn::format_ini(corelyn::parse_ini(written)) != written) {
        std::abort();
    }
    for (auto const& section : document.sections()) {
        for (auto const& entry : section.entries) {
            if (auto const value = corelyn::parse_real(entry.value)) {
                if (corelyn::parse_real(corelyn::format_real(*value)) != value) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
