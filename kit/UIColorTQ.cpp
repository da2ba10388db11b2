/*
 * Builds the colours from fixed components; the light green is the green with 0.7 as its alpha.
 */
#include "kit/UIColorTQ.h"

gfx::Color tqRedColor() { return gfx::Color::rgb(0.988f, 0.239f, 0.259f, 1.0f); }

gfx::Color tqGreenColor() { return gfx::Color::rgb(0.129f, 0.745f, 0.475f, 1.0f); }

gfx::Color tqLightGreenColor() { return gfx::Color::rgb(0.129f, 0.745f, 0.475f, 0.7f); }

gfx::Color tqMarkerColor() { return gfx::Color::white(1.0f, 0.4f); }
