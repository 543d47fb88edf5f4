// Draws the desktop's house adverts over the screen: the banner strip and the interstitial panel.
#pragma once

#include <SDL.h>

#include "platform/desktop/house_ads.h"
#include "platform/sdl/sdl_text.h"

namespace corelyn {

// Draws what the adverts show now, after the screen's own drawing, in the boxes whose presses
// the adverts take.
void draw_house_ads(SDL_Renderer* renderer, text_renderer& text, house_ads_look look);

}  // namespace corelyn
