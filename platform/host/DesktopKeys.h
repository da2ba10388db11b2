#pragma once

#include <SDL.h>

namespace host {

// The desktop's keys, as a phone simulator's user expects them.
enum class KeyCommand {
    None,
    TurnLeft,      // Ctrl+← (or Super+←): the phone turns a quarter to the left
    TurnRight,     // Ctrl+→ (or Super+→)
    Home,          // Ctrl+H: the home button
    ToggleSilent,  // Ctrl+M: the silent switch
    Screenshot,    // Ctrl+S
};

// The command of a key press; held-down repeats and releases are none.
KeyCommand commandForKey(const SDL_KeyboardEvent& key);

}  // namespace host
