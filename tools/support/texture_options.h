// The texture options every tool takes: --texture-path DIR (repeatable:
// folders searched after the model's own) and, where pictures are drawn,
// --no-textures.
#pragma once

#include <string>
#include <vector>

struct TTextureOptions {
  std::vector<std::string> SearchPath;
  bool Textures = true;
};

enum class TOptionTaken { No, Yes, MissingValue };

// Takes argv[i] when it is "--texture-path DIR", "--texture-path=DIR" or (with
// AllowNoTextures) "--no-textures", moving i past a separate value.
TOptionTaken TakeTextureOption(int argc, char** argv, int& i, TTextureOptions& Options,
                               bool AllowNoTextures);

// The help lines of the options.
inline constexpr const char* kTexturePathHelp =
    "  --texture-path DIR  a folder to look in for texture images when they are not\n"
    "                 beside the model (nor in its or its parent's textures, maps or\n"
    "                 images folder); may be given more than once\n";
inline constexpr const char* kNoTexturesHelp =
    "  --no-textures  draw textured materials in their colour, without the image\n";
