// Handle tables: every platform object is reached through a 32-bit handle
// that names its slot, its kind and the slot's generation, so a handle that
// outlived its object, or one of another kind, is refused instead of used.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace platform::internal {

// Kinds of handle. GDI objects use the GdiObject kinds (OBJ_* + 16) so that
// a region handle cannot be taken for a bitmap.
enum class HandleKind : std::uint32_t {
  Window = 1,
  DeviceContext = 2,
  GLContext = 3,
  Cursor = 4,
  GlobalMemory = 5,
  Gdi = 16,  // + OBJ_* type
};

inline constexpr HandleKind GdiKind(DWORD objType) {
  return static_cast<HandleKind>(static_cast<std::uint32_t>(HandleKind::Gdi) + objType);
}

// Handle layout: bits 0-15 slot index + 1, bits 16-20 kind, bits 21-31
// generation. A handle is never 0.
template <class T>
class HandleTable {
 public:
  HANDLE Add(std::unique_ptr<T> object, HandleKind kind) {
    std::uint32_t index;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      if (slots.size() >= kMaxSlots) return 0;
      index = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.object = std::move(object);
    slot.kind = kind;
    return Encode(index, kind, slot.generation);
  }

  // The object, or nullptr when the handle is stale, foreign or of another kind.
  T* Get(HANDLE handle, HandleKind kind) const {
    const Slot* slot = Find(handle);
    return slot && slot->kind == kind ? slot->object.get() : nullptr;
  }
  // As Get, for tables holding several kinds: any kind accepted.
  T* GetAny(HANDLE handle) const {
    const Slot* slot = Find(handle);
    return slot ? slot->object.get() : nullptr;
  }

  // Takes the object out; the handle (and every copy of it) becomes stale.
  std::unique_ptr<T> Remove(HANDLE handle) {
    Slot* slot = const_cast<Slot*>(Find(handle));
    if (!slot) return nullptr;
    std::unique_ptr<T> object = std::move(slot->object);
    slot->generation = (slot->generation + 1) & kGenerationMask;
    freeSlots.push_back(static_cast<std::uint32_t>(slot - slots.data()));
    return object;
  }

  // Calls f(handle, object) for every live object; f must not add or remove.
  template <class F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const Slot& slot = slots[i];
      if (slot.object)
        f(Encode(static_cast<std::uint32_t>(i), slot.kind, slot.generation), *slot.object);
    }
  }

 private:
  static constexpr std::uint32_t kMaxSlots = 0xFFFF;
  static constexpr std::uint32_t kGenerationMask = 0x7FF;

  struct Slot {
    std::unique_ptr<T> object;
    HandleKind kind = HandleKind::Window;
    std::uint32_t generation = 1;
  };

  static HANDLE Encode(std::uint32_t index, HandleKind kind, std::uint32_t generation) {
    return (index + 1) | ((static_cast<std::uint32_t>(kind) & 0x1F) << 16) | (generation << 21);
  }

  const Slot* Find(HANDLE handle) const {
    const std::uint32_t index = (handle & 0xFFFF);
    if (index == 0 || index > slots.size()) return nullptr;
    const Slot& slot = slots[index - 1];
    if (!slot.object) return nullptr;
    if (((handle >> 16) & 0x1F) != (static_cast<std::uint32_t>(slot.kind) & 0x1F)) return nullptr;
    if ((handle >> 21) != slot.generation) return nullptr;
    return &slot;
  }

  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
};

}  // namespace platform::internal
