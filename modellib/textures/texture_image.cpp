// BMP, TGA, GIF, JPEG and PNG go through stb_image (the system's libstb on
// Linux; compiled in for Windows, which has no system copy); PCX, which stb
// lacks, through SDL2_image on Linux. BMP on Linux goes through SDL2's own
// bitmap reader, the platform's, which also takes run-length-encoded files.
#include "modellib/textures/texture_image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>

#ifndef _WIN32
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace {

// Only ASCII capitals are folded, so the ending must be given in lower case: "WOOD.PCX" matches
// ".pcx". A name shorter than the ending never matches.
bool EndsWithFolded(const std::string& name, const char* ending) {
  const size_t n = std::strlen(ending);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[name.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

// Zero or negative sides are rejected first, then each side, then the area. 8192 x 8192 is exactly
// 64 M pixels and passes; 16384 x 8192 has sides within the limit but 128 M pixels, so it fails.
bool SizeAllowed(int64_t width, int64_t height, std::string* problem) {
  if (width <= 0 || height <= 0) {
    *problem = "corrupt or unsupported: no picture size";
    return false;
  }
  if (width > kMaxTextureSide || height > kMaxTextureSide || width * height > kMaxTexturePixels) {
    *problem = std::to_string(width) + " x " + std::to_string(height) +
               " pixels, more than this program takes (" + std::to_string(kMaxTextureSide) +
               " a side, " + std::to_string(kMaxTexturePixels >> 20) + " M pixels)";
    return false;
  }
  return true;
}

// The header is read with stbi_info_from_memory first, so the size limit applies before stb
// allocates the decoded picture. stb takes an int length, which is why larger inputs are refused
// up front.
std::optional<TTextureImage> DecodeStb(std::span<const uint8_t> bytes, std::string* problem) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    *problem = "corrupt or unsupported: file too large";
    return std::nullopt;
  }
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels)) {
    *problem = std::string("corrupt or unsupported: ") + stbi_failure_reason();
    return std::nullopt;
  }
  if (!SizeAllowed(w, h, problem)) return std::nullopt;
  // Asking for 4 channels makes stb expand grey, grey-alpha and RGB files to RGBA, so Rgba is
  // always w*h*4 bytes.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
  if (!pixels) {
    *problem = std::string("corrupt or unsupported: ") + stbi_failure_reason();
    return std::nullopt;
  }
  TTextureImage image;
  // The load reports its own w and h, so they are checked again. If the check fails, Rgba stays
  // empty and the pixels are still freed before the empty test returns none.
  if (SizeAllowed(w, h, problem)) {
    image.Width = w, image.Height = h;
    image.Rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
  }
  stbi_image_free(pixels);
  if (image.Rgba.empty()) return std::nullopt;
  return image;
}

#ifndef _WIN32
// Any surface SDL gives, as RGBA rows from the top; frees the surface.
std::optional<TTextureImage> FromSurface(SDL_Surface* surface, std::string* problem) {
  // A null surface means the SDL loader failed, and SDL_GetError holds its reason.
  if (!surface) {
    *problem = std::string("corrupt or unsupported: ") + SDL_GetError();
    return std::nullopt;
  }
  // The source surface is freed whether or not conversion succeeds, so this function owns the
  // surface on every path. RGBA32 is SDL's byte-order format, which gives R, G, B, A in memory on
  // any host.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) {
    *problem = std::string("corrupt or unsupported: ") + SDL_GetError();
    return std::nullopt;
  }
  TTextureImage image;
  image.Width = rgba->w, image.Height = rgba->h;
  image.Rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
  // Rows are copied one by one because pitch may be wider than w*4. The lock is held for surfaces
  // that need one before pixels is read.
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&image.Rgba[size_t(y) * size_t(rgba->w) * 4],
                static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                size_t(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

// SDL takes an int size, so callers check that Bytes fits INT32_MAX before calling this.
SDL_RWops* ReadOnly(std::span<const uint8_t> bytes) {
  return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}
#endif

#ifndef _WIN32
// Little-endian 16-bit read. The caller guarantees that at+1 lies inside b.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// The value is assembled as unsigned and then cast, so a set top bit gives a negative value. BMP
// uses that for top-down heights.
int32_t I32(std::span<const uint8_t> b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

// The size a PCX or BMP header claims, checked before any decoder sizes a
// picture from it.
bool HeaderSizeAllowed(std::span<const uint8_t> bytes, TImageFormat format, std::string* problem) {
  // The PCX window is Xmin, Ymin, Xmax, Ymax at offsets 4, 6, 8 and 10, so a side is max - min +
  // 1: Xmin 0 and Xmax 639 give 640. When max < min the result is 0 or less, and SizeAllowed
  // rejects it.
  if (format == TImageFormat::Pcx) {
    if (bytes.size() < 128) {
      *problem = "corrupt or unsupported: the PCX header is cut short";
      return false;
    }
    return SizeAllowed(int64_t(U16(bytes, 8)) - U16(bytes, 4) + 1,
                       int64_t(U16(bytes, 10)) - U16(bytes, 6) + 1, problem);
  }
  // 26 bytes are the 14-byte file header plus the info header's size field and its two 32-bit
  // dimensions at 18 and 22.
  if (bytes.size() < 26) {
    *problem = "corrupt or unsupported: the BMP header is cut short";
    return false;
  }
  const int32_t headerSize = I32(bytes, 14);
  // A 12-byte info header is the old core layout, which stores 16-bit width and height.
  if (headerSize == 12) return SizeAllowed(U16(bytes, 18), U16(bytes, 20), problem);
  // A negative height marks top-down rows. It is widened to int64 before negation, so INT32_MIN
  // does not overflow.
  const int64_t height = I32(bytes, 22);
  return SizeAllowed(I32(bytes, 18), height < 0 ? -height : height, problem);
}
#endif

}  // namespace

// Signatures are tested before any name check, so a ".tga" file that starts with "BM" is taken as
// BMP. PCX requires both its byte pattern and the name ending, because three loose byte tests
// alone match too much.
TImageFormat ImageFormatOf(std::span<const uint8_t> Bytes, const std::string& Name) {
  auto starts = [&Bytes](std::initializer_list<uint8_t> sig) {
    return Bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), Bytes.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return TImageFormat::Png;
  if (starts({0xFF, 0xD8, 0xFF})) return TImageFormat::Jpeg;
  if (starts({'G', 'I', 'F', '8'})) return TImageFormat::Gif;
  if (starts({'B', 'M'})) return TImageFormat::Bmp;
  // Manufacturer 10, a known version, run-length encoding 0 or 1.
  if (Bytes.size() >= 4 && Bytes[0] == 0x0A && Bytes[1] <= 5 && Bytes[2] <= 1 &&
      EndsWithFolded(Name, ".pcx"))
    return TImageFormat::Pcx;
  if (EndsWithFolded(Name, ".tga")) return TImageFormat::Tga;
  return TImageFormat::Unknown;
}

const char* ImageFormatName(TImageFormat Format) {
  switch (Format) {
    case TImageFormat::Bmp: return "bmp";
    case TImageFormat::Tga: return "tga";
    case TImageFormat::Pcx: return "pcx";
    case TImageFormat::Gif: return "gif";
    case TImageFormat::Jpeg: return "jpeg";
    case TImageFormat::Png: return "png";
    // Unknown, and any value outside the enum, falls to the final return.
    case TImageFormat::Unknown: break;
  }
  return "unknown";
}

std::optional<TTextureImage> DecodeTextureImage(std::span<const uint8_t> Bytes,
                                                const std::string& Name, std::string* Problem) {
  std::string ignored;
  // A null Problem is allowed; the messages then go to a local string.
  if (!Problem) Problem = &ignored;
  const TImageFormat format = ImageFormatOf(Bytes, Name);
  switch (format) {
    case TImageFormat::Unknown:
      *Problem = "not an image this program reads (BMP, TGA, PCX, GIF, JPEG, PNG)";
      return std::nullopt;
    case TImageFormat::Pcx:
#ifdef _WIN32
      *Problem = "PCX images are not read by the Windows build";
      return std::nullopt;
#else
      if (!HeaderSizeAllowed(Bytes, format, Problem)) return std::nullopt;
      // An oversized buffer breaks out to DecodeStb, which refuses it with "file too large".
      if (Bytes.size() > static_cast<size_t>(INT32_MAX)) break;
      {
        // The PCX entry leaves its source open.
        SDL_RWops* source = ReadOnly(Bytes);
        // The PCX loader does not close its stream, so it is closed here once the surface exists.
        SDL_Surface* surface = source ? IMG_LoadPCX_RW(source) : nullptr;
        if (source) SDL_RWclose(source);
        return FromSurface(surface, Problem);
      }
#endif
    case TImageFormat::Bmp:
#ifndef _WIN32
      if (!HeaderSizeAllowed(Bytes, format, Problem)) return std::nullopt;
      if (Bytes.size() > static_cast<size_t>(INT32_MAX)) break;
      // Passing 1 makes SDL_LoadBMP_RW close the stream itself. On Windows this case falls through
      // to default and stb.
      return FromSurface(SDL_LoadBMP_RW(ReadOnly(Bytes), 1), Problem);
#endif
    default:
      // GIF, JPEG, PNG and TGA, plus BMP on Windows, go to stb.
      break;
  }
  return DecodeStb(Bytes, Problem);
}

std::vector<uint8_t> EncodePng(const TTextureImage& Image) {
  std::vector<uint8_t> out;
  // A size that disagrees with the Rgba length gives an empty result rather than a read past the
  // buffer.
  if (Image.Width <= 0 || Image.Height <= 0 ||
      Image.Rgba.size() != size_t(Image.Width) * size_t(Image.Height) * 4)
    return out;
  // stb calls this repeatedly with successive pieces of the file, and each piece is appended to
  // out.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  };
  if (!stbi_write_png_to_func(append, &out, Image.Width, Image.Height, 4, Image.Rgba.data(),
                              Image.Width * 4))
    out.clear();
  return out;
}
