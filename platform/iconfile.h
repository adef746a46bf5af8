// Decoding of Windows icon (.ico) and cursor (.cur) files into one picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/internal/objects.h"

namespace platform {

// Decodes the best picture of an icon or cursor file held in memory: the
// largest up to 64 x 64 pixels (else the smallest), then the deepest. Entries
// may be device-independent bitmaps (1, 4, 8, 24 or 32 bits per pixel,
// uncompressed, with their AND mask) or PNG. The hot spot is the file's for a
// cursor and the centre for an icon. nullopt when the bytes are not such a
// file or no entry decodes; every size and offset is checked against the
// bytes before it is used.
std::optional<internal::CursorImage> DecodeIconFile(std::span<const std::uint8_t> bytes);

}  // namespace platform
