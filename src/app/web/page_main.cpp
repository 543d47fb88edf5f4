// Wires the core to the web page: the entry points the page's script calls, on the app's rooms,
// and the backups of the page's links, made by the command line's own code.
#include <emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/rooms.h"
#include "backup/backup.h"
#include "backup/transfer.h"
#include "core/quoted_text.h"
#include "platform/web/js_host.h"
#include "store/file_replace.h"
#include "store/ini_text.h"

// clang-format off
// What an export or a restore gives the page: a file's bytes (none for a restore) and what the
// command line would have said on standard error.
EM_JS(void, js_hand_over, (char const* bytes, int length, char const* message), {
    Module.page.transfer.receive(HEAPU8.slice(bytes, bytes + length), UTF8ToString(message));
});
// The backup the user chose, as the page read it: its bytes and its file's name, in the module's
// memory for the caller to free.
EM_JS(void, js_chosen_backup, (char** bytes, int* length, char** name), {
    const chosen = Module.page.transfer.chosen;
    const buffer = _malloc(Math.max(1, chosen.bytes.length));
    HEAPU8.set(chosen.bytes, buffer);
    HEAPU32[bytes >> 2] = buffer;
    HEAP32[length >> 2] = chosen.bytes.length;
    const size = (chosen.name.length << 2) + 1;
    const text = _malloc(size);
    stringToUTF8(chosen.name, text, size);
    HEAPU32[name >> 2] = text;
});
// clang-format on

namespace {

corelyn::web_app& app() { return corelyn::page_app(); }

void hand_over(std::string_view bytes, std::string const& message)
{
    js_hand_over(bytes.data(), static_cast<int>(bytes.size()), message.c_str());
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void corelyn_start() { corelyn::start_page_app(corelyn::app_rooms); }

EMSCRIPTEN_KEEPALIVE void corelyn_advance(int frames) { app().advance(frames); }

EMSCRIPTEN_KEEPALIVE void corelyn_press(int x, int y) { app().press({x, y}); }

EMSCRIPTEN_KEEPALIVE int corelyn_key(char const* name) { return app().key(name) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void corelyn_answer(int request, int confirmed, double number)
{
    app().answer(request, confirmed != 0, number);
}

// The most of a chosen file that a restore reads: one byte past the largest backup, which is
// enough to tell that it is too large.
EMSCRIPTEN_KEEPALIVE double corelyn_backup_read_limit()
{
    return static_cast<double>(corelyn::backup::max_document_bytes + 1);
}

// --export (0), --export-csv (1) or --export-chart (2) on the page's save file: hands over the
// file and the entries it left out, as the command line names them. Returns 0, or 1 where the
// save file cannot be read.
EMSCRIPTEN_KEEPALIVE int corelyn_export(int kind)
{
    corelyn::web_app& page = app();
    std::filesystem::path const& store_file = page.store().file();
    std::optional<corelyn::file_stamp> const stamp = page.files().stat(store_file);
    std::optional<std::string> text;
    if (stamp && !stamp->exists) {
        text.emplace();
    } else if (stamp) {
        text = corelyn::read_file(page.files(), store_file);
    }
    if (!text) {
        hand_over({}, "corelyn: cannot read " + corelyn::quoted_excerpt(store_file.filename().string()) +
                          ": the browser keeps no storage for this site\n");
        return 1;
    }
    corelyn::ini_document const document = corelyn::parse_ini(std::move(*text));
    corelyn::backup::found const found = corelyn::backup::find(document);
    std::string file;
    corelyn::backup::write_export(static_cast<corelyn::backup::export_kind>(kind), found,
                                  [&file](std::string_view piece) {
                                      file += piece;
                                      return true;
                                  });
    hand_over(file, corelyn::backup::left_out_report(found.left_out));
    return 0;
}

// --import of the backup the user chose: checks it whole, then replaces the save file in one step.
// Returns 0 once restored, 1 where the save file cannot be replaced, 2 where the backup is
// refused; the message is handed over.
EMSCRIPTEN_KEEPALIVE int corelyn_restore()
{
    char* bytes = nullptr;
    int length = 0;
    char* name = nullptr;
    js_chosen_backup(&bytes, &length, &name);
    std::string const text(bytes, static_cast<std::size_t>(length));
    std::string const file_name(name);
    std::free(bytes);
    std::free(name);
    std::variant<corelyn::backup::contents, corelyn::backup::refusal> const restored =
        corelyn::backup::check_restore(text, file_name);
    if (auto const* refused = std::get_if<corelyn::backup::refusal>(&restored)) {
        hand_over({}, refused->message);
        return 2;
    }
    corelyn::web_app& page = app();
    std::filesystem::path const& store_file = page.store().file();
    auto const& values = std::get<corelyn::backup::contents>(restored);
    if (std::error_code const error = corelyn::write_file_with(
            page.files(), store_file,
            [&values](corelyn::piece_sink const& sink) { return corelyn::backup::write_ini(values, sink); },
            corelyn::file_use::app_data)) {
        hand_over({}, "corelyn: cannot replace " + corelyn::quoted_excerpt(store_file.filename().string()) + ": " +
                          error.message() + "; it is unchanged\n");
        return 1;
    }
    hand_over({}, {});
    return 0;
}

}  // extern "C"
