// Movable global memory blocks.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/internal/objects.h"

using namespace platform;
using namespace platform::internal;

namespace {

GlobalBlock* FindBlock(HGLOBAL block) {
  return GlobalBlocks().Get(block, HandleKind::GlobalMemory);
}

// Bytes for a block; null (not an exception) when the memory cannot be had
// or the size is beyond what a 32-bit Win32 process could ever get.
std::unique_ptr<std::uint8_t[]> Allocate(SIZE_T bytes) {
  if (bytes == 0 || bytes > kMaxGlobalBlock) return nullptr;
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  auto block = std::make_unique<GlobalBlock>();
  block->bytes = Allocate(bytes);
  if (bytes != 0 && !block->bytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  block->size = bytes;
  if ((flags & GMEM_ZEROINIT) && bytes) std::memset(block->bytes.get(), 0, bytes);
  return GlobalBlocks().Add(std::move(block), HandleKind::GlobalMemory);
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
  GlobalBlock* block = FindBlock(handle);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (bytes != 0 && bytes <= block->size) {
    block->size = bytes;  // shrinking keeps the bytes where they are
    return handle;
  }
  // A locked block's address is in use; it may change only when the caller
  // says it can.
  if (block->locks > 0 && !(flags & GMEM_MOVEABLE)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  std::unique_ptr<std::uint8_t[]> grown = Allocate(bytes);
  if (bytes != 0 && !grown) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const SIZE_T kept = std::min(bytes, block->size);
  if (kept) std::memcpy(grown.get(), block->bytes.get(), kept);
  if ((flags & GMEM_ZEROINIT) && bytes > kept) std::memset(grown.get() + kept, 0, bytes - kept);
  block->bytes = std::move(grown);
  block->size = bytes;
  return handle;
}

void* GlobalLock(HGLOBAL handle) {
  GlobalBlock* block = FindBlock(handle);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!block->bytes) return nullptr;
  ++block->locks;
  return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  GlobalBlock* block = FindBlock(handle);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  if (!GlobalBlocks().Remove(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  return 0;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  GlobalBlock* block = FindBlock(handle);
  return block ? block->size : 0;
}
