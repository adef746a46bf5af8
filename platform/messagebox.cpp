// MessageBoxA: the buttons, answers and icon of each box type are decided
// here; the backend only shows the dialog.
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/codepage.h"

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  using platform::backend::MessageBoxButton;
  using platform::backend::MessageBoxIcon;
  platform::backend::MessageBoxRequest box;
  box.message = platform::Windows1252ToUtf8(text ? text : "");
  box.title = platform::Windows1252ToUtf8(caption ? caption : "Error");
  switch (type & 0xF) {
    case MB_YESNO:
      box.buttons = {{IDYES, "Yes", true, false}, {IDNO, "No", false, true}};
      box.escapeAnswer = IDNO;
      break;
    case MB_OKCANCEL:
      box.buttons = {{IDOK, "OK", true, false}, {IDCANCEL, "Cancel", false, true}};
      box.escapeAnswer = IDCANCEL;
      break;
    default:
      box.buttons = {{IDOK, "OK", true, true}};
      box.escapeAnswer = IDOK;
      break;
  }
  switch (type & 0xF0) {
    case MB_ICONHAND:
      box.icon = MessageBoxIcon::Error;
      break;
    case MB_ICONEXCLAMATION:
      box.icon = MessageBoxIcon::Warning;
      break;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
      box.icon = MessageBoxIcon::Information;
      break;
    default:
      break;
  }
  int answer = -1;
  if (!platform::backend::ShowMessageBox(box, answer)) return 0;
  return answer < 0 ? box.escapeAnswer : answer;
}
