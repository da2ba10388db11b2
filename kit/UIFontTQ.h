#pragma once

#include "platform/graphics/Font.h"

// The app's typeface in its four weights; none when the name does not resolve.
gfx::FontPtr tqUltraLightFont(float size);
gfx::FontPtr tqLightFont(float size);
gfx::FontPtr tqRegularFont(float size);
gfx::FontPtr tqBoldFont(float size);
