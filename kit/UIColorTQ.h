#pragma once

#include "platform/graphics/Color.h"

// The app's four named colours. Components are single-precision, in the device RGB space.
gfx::Color tqRedColor();
gfx::Color tqGreenColor();
gfx::Color tqLightGreenColor();
// A grey-scale colour, not RGB components.
gfx::Color tqMarkerColor();
