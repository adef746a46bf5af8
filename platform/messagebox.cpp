// Message boxes, on SDL's dialog: a real window of its own display
// connection, so ours is left alone.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/codepage.h"
#include "platform/x11/fallback_dialog.h"

// The owner window is ignored; the box has no parent.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  const std::string message = platform::Windows1252ToUtf8(text ? text : "");
  const std::string title = platform::Windows1252ToUtf8(caption ? caption : "Error");

  std::vector<SDL_MessageBoxButtonData> buttons;
  int escapeAnswer = IDOK;
  // The low four bits choose the buttons. Any value other than yes/no or OK/cancel gets a single
  // OK, which serves as both the Return and the Escape default.
  switch (type & 0xF) {
    case MB_YESNO:
      buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                 {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
      escapeAnswer = IDNO;
      break;
    case MB_OKCANCEL:
      buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                 {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
      escapeAnswer = IDCANCEL;
      break;
    default:
      buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                  IDOK, "OK"}};
      break;
  }

  Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  // Bits 4–7 choose the icon; question and asterisk both map to SDL's information icon.
  switch (type & 0xF0) {
    case MB_ICONHAND:
      flags |= SDL_MESSAGEBOX_ERROR;
      break;
    case MB_ICONEXCLAMATION:
      flags |= SDL_MESSAGEBOX_WARNING;
      break;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
      flags |= SDL_MESSAGEBOX_INFORMATION;
      break;
    default:
      break;
  }

  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = nullptr;
  data.title = title.c_str();
  data.message = message.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int answer = -1;
  const int status = SDL_ShowMessageBox(&data, &answer);
  // SDL's dialog installs its own X error handler on the shared Xlib state.
  platform::backend::RestoreErrorHandler();
  // A negative answer, meaning no button was chosen, becomes the Escape choice.
  if (status == 0) return answer < 0 ? escapeAnswer : answer;
  // The fallback gets the original caption and text, not the UTF-8 versions, along with SDL's
  // error string.
  platform::backend::x11::DialogRequest fallback{caption ? caption : "Error", text ? text : "", {}, 0,
                                                 escapeAnswer};
  for (const SDL_MessageBoxButtonData& b : buttons) fallback.buttons.push_back({b.buttonid, b.text});
  return platform::backend::x11::FallbackMessageBox(SDL_GetError(), fallback);
}
