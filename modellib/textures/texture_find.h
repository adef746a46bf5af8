// Finding the image file a material names, as users' files are laid out: a
// name written on another machine (a Windows path, another letter case) still
// finds the file beside the model.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The first existing regular file, trying in turn:
// 1. Name as stored, relative to ModelFile's folder (backslashes read as
//    folder separators);
// 2. the same in another letter case (ASCII letters folded, each folder step
//    and the file);
// 3. the last component of Name (after the last '\' or '/', which drops
//    "C:\MAPS\", "..\images\" or ".\") in the model's folder, in any case;
// 4. that component in a folder named "textures", "maps" or "images" (in any
//    case) in the model's folder, then in its parent;
// 5. that component in each folder of SearchPath, in order.
// Name is Windows-1252 text from a model file, compared with the system's
// UTF-8 names. Empty when Name is empty or none exists. The result is the path as composed
// from ModelFile's folder (or the SearchPath entry), with the letter case
// found on disk.
std::optional<std::filesystem::path> FindTexture(const std::string& ModelFile,
                                                 const std::string& Name,
                                                 const std::vector<std::string>& SearchPath);

// Where a found texture lies, relative to ModelFile's folder ("maps/wood.bmp",
// "../textures/a.png"), with forward slashes, in UTF-8.
std::string TexturePathFromModel(const std::string& ModelFile, const std::filesystem::path& Found);
