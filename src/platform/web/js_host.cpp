// The web platform's side of the page: the host and the stored file as calls into the page's
// script (Module.page), and the app they run.
#include "platform/web/js_host.h"

#include <emscripten.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

#include "platform/web/web_files.h"
#include "platform/web/web_fonts.h"

// clang-format off
EM_JS(void, js_define_image, (int id, char const* name, int frames, int width, int height), {
    Module.page.painter.defineImage(id, UTF8ToString(name), frames, width, height);
});
EM_JS(void, js_define_font, (int font, int bold, int size), {
    Module.page.painter.defineFont(font, bold !== 0, size);
});
EM_JS(void, js_define_advert_box, (char const* name, int x, int y, int width, int height), {
    Module.page.painter.defineAdvertBox(UTF8ToString(name), { x: x, y: y, w: width, h: height });
});
EM_JS(void, js_paint_begin, (int banner, int panel), {
    Module.page.painter.begin(banner !== 0, panel !== 0);
});
EM_JS(void, js_paint_ring, (int x, int y, int width, int height, int words, int on_panel), {
    Module.page.painter.ring({ x: x, y: y, w: width, h: height }, words !== 0, on_panel !== 0);
});
// The text comes as a pointer and a byte count, so it needs no terminating zero. UTF8ToString
// reads at most length bytes but also stops at a zero byte, so text holding one would be cut
// there.
EM_JS(void, js_paint_text, (int font, int left, int x, int y, int white, char const* text, int length), {
    Module.page.painter.text(font, left !== 0, x, y, white !== 0, UTF8ToString(text, length));
});
EM_JS(void, js_paint_image, (int id, int frame, int x, int y), {
    Module.page.painter.image(id, frame, x, y);
});
EM_JS(void, js_paint_end, (), { Module.page.painter.end(); });
EM_JS(void, js_play, (char const* name), { Module.page.sound.play(UTF8ToString(name)); });
EM_JS(double, js_random_seed, (), { return crypto.getRandomValues(new Uint32Array(1))[0]; });
// Fills six ints that the caller owns. The pointer is a byte address, so shifting it right by 2
// gives the index into HEAP32, whose elements are four bytes wide. getMonth counts from 0, hence
// the 1 added. Seconds and milliseconds share the last int: 12 s and 345 ms are stored as 12345,
// which local_time divides back to 12.345.
EM_JS(void, js_local_time, (int* fields), {
    const now = new Date();
    const at = fields >> 2;
    HEAP32[at] = now.getFullYear();
    HEAP32[at + 1] = now.getMonth() + 1;
    HEAP32[at + 2] = now.getDate();
    HEAP32[at + 3] = now.getHours();
    HEAP32[at + 4] = now.getMinutes();
    HEAP32[at + 5] = now.getSeconds() * 1000 + now.getMilliseconds();
});
EM_JS(void, js_open_page, (char const* address, int length), {
    Module.page.links.open(UTF8ToString(address, length));
});
EM_JS(void, js_keep_screen_on, (), { Module.page.services.keepScreenOn(); });
EM_JS(void, js_share, (char const* title, char const* text, char const* link, char const* page), {
    Module.page.services.share(UTF8ToString(title), UTF8ToString(text), UTF8ToString(link), UTF8ToString(page));
});
EM_JS(int, js_on_ios, (), { return Module.page.services.onIos() ? 1 : 0; });
EM_JS(void, js_open_dialog, (int request, char const* prompt, int length, int preset), {
    Module.page.dialog.open(request, UTF8ToString(prompt, length), preset);
});
EM_JS(void, js_schedule, (char const* at, char const* title, char const* body, char const* data), {
    Module.page.services.schedule(UTF8ToString(at), UTF8ToString(title), UTF8ToString(body), UTF8ToString(data));
});
EM_JS(void, js_ask_to_notify, (), { Module.page.services.askToNotify(); });
EM_JS(void, js_show_pressed, (int x, int y, int width, int height, int words), {
    Module.page.painter.pressed({ x: x, y: y, w: width, h: height }, words !== 0);
});
// The file's bytes travel one to a character (a "binary string"), so any byte comes back as it went.
EM_JS(int, js_file_read, (char** bytes, int* length), {
    const read = Module.page.saveFile.read();
    if (read.status !== 'found') {
        // 1 stands for a missing file, 2 for any other failure. Both return before the allocation,
        // so the caller's bytes and length stay as they were and there is nothing to free.
        return read.status === 'missing' ? 1 : 2;
    }
    const text = read.bytes;
    const buffer = _malloc(text.length + 1);
    for (let i = 0; i < text.length; ++i) {
        // Text that js_file_write made has only character codes below 256, so each fits its byte.
        // The buffer is one byte longer than the text, so an empty file still asks for a block of
        // non-zero size.
        HEAPU8[buffer + i] = text.charCodeAt(i);
    }
    HEAPU32[bytes >> 2] = buffer;
    HEAP32[length >> 2] = text.length;
    return 0;
});
EM_JS(int, js_file_write, (char const* bytes, int length), {
    let text = String();
    for (let at = 0; at < length; at += 8192) {
        // fromCharCode gets each byte as a separate argument, and script engines limit how many a
        // call may take, so the bytes go in blocks. For a length of 20000 the blocks are 8192,
        // 8192 and 3616 bytes, the last one cut short by Math.min.
        text += String.fromCharCode.apply(null, HEAPU8.subarray(bytes + at, bytes + Math.min(length, at + 8192)));
    }
    return Module.page.saveFile.write(text) ? 1 : 0;
});
EM_JS(int, js_file_remove, (), { return Module.page.saveFile.remove() ? 1 : 0; });
EM_JS(double, js_file_version, (), { return Module.page.saveFile.version(); });
// clang-format on

namespace corelyn {
namespace {

int length_of(std::string_view text) { return static_cast<int>(text.size()); }

// Holds no state: an override turns its arguments into numbers and string pointers for the script,
// which has made its own copy of a string by the time the call returns. That is why passing
// c_str() of a temporary is enough.
class page_host final : public web_host {
public:
    void paint(draw_list const& drawing, house_ads_look adverts, std::optional<focus_look> ring) override
    {
        js_paint_begin(adverts.banner ? 1 : 0, adverts.panel ? 1 : 0);
        if (ring) {
            rect const& o = ring->outline;
            js_paint_ring(o.left(), o.top(), o.width(), o.height(), ring->words ? 1 : 0, ring->on_panel ? 1 : 0);
        }
        for (draw_item const& item : drawing.items) {
            if (auto const* words = std::get_if<text_item>(&item)) {
                js_paint_text(number_of(words->font), words->alignment == align::left ? 1 : 0, words->x, words->y,
                              words->tint == colour::white ? 1 : 0, words->text.data(), length_of(words->text));
            } else {
                // An item that is not text has to be an image: std::get throws
                // std::bad_variant_access for anything else, so a new kind of draw_item needs its
                // own branch before this one.
                auto const& picture = std::get<image_item>(item);
                js_paint_image(static_cast<int>(picture.id), picture.frame, picture.x, picture.y);
            }
        }
        js_paint_end();
    }

    void play(sound s) override
    {
        switch (s) {
            case sound::snd_click: js_play("snd_click"); return;
            case sound::snd_rest_over: js_play("snd_rest_over"); return;
        }
    }

    std::uint32_t random_seed() override { return static_cast<std::uint32_t>(js_random_seed()); }

    date_time local_time() override
    {
        int fields[6] = {};
        js_local_time(fields);
        return make_date_time({fields[0], fields[1], fields[2]}, fields[3], fields[4], fields[5] / 1000.0);
    }

    void open_page(std::string_view address) override { js_open_page(address.data(), length_of(address)); }
    void keep_screen_on() override { js_keep_screen_on(); }
    void share(shared_post const& post) override
    {
        js_share(post.title.c_str(), post.text.c_str(), post.link.c_str(), post.share_page.c_str());
    }
    bool on_ios() override { return js_on_ios() != 0; }

    void open_dialog(int request, std::string_view prompt, int preset) override
    {
        js_open_dialog(request, prompt.data(), length_of(prompt), preset);
    }

    void schedule(notification const& note) override
    {
        js_schedule(iso_text(note.fire_at).c_str(), note.title.c_str(), note.body.c_str(), note.data.c_str());
    }

    void ask_to_notify() override { js_ask_to_notify(); }

    void show_pressed(focus_look const& face) override
    {
        rect const& o = face.outline;
        js_show_pressed(o.left(), o.top(), o.width(), o.height(), face.words ? 1 : 0);
    }
};

class page_storage final : public stored_file {
public:
    contents read() override
    {
        char* bytes = nullptr;
        int length = 0;
        switch (js_file_read(&bytes, &length)) {
            case 0: {
                // Built from the length and not from a terminator, so zero bytes in the file
                // survive. The string owns a copy; the script's buffer came from _malloc, the same
                // heap that std::free returns it to.
                contents found{status::found, std::string(bytes, static_cast<std::size_t>(length))};
                std::free(bytes);
                return found;
            }
            case 1: return {status::missing, {}};
            default: return {status::refused, {}};
        }
    }
    bool write(std::string_view bytes) override { return js_file_write(bytes.data(), length_of(bytes)) != 0; }
    bool remove() override { return js_file_remove() != 0; }
    std::uint64_t version() override { return static_cast<std::uint64_t>(js_file_version()); }
};

// host stands before app because the app keeps a reference to it: members are destroyed in reverse
// order, so the host outlives the app.
struct running_app {
    page_host host;
    std::unique_ptr<web_app> app;
};

running_app& running()
{
    // Built on the first call, with app null until start_page_app fills it. Being static, it never
    // moves, so the app's reference to host stays good.
    static running_app the_app;
    return the_app;
}

}  // namespace

// The page hears of the images, fonts and boxes before the app exists, so no frame can be painted
// with an id it has not been told of.
void start_page_app(room_table const& rooms)
{
    for (image_info const& art : image_table) {
        // The std::string supplies the terminating zero that the script relies on here, as no
        // length is passed; it lives until the call returns.
        js_define_image(static_cast<int>(art.id), std::string(art.name).c_str(), art.frames, art.width, art.height);
    }
    for (std::size_t i = 0; i < web_fonts.size(); ++i) {
        // The index becomes the font's number on the page. page_host::paint sends number_of(font)
        // for the same purpose, so the order of web_fonts has to agree with it.
        js_define_font(static_cast<int>(i), web_fonts[i].bold ? 1 : 0, web_fonts[i].canvas_size);
    }
    for (auto const& [name, box] : {std::pair{"banner", banner_box}, std::pair{"panel", panel_box},
                                    std::pair{"close", close_box}, std::pair{"action", action_box}}) {
        js_define_advert_box(name, box.left(), box.top(), box.width(), box.height());
    }
    // The directory has to be the same "/" that web_app gives its store, since the store asks for
    // its file under that path.
    auto files = std::make_shared<browser_file_system>(std::filesystem::path("/") / store_file_name,
                                                       std::make_unique<page_storage>());
    running().app = std::make_unique<web_app>(running().host, rooms, std::move(files));
}

web_app& page_app()
{
    assert(running().app && "the page starts the app before it runs frames");
    return *running().app;
}

}  // namespace corelyn
