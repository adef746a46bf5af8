// Decoding texture images: every format from files built in code, the size
// limit checked before any decoder allocates, and damaged files refused with
// a reason instead of a crash.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "modellib/textures/texture_image.h"
#include "tests/support/bmp_writer.h"
#include "tests/textures/image_files.h"

namespace {

using imagefiles::TPicture;

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Four colours in blocks of 8 x 8 (so that JPEG keeps them nearly exact), 24
// x 16 pixels, the top-left block half transparent where the format has alpha.
TPicture Blocks(bool alpha) {
  const uint32_t colours[4] = {0xFFD02010, 0xFF10C030, 0xFF2040E0, 0xFFF0F0F0};
  TPicture p{24, 16, {}};
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) {
      uint32_t c = colours[(x / 8 + y / 8) % 4];
      if (alpha && x < 8 && y < 8) c = (c & 0xFFFFFF) | 0x80000000u;
      p.Argb.push_back(c);
    }
  }
  return p;
}

std::string PngOf(const TPicture& p) {
  TTextureImage image{p.Width, p.Height, {}};
  for (uint32_t c : p.Argb) {
    image.Rgba.insert(image.Rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
  }
  const std::vector<uint8_t> png = EncodePng(image);
  return std::string(png.begin(), png.end());
}

std::string JpegOf(const TPicture& p) {
  std::vector<uint8_t> rgb;
  for (uint32_t c : p.Argb) rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  std::string out;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
  };
  stbi_write_jpg_to_func(append, &out, p.Width, p.Height, 3, rgb.data(), 100);
  return out;
}

// The BMP writer's picture of the same colours, and its file in a layout.
std::string BmpOf(const TPicture& p, const bmpwriter::Format& format) {
  const bool indexed = format.bitsPerPixel <= 8;
  std::vector<uint32_t> table;
  for (uint32_t c : p.Argb) {
    if (std::find(table.begin(), table.end(), c & 0xFFFFFF) == table.end()) table.push_back(c & 0xFFFFFF);
  }
  auto value = [&](int x, int y) -> uint32_t {
    const uint32_t c = p.At(x, y) & 0xFFFFFF;
    if (!indexed) return c;
    // A one-bit table holds two colours: the picture's first two.
    const uint32_t i = uint32_t(std::find(table.begin(), table.end(), c) - table.begin());
    return format.bitsPerPixel == 1 ? i % 2 : i;
  };
  bmpwriter::Picture picture = bmpwriter::Make(p.Width, p.Height, value, indexed ? table : std::vector<uint32_t>{});
  return bmpwriter::Encode(picture, format);
}

struct TCase {
  std::string Name;       // the file's name: TGA and PCX are known by it
  std::string Bytes;
  TPicture Expected;      // 0xAARRGGBB
  TImageFormat Format;
  int Tolerance = 0;      // per channel, for lossy coding
  bool CheckAlpha = true;
};

std::vector<TCase> Cases() {
  const TPicture opaque = Blocks(false), translucent = Blocks(true);
  std::vector<TCase> cases = {
      {"a.png", PngOf(translucent), translucent, TImageFormat::Png},
      {"a.jpg", JpegOf(opaque), opaque, TImageFormat::Jpeg, 12},
      {"a.gif", imagefiles::Gif(opaque), opaque, TImageFormat::Gif},
      {"a.tga", imagefiles::Tga(translucent, false), translucent, TImageFormat::Tga},
      {"b.TGA", imagefiles::Tga(translucent, true), translucent, TImageFormat::Tga},
  };
#ifndef _WIN32
  cases.push_back({"a.pcx", imagefiles::Pcx(opaque), opaque, TImageFormat::Pcx});
#endif
  struct TBmp {
    int Bits;
    bmpwriter::Compression Compression;
    int Header;
  } bmps[] = {{24, bmpwriter::Compression::Rgb, 40}, {32, bmpwriter::Compression::Rgb, 40},
              {8, bmpwriter::Compression::Rgb, 40},  {4, bmpwriter::Compression::Rgb, 40},
              {24, bmpwriter::Compression::Rgb, 12}, {24, bmpwriter::Compression::Rgb, 124},
#ifndef _WIN32
              // Run-length files: the platform's bitmap reader takes them.
              {8, bmpwriter::Compression::Rle8, 40}, {4, bmpwriter::Compression::Rle4, 40},
#endif
  };
  for (const TBmp& b : bmps) {
    bmpwriter::Format format;
    format.bitsPerPixel = b.Bits;
    format.compression = b.Compression;
    format.headerSize = b.Header;
    cases.push_back({"bmp" + std::to_string(b.Bits) + "-" + std::to_string(b.Header) + ".bmp",
                     BmpOf(opaque, format), opaque, TImageFormat::Bmp, 0, false});
  }
  return cases;
}

TEST(DecodeTextureImage, EveryFormatGivesItsPictureTopRowFirst) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ImageFormatOf(Bytes(c.Bytes), c.Name), c.Format);
    std::string problem;
    const std::optional<TTextureImage> image = DecodeTextureImage(Bytes(c.Bytes), c.Name, &problem);
    ASSERT_TRUE(image) << problem;
    ASSERT_EQ(image->Width, c.Expected.Width);
    ASSERT_EQ(image->Height, c.Expected.Height);
    ASSERT_EQ(image->Rgba.size(), size_t(image->Width) * size_t(image->Height) * 4);
    int worst = 0;
    for (int y = 0; y < image->Height; ++y) {
      for (int x = 0; x < image->Width; ++x) {
        const uint32_t e = c.Expected.At(x, y);
        const uint8_t* got = &image->Rgba[(size_t(y) * size_t(image->Width) + size_t(x)) * 4];
        const int want[4] = {int(e >> 16 & 0xFF), int(e >> 8 & 0xFF), int(e & 0xFF), int(e >> 24)};
        for (int k = 0; k < (c.CheckAlpha ? 4 : 3); ++k) worst = std::max(worst, std::abs(got[k] - want[k]));
      }
    }
    EXPECT_LE(worst, c.Tolerance);
  }
}

TEST(DecodeTextureImage, DamagedFilesAreRefusedWithAReasonNeverReadPast) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    // Every prefix in a buffer of exactly its size: decoded or refused, and
    // a refusal says why.
    for (size_t n = 0; n < c.Bytes.size(); n += n < 64 ? 1 : 7) {
      const std::vector<uint8_t> prefix(c.Bytes.begin(), c.Bytes.begin() + long(n));
      std::string problem;
      const std::optional<TTextureImage> image = DecodeTextureImage(prefix, c.Name, &problem);
      if (image) {
        EXPECT_EQ(image->Rgba.size(), size_t(image->Width) * size_t(image->Height) * 4);
      } else {
        EXPECT_FALSE(problem.empty()) << n;
      }
    }
  }
  // A signature followed by nothing usable.
  std::string problem;
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(40, '\x7f');
  EXPECT_FALSE(DecodeTextureImage(Bytes(png), "x.png", &problem));
  EXPECT_EQ(problem.rfind("corrupt or unsupported", 0), 0u) << problem;
  EXPECT_FALSE(DecodeTextureImage(Bytes("plain text"), "x.txt", &problem));
  EXPECT_EQ(problem, "not an image this program reads (BMP, TGA, PCX, GIF, JPEG, PNG)");
}

TEST(DecodeTextureImage, SizesBeyondTheLimitAreRefusedBeforeDecoding) {
  // Headers that claim more pixels than the limit allows, over a few bytes of
  // data: nothing the size of the claim may be allocated.
  const TPicture small = Blocks(false);
  auto patch16 = [](std::string s, size_t at, unsigned v) {
    return s.replace(at, 2, {char(v & 0xFF), char(v >> 8)});
  };
  auto patch32be = [](std::string s, size_t at, uint32_t v) {
    return s.replace(at, 4, {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)});
  };
  bmpwriter::Format bmp24;
  std::string bmp = BmpOf(small, bmp24);
  bmp = patch16(patch16(bmp, 18, 40000), 22, 40000);
  struct {
    std::string Name, Bytes;
    bool OurLimit;  // false where the decoder's own header check refuses it first
  } cases[] = {
      {"big.png", patch32be(patch32be(PngOf(small), 16, 40000), 20, 40000), false},
      {"wide.png", patch32be(PngOf(small), 16, 20000), true},
      {"big.tga", patch16(patch16(imagefiles::Tga(small, false), 12, 65535), 14, 65535), true},
      {"big.gif", patch16(patch16(imagefiles::Gif(small), 6, 65535), 8, 65535), true},
      {"big.bmp", bmp, true},
#ifndef _WIN32
      {"big.pcx", patch16(patch16(imagefiles::Pcx(small), 8, 65535), 10, 65535), true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string problem;
    EXPECT_FALSE(DecodeTextureImage(Bytes(c.Bytes), c.Name, &problem));
    if (c.OurLimit) {
      EXPECT_NE(problem.find("more than this program takes"), std::string::npos) << problem;
    } else {
      EXPECT_FALSE(problem.empty());
    }
  }
}

TEST(EncodePng, GivesBackThePictureItWasGiven) {
  const TPicture p = Blocks(true);
  const std::string png = PngOf(p);
  const std::optional<TTextureImage> image = DecodeTextureImage(Bytes(png), "a.png", nullptr);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width, p.Width);
  EXPECT_EQ(image->Rgba[3], 0x80);
  EXPECT_TRUE(EncodePng(TTextureImage{2, 2, std::vector<uint8_t>(15)}).empty());
}

}  // namespace
