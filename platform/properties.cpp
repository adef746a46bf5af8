// Window properties: named values attached to a window.
#include <string>

#include "platform/internal/objects.h"

using namespace platform;
using namespace platform::internal;

namespace {

// The key a name is kept under: upper-cased ASCII, or "#<atom>" for an atom.
std::string Key(LPCSTR name) {
  // An atom is keyed by its number, so atom 5 becomes "#5". Only ASCII letters are upper-cased,
  // which makes "Foo" and "FOO" the same property.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  std::string key = name;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// A linear search. SetPropA replaces existing entries, so each key occurs at most once.
std::pair<std::string, HANDLE>* Find(Window& w, const std::string& key) {
  for (auto& property : w.properties)
    if (property.first == key) return &property;
  return nullptr;
}

}  // namespace

// An existing property keeps its place in the list; a new one is appended.
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = FindWindow(hwnd);
  if (!w || !name) {
    SetLastError(!w ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string key = Key(name);
  if (auto* property = Find(*w, key))
    property->second = data;
  else
    w->properties.emplace_back(key, data);
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  Window* w = FindWindow(hwnd);
  if (!w || !name) return 0;
  auto* property = Find(*w, Key(name));
  return property ? property->second : 0;
}

// Returns the removed value, or 0 when there is none. A stored 0 cannot be told apart from an
// absent property.
HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  Window* w = FindWindow(hwnd);
  if (!w || !name) return 0;
  const std::string key = Key(name);
  for (auto it = w->properties.begin(); it != w->properties.end(); ++it)
    if (it->first == key) {
      const HANDLE data = it->second;
      w->properties.erase(it);
      return data;
    }
  return 0;
}
