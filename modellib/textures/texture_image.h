// Decoding the image files that materials name (BMP, TGA, PCX, GIF, JPEG,
// PNG) through well-kept decoders from the system, and encoding PNG for glTF
// export. No decoder of our own: these formats are where hostile files hurt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Sides and pixels an image may have: a header may claim any size, and a
// few compressed bytes can claim gigabytes. 16384 is the largest texture
// side GL drivers take; 64 M pixels are 256 MB decoded.
inline constexpr int32_t kMaxTextureSide = 16384;
inline constexpr int64_t kMaxTexturePixels = int64_t(64) << 20;

enum class TImageFormat { Unknown, Bmp, Tga, Pcx, Gif, Jpeg, Png };

// RGBA, 8 bits a channel, rows from the top of the picture.
struct TTextureImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;
};

// The format the bytes hold, by their signature; TGA, which has none, by the
// name's ending (".tga", any case).
TImageFormat ImageFormatOf(std::span<const uint8_t> Bytes, const std::string& Name);
// "bmp", "tga", "pcx", "gif", "jpeg", "png" (or "unknown").
const char* ImageFormatName(TImageFormat Format);

// The picture (the first frame of an animated GIF), or none with a reason in
// *Problem ("not an image this program reads", "... pixels, more than ...",
// "corrupt or unsupported: ..."). Never reads outside Bytes and never
// allocates past the limits above.
std::optional<TTextureImage> DecodeTextureImage(std::span<const uint8_t> Bytes,
                                                const std::string& Name, std::string* Problem);

// The image as a PNG file's bytes; empty when it cannot be encoded.
std::vector<uint8_t> EncodePng(const TTextureImage& Image);
