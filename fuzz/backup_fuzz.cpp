// libFuzzer target: any bytes as a backup are refused or taken without a crash, and a backup that
// is taken restores a save file that backs up to the same values again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "backup/backup.h"
#include "store/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text(reinterpret_cast<char const*>(data), size);
    auto const read = corelyn::backup::from_json(text);
    auto const* values = std::get_if<corelyn::backup::contents>(&read);
    if (values == nullptr) {
        return 0;
    }
    corelyn::backup::collected const restored =
        corelyn::backup::collect(corelyn::parse_ini(corelyn::backup::to_ini(*values)));
    if (!restored.left_out.empty() || restored.values != *values) {
        std::abort();
    }
    auto const again = corelyn::backup::from_json(corelyn::backup::to_json(restored.values));
    if (std::get_if<corelyn::backup::contents>(&again) == nullptr ||
        std::get<corelyn::backup::contents>(again) != *values) {
        std::abort();
    }
    return 0;
}
