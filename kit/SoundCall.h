#pragma once

#include <optional>
#include <string_view>

#include "platform/audio/SoundEffects.h"

// The one way the app plays a sound: once, at the caller's volume, pitch 1.0, centred,
// not looping.
std::optional<audio::EffectHandle> playEffectVolume(std::string_view fileName, float volume);
