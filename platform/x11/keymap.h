// Keysyms to virtual-key codes. Plain numbers in the interface so that code
// outside the backend needs no X11 header to use or test it.
#pragma once

#include "platform/types.h"

namespace platform::x11 {

// The virtual-key code of a keysym (the unshifted one for letters, digits
// and punctuation; the one NumLock selects on the keypad), 0 if it has none.
UINT VirtualKeyFromKeysym(unsigned long keysym);
// Keys that Win32 flags as extended (bit 24 of a key message's lParam).
bool IsExtendedKey(UINT vk, unsigned long keysym);

}  // namespace platform::x11
