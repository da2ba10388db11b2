/*
 * Turns one SDL key event into a phone command by sifting modifiers first, then the key;
 * Desktop::handleKey acts on the result.
 */
#include "platform/host/DesktopKeys.h"

namespace host {

KeyCommand commandForKey(const SDL_KeyboardEvent& key) {
    // Without the repeat test, holding Ctrl+M would keep flipping the silent switch.
    if (key.type != SDL_KEYDOWN || key.repeat) return KeyCommand::None;
    Uint16 mod = key.keysym.mod;
    bool ctrl = (mod & KMOD_CTRL) != 0, super = (mod & KMOD_GUI) != 0;
    if (!ctrl && !super) return KeyCommand::None;
    // Shift or Alt on top make it some other shortcut.
    if (mod & (KMOD_SHIFT | KMOD_ALT)) return KeyCommand::None;
    switch (key.keysym.sym) {
        case SDLK_LEFT: return KeyCommand::TurnLeft;
        case SDLK_RIGHT: return KeyCommand::TurnRight;
        default: break;
    }
    // Super alone reaches only the arrows above: Super+H ends here as None.
    if (!ctrl) return KeyCommand::None;
    switch (key.keysym.sym) {
        case SDLK_h: return KeyCommand::Home;
        case SDLK_m: return KeyCommand::ToggleSilent;
        case SDLK_s: return KeyCommand::Screenshot;
        default: return KeyCommand::None;
    }
}

}  // namespace host
