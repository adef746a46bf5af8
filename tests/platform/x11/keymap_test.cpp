// The X11 backend's keysyms to virtual-key codes.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/user.h"
#include "platform/x11/keymap.h"

namespace {

// Letters of either case give the upper-case letter code. Keypad keys give their meaning (Enter,
// Home, digit 5), and both shift keys give VK_SHIFT. A dead accent and keysym 0 have no code and
// give 0.
TEST(Keymap, KeysymsGiveTheirVirtualKeys) {
  struct Case {
    unsigned long keysym;
    UINT vk;
  };
  const Case cases[] = {
      {XK_a, 'A'},
      {XK_Z, 'Z'},
      {XK_0, '0'},
      {XK_9, '9'},
      {XK_Escape, VK_ESCAPE},
      {XK_Return, VK_RETURN},
      {XK_KP_Enter, VK_RETURN},
      {XK_space, VK_SPACE},
      {XK_F1, VK_F1},
      {XK_F12, VK_F1 + 11},
      {XK_Left, VK_LEFT},
      {XK_Up, VK_UP},
      {XK_Right, VK_RIGHT},
      {XK_Down, VK_DOWN},
      {XK_Shift_L, VK_SHIFT},
      {XK_Shift_R, VK_SHIFT},
      {XK_Control_R, VK_CONTROL},
      {XK_Alt_L, VK_MENU},
      {XK_KP_5, VK_NUMPAD0 + 5},
      {XK_KP_Home, VK_HOME},
      {XK_Tab, VK_TAB},
      {XK_BackSpace, VK_BACK},
      {XK_Delete, VK_DELETE},
      {XK_comma, VK_OEM_COMMA},
      {XK_egrave, VK_OEM_1},
      {XK_dead_acute, 0},
      {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    EXPECT_EQ(platform::x11::VirtualKeyFromKeysym(c.keysym), c.vk);
  }
}

}  // namespace
