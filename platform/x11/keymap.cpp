/*
 * Turns X keysyms into Win32 virtual-key codes and decides which keys carry Win32's extended-key
 * flag. VirtualKeyFromKeysym first handles contiguous ranges by offset: letters of either case,
 * digits, function keys and keypad digits. It sends every other keysym through one switch, which
 * returns 0 for any keysym it does not list. IsExtendedKey takes both the resulting code and the
 * original keysym. Keypad keys share their codes with the main block, so only the keysym can tell
 * them apart.
 */
#include "platform/x11/keymap.h"

#include "platform/user.h"

#define XK_MISCELLANY
#define XK_LATIN1
#define XK_XKB_KEYS
#include <X11/keysymdef.h>

namespace platform::x11 {

UINT VirtualKeyFromKeysym(unsigned long ks) {
  // Both ranges are contiguous, so lowercase folds onto the uppercase code: XK_c is two past XK_a
  // and gives 'A' + 2 = 'C'.
  if (ks >= XK_a && ks <= XK_z) return static_cast<UINT>('A' + (ks - XK_a));
  // Uppercase Latin keysyms have the same values as their ASCII letters, and those are also the
  // letter codes, so they pass through unchanged.
  if (ks >= XK_A && ks <= XK_Z) return static_cast<UINT>(ks);
  // Digit keysyms equal their ASCII values, which are also the digit key codes.
  if (ks >= XK_0 && ks <= XK_9) return static_cast<UINT>(ks);
  // Function keys are contiguous on both sides, so XK_F5 gives VK_F1 + 4.
  if (ks >= XK_F1 && ks <= XK_F24) return VK_F1 + static_cast<UINT>(ks - XK_F1);
  // Keypad digits come only as the XK_KP_0..9 keysyms; keypad keys without digit keysyms reach the
  // navigation cases below.
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return VK_NUMPAD0 + static_cast<UINT>(ks - XK_KP_0);
  switch (ks) {
    case XK_Escape:
      return VK_ESCAPE;
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_BackSpace:
      return VK_BACK;
    case XK_space:
    case XK_KP_Space:
      return VK_SPACE;
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
      return VK_MENU;
    case XK_Super_L:
      return VK_LWIN;
    case XK_Super_R:
      return VK_RWIN;
    case XK_Menu:
      return VK_APPS;
    case XK_Caps_Lock:
      return VK_CAPITAL;
    case XK_Num_Lock:
      return VK_NUMLOCK;
    case XK_Scroll_Lock:
      return VK_SCROLL;
    case XK_Pause:
    case XK_Break:
      return VK_PAUSE;
    case XK_Print:
    case XK_Sys_Req:
      return VK_SNAPSHOT;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete:
      return VK_DELETE;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Prior:
    case XK_KP_Prior:
      return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
      return VK_NEXT;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_KP_Begin:
      return 0x0C;  // VK_CLEAR
    case XK_KP_Multiply:
      return VK_MULTIPLY;
    case XK_KP_Add:
      return VK_ADD;
    case XK_KP_Separator:
      return VK_SEPARATOR;
    case XK_KP_Subtract:
      return VK_SUBTRACT;
    case XK_KP_Decimal:
      return VK_DECIMAL;
    case XK_KP_Divide:
      return VK_DIVIDE;
    case XK_semicolon:
      return VK_OEM_1;
    case XK_equal:
    case XK_plus:
      return VK_OEM_PLUS;
    case XK_comma:
      return VK_OEM_COMMA;
    case XK_minus:
      return VK_OEM_MINUS;
    case XK_period:
      return VK_OEM_PERIOD;
    case XK_slash:
      return VK_OEM_2;
    case XK_grave:
      return VK_OEM_3;
    case XK_bracketleft:
      return VK_OEM_4;
    case XK_backslash:
      return VK_OEM_5;
    case XK_bracketright:
      return VK_OEM_6;
    case XK_apostrophe:
      return VK_OEM_7;
    case XK_less:
      return VK_OEM_102;
    // The Italian layout's accented keys, as that layout's Win32 codes.
    case XK_egrave:
      return VK_OEM_1;
    case XK_ograve:
      return VK_OEM_3;
    case XK_agrave:
      return VK_OEM_7;
    case XK_ugrave:
      return VK_OEM_2;
    case XK_igrave:
      return VK_OEM_6;
    default:
      return 0;
  }
}

bool IsExtendedKey(UINT vk, unsigned long ks) {
  // These keysyms produce codes shared with non-extended keys (VK_RETURN, VK_DIVIDE, VK_CONTROL,
  // VK_MENU), so the keysym decides. This test must run before the keypad range check, because
  // XK_KP_Enter and XK_KP_Divide lie inside that range.
  if (ks == XK_KP_Enter || ks == XK_KP_Divide || ks == XK_Control_R || ks == XK_Alt_R) return true;
  // The range covers every keypad keysym. XK_KP_Home therefore returns false here, while XK_Home,
  // which has the same VK_HOME code, reaches the switch and returns true.
  if (ks >= XK_KP_Space && ks <= XK_KP_9) return false;  // keypad navigation is not extended
  switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

}  // namespace platform::x11
