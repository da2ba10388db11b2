/*
 * Forwards to the shared effects player and returns its handle unchanged.
 */
#include "kit/SoundCall.h"

std::optional<audio::EffectHandle> playEffectVolume(std::string_view fileName, float volume) {
    return audio::SoundEffects::sharedInstance().playEffect(fileName, volume, 1.0f, 0.0f, false);
}
