/*
 * Recognises one texture option at argv[i] and stores it in Options, moving i past a value given
 * as a separate argument.
 */
#include "tools/support/texture_options.h"

#include <string_view>

TOptionTaken TakeTextureOption(int argc, char** argv, int& i, TTextureOptions& Options,
                               bool AllowNoTextures) {
  const std::string_view arg = argv[i];
  constexpr std::string_view kPath = "--texture-path";
  if (AllowNoTextures && arg == "--no-textures") {
    Options.Textures = false;
    return TOptionTaken::Yes;
  }
  if (arg == kPath) {
    // The value is the next argument; when there is none, the caller gets MissingValue and i stays
    // unchanged.
    if (i + 1 >= argc) return TOptionTaken::MissingValue;
    Options.SearchPath.emplace_back(argv[++i]);
    return TOptionTaken::Yes;
  }
  // The '=' test keeps a longer word such as --texture-paths from matching; "--texture-path="
  // alone adds an empty entry.
  if (arg.size() > kPath.size() && arg.substr(0, kPath.size()) == kPath &&
      arg[kPath.size()] == '=') {
    Options.SearchPath.emplace_back(arg.substr(kPath.size() + 1));
    return TOptionTaken::Yes;
  }
  return TOptionTaken::No;
}
