/*
 * Links a recorder into its player's list for as long as both live; the player itself appends the
 * plays and preloads.
 */
#include "platform/audio/SoundRecorder.h"

#include <algorithm>

namespace audio {

SoundRecorder::SoundRecorder(SoundEffects& player) : player_(&player) { player_->recorders_.push_back(this); }

SoundRecorder::~SoundRecorder() {
    // A player destroyed first has set player_ to null, and its list is gone.
    if (player_) std::erase(player_->recorders_, this);
}

std::vector<SoundRecorder::Play> SoundRecorder::heard() const {
    std::vector<Play> out;
    std::copy_if(plays_.begin(), plays_.end(), std::back_inserter(out),
                 [](const Play& p) { return p.outcome == Outcome::Heard; });
    return out;
}

void SoundRecorder::clear() {
    plays_.clear();
    preloads_.clear();
}

}  // namespace audio
