// Per-thread message queues.
#pragma once

#include <array>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/types.h"

namespace platform::internal {

struct MessageQueue {
  std::mutex mutex;
  std::deque<MSG> messages;  // posted and input messages, oldest first
  bool quit = false;
  int quitCode = 0;
  POINT lastPointer;                 // screen position of the last input event
  std::array<char, 256> keyChars{};  // character of each scan code's last press
};

// The queue of a thread (created on first use; never freed, since messages
// may be posted to it while the thread ends).
MessageQueue& QueueOf(std::thread::id thread);
MessageQueue& CurrentQueue();

// Queues an input message for the window's thread, stamped with the event's
// time (GetTickCount clock) and pointer position (screen), which becomes the
// queue's last known pointer position.
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD time, POINT pt);
// Remembers the character a key press typed, for TranslateMessage.
void RememberKeyCharacter(BYTE scanCode, char character);

}  // namespace platform::internal
