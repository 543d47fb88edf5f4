// Wires the core to the web page: the entry points the page's script calls, on the app's rooms.
#include <emscripten.h>

#include "app/rooms.h"
#include "platform/web/js_host.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE void corelyn_start() { corelyn::start_page_app(corelyn::app_rooms); }

EMSCRIPTEN_KEEPALIVE void corelyn_advance(int frames) { corelyn::page_app().advance(frames); }

EMSCRIPTEN_KEEPALIVE void corelyn_press(int x, int y) { corelyn::page_app().press({x, y}); }

EMSCRIPTEN_KEEPALIVE int corelyn_key(char const* name) { return corelyn::page_app().key(name) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void corelyn_answer(int request, int confirmed, double number)
{
    corelyn::page_app().answer(request, confirmed != 0, number);
}

}  // extern "C"
