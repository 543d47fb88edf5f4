// The web platform on the page: the app run against the page's script, with its frames drawn on the
// page's canvas and its save file in the page's storage.
#pragma once

#include "platform/web/web_app.h"
#include "shell/room.h"

namespace corelyn {

// Tells the page the images, fonts and advert boxes, then makes the app; its first frame is the
// launch. Called once.
void start_page_app(room_table const& rooms);

// The app that start_page_app made.
web_app& page_app();

}  // namespace corelyn
