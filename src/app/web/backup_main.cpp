// The backups of the page's links, made and checked by the command line's own code: a module of
// its own, which the page loads once its first frame is up, so the app starts without carrying
// the JSON library. The page hands over the save file (and the chosen backup); the module hands
// back the file to download or the save file to store, and what the command line would have said.
#include <emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "backup/backup.h"
#include "backup/transfer.h"
#include "core/quoted_text.h"
#include "store/ini_text.h"
#include "store/save_store.h"

// clang-format off
// What the page hands over (Module.exchange.given: { bytes, name }), copied into the module's memory
// for the caller to free. Returns 0, 1 where the save file is missing, 2 where storage is refused.
EM_JS(int, js_given, (char** bytes, int* length, char** name), {
    const given = Module.exchange.given;
    if (given.status !== 'found') {
        return given.status === 'missing' ? 1 : 2;
    }
    const buffer = _malloc(Math.max(1, given.bytes.length));
    HEAPU8.set(given.bytes, buffer);
    HEAPU32[bytes >> 2] = buffer;
    HEAP32[length >> 2] = given.bytes.length;
    const size = (given.name.length << 2) + 1;
    const text = _malloc(size);
    stringToUTF8(given.name, text, size);
    HEAPU32[name >> 2] = text;
    return 0;
});
// What the module hands back: a file's bytes and the messages for the user.
EM_JS(void, js_hand_back, (char const* bytes, int length, char const* message), {
    Module.exchange.receive(HEAPU8.slice(bytes, bytes + length), UTF8ToString(message));
});
// clang-format on

namespace {

struct given_file {
    int status = 0;
    std::string bytes;
    std::string name;
};

given_file take_given()
{
    char* bytes = nullptr;
    int length = 0;
    char* name = nullptr;
    given_file given;
    given.status = js_given(&bytes, &length, &name);
    if (given.status == 0) {
        given.bytes.assign(bytes, static_cast<std::size_t>(length));
        given.name = name;
        std::free(bytes);
        std::free(name);
    }
    return given;
}

void hand_back(std::string_view bytes, std::string const& message)
{
    js_hand_back(bytes.data(), static_cast<int>(bytes.size()), message.c_str());
}

}  // namespace

extern "C" {

// The most of a chosen file that a restore reads: one byte past the largest backup, which is
// enough to tell that it is too large.
EMSCRIPTEN_KEEPALIVE double corelyn_backup_read_limit()
{
    return static_cast<double>(corelyn::backup::max_document_bytes + 1);
}

// --export (0), --export-csv (1) or --export-chart (2) of the save file handed over: hands back
// the file and the entries it left out, as the command line names them. Returns 0, or 1 where the
// browser keeps no storage to read it from.
EMSCRIPTEN_KEEPALIVE int corelyn_export(int kind)
{
    given_file given = take_given();
    if (given.status == 2) {
        hand_back({}, "corelyn: cannot read " + corelyn::quoted_excerpt(corelyn::store_file_name) +
                          ": the browser keeps no storage for this site\n");
        return 1;
    }
    corelyn::ini_document const document = corelyn::parse_ini(std::move(given.bytes));
    corelyn::backup::found const found = corelyn::backup::find(document);
    std::string file;
    corelyn::backup::write_export(static_cast<corelyn::backup::export_kind>(kind), found,
                                  [&file](std::string_view piece) {
                                      file += piece;
                                      return true;
                                  });
    hand_back(file, corelyn::backup::left_out_report(found.left_out));
    return 0;
}

// --import of the backup handed over: checks it whole, then hands back the save file that
// restores it. Returns 0, or 2 where the backup is refused, with the command line's message.
EMSCRIPTEN_KEEPALIVE int corelyn_restore()
{
    given_file const given = take_given();
    std::variant<corelyn::backup::contents, corelyn::backup::refusal> const restored =
        corelyn::backup::check_restore(given.bytes, given.name);
    if (auto const* refused = std::get_if<corelyn::backup::refusal>(&restored)) {
        hand_back({}, refused->message);
        return 2;
    }
    std::string save_file;
    corelyn::backup::write_ini(std::get<corelyn::backup::contents>(restored), [&save_file](std::string_view piece) {
        save_file += piece;
        return true;
    });
    hand_back(save_file, {});
    return 0;
}

}  // extern "C"
