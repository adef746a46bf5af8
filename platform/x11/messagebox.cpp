// Message boxes on SDL's dialog: a real window of its own display
// connection, so ours is left alone; the plain fallback dialog where SDL's
// cannot be shown.
#include <SDL.h>

#include <vector>

#include "platform/x11/fallback_dialog.h"
#include "platform/x11/internal.h"

namespace platform::backend {

bool ShowMessageBox(const MessageBoxRequest& box, int& answer) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (const MessageBoxButton& b : box.buttons) {
    Uint32 flags = 0;
    if (b.returnKey) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.escapeKey) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, b.answer, b.label});
  }
  Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  switch (box.icon) {
    case MessageBoxIcon::Error:
      flags |= SDL_MESSAGEBOX_ERROR;
      break;
    case MessageBoxIcon::Warning:
      flags |= SDL_MESSAGEBOX_WARNING;
      break;
    case MessageBoxIcon::Information:
      flags |= SDL_MESSAGEBOX_INFORMATION;
      break;
    case MessageBoxIcon::Plain:
      break;
  }
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = nullptr;
  data.title = box.title.c_str();
  data.message = box.message.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  answer = -1;
  const int status = SDL_ShowMessageBox(&data, &answer);
  // SDL's dialog installs its own X error handler on the shared Xlib state.
  x11::RestoreErrorHandler();
  if (status == 0) return true;
  // SDL draws with the server's font files, which a bare server lacks.
  answer = x11::FallbackMessageBox(SDL_GetError(), box);
  return answer != 0;
}

}  // namespace platform::backend
