#include "modellib/textures/texture_find.h"

#include <system_error>

#include "modellib/io/text.h"

namespace fs = std::filesystem;

namespace {

// A path from UTF-8 text, whatever the system's own narrow encoding.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool SameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The entry of folder whose name equals name with ASCII letters folded; the
// exact spelling wins over others.
std::optional<fs::path> EntryFolded(const fs::path& folder, const std::string& name) {
  const fs::path exact = folder / PathOf(name);
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  std::optional<fs::path> found;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string entry = Utf8Of(it->path().filename());
    // The first in name order, so that the result does not depend on the
    // order the system lists a folder in.
    if (SameFolded(entry, name) && (!found || entry < Utf8Of(found->filename())))
      found = folder / PathOf(entry);
  }
  return found;
}

// Name's folder steps under folder, each matched in any letter case.
std::optional<fs::path> PathFolded(const fs::path& folder, const std::vector<std::string>& steps) {
  fs::path at = folder;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& step = steps[i];
    if (step == "." || step.empty()) continue;
    if (step == "..") {
      at /= "..";
      continue;
    }
    std::optional<fs::path> next = EntryFolded(at, step);
    if (!next) return std::nullopt;
    at = *next;
  }
  return at;
}

std::vector<std::string> Steps(const std::string& name) {
  std::vector<std::string> steps(1);
  for (char c : name) {
    if (c == '\\' || c == '/') {
      steps.emplace_back();
    } else {
      steps.back() += c;
    }
  }
  return steps;
}

std::optional<fs::path> FileFolded(const fs::path& folder, const std::string& name) {
  if (!IsFolder(folder.empty() ? fs::path(".") : folder)) return std::nullopt;
  std::optional<fs::path> p = EntryFolded(folder, name);
  if (p && IsFile(*p)) return p;
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> FindTexture(const std::string& ModelFile, const std::string& Name,
                                    const std::vector<std::string>& SearchPath) {
  if (Name.empty()) return std::nullopt;
  const fs::path folder = fs::path(ModelFile).parent_path();
  // Names inside model files are Windows-1252; the system's are UTF-8.
  const std::vector<std::string> steps = Steps(Windows1252ToUtf8(Name));
  const std::string& last = steps.back();
  if (last.empty()) return std::nullopt;
  // A drive letter or a leading separator makes the stored path one of
  // another machine: only its last component can be found here.
  const bool relative = !(Name[0] == '\\' || Name[0] == '/' ||
                          (Name.size() > 1 && Name[1] == ':'));
  if (relative) {
    fs::path stored = folder;
    for (const std::string& s : steps) stored /= PathOf(s);
    if (IsFile(stored)) return stored;
    if (std::optional<fs::path> p = PathFolded(folder, steps); p && IsFile(*p)) return p;
  }
  if (std::optional<fs::path> p = FileFolded(folder, last)) return p;
  const fs::path parent = folder.empty() ? fs::path("..") : folder / "..";
  for (const fs::path& base : {folder, parent}) {
    for (const char* sub : {"textures", "maps", "images"}) {
      std::optional<fs::path> dir = EntryFolded(base, sub);
      if (!dir || !IsFolder(*dir)) continue;
      if (std::optional<fs::path> p = FileFolded(*dir, last)) return p;
    }
  }
  for (const std::string& dir : SearchPath) {
    if (std::optional<fs::path> p = FileFolded(fs::path(dir), last)) return p;
  }
  return std::nullopt;
}

std::string TexturePathFromModel(const std::string& ModelFile, const fs::path& Found) {
  std::error_code ec;
  fs::path folder = fs::absolute(fs::path(ModelFile), ec).parent_path();
  fs::path found = fs::absolute(Found, ec);
  fs::path relative = found.lexically_normal().lexically_relative(folder.lexically_normal());
  if (relative.empty()) relative = found.lexically_normal();
  const std::u8string text = relative.generic_u8string();
  return std::string(text.begin(), text.end());
}
