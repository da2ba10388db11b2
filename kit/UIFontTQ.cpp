/*
 * Looks up each weight by its font name at the caller's size and returns the result as it comes,
 * none included.
 */
#include "kit/UIFontTQ.h"

gfx::FontPtr tqUltraLightFont(float size) { return gfx::Font::named("DINNextLTPro-UltraLight", size); }

gfx::FontPtr tqLightFont(float size) { return gfx::Font::named("DINNextLTPro-Light", size); }

gfx::FontPtr tqRegularFont(float size) { return gfx::Font::named("DINNextLTPro-Regular", size); }

gfx::FontPtr tqBoldFont(float size) { return gfx::Font::named("DINNextLTPro-Bold", size); }
