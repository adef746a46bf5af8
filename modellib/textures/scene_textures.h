// The texture images of a scene's materials: where their files are and what
// they hold. Loading never calls this; programs that show or export a model
// do, once it is loaded.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "modellib/textures/texture_image.h"

class TGLTall3DSMesh;
class TGL3DSMaterial;

// True when the material has a texture map that names a file.
bool NamesTexture(const TGL3DSMaterial& Material);

// Per entry of Scene.FMaterial, the file FindTexture finds for the texture map
// (none for a material without one). Each textured material whose file is not
// found adds the warning `texture "NAME" of material "MATERIAL" not found` to
// Warnings (the scene's FWarnings, or a writer's list).
std::vector<std::optional<std::filesystem::path>> FindSceneTextures(
    const TGLTall3DSMesh& Scene, const std::string& ModelFile,
    const std::vector<std::string>& SearchPath, std::vector<std::string>& Warnings);
// The same, the warnings going to Scene.FWarnings.
std::vector<std::optional<std::filesystem::path>> FindSceneTextures(
    TGLTall3DSMesh& Scene, const std::string& ModelFile, const std::vector<std::string>& SearchPath);

// The bytes of a found texture file, or none with the warning
// `texture "NAME" of material "MATERIAL": PROBLEM` added to Warnings.
std::optional<std::vector<uint8_t>> ReadTextureFile(const TGL3DSMaterial& Material,
                                                    const std::filesystem::path& File,
                                                    std::vector<std::string>& Warnings);

// The decoded picture of a found texture file, or none with the same warning.
std::optional<TTextureImage> ReadTextureImage(const TGL3DSMaterial& Material,
                                              const std::filesystem::path& File,
                                              std::vector<std::string>& Warnings);
