// How a model looked in the program that made it, for drawing: normals per
// face corner from its smoothing groups (or the ones it stores) and its
// materials' texture images with their mapping. `viewer MODEL` and modelshot
// draw through it; the scene itself is not changed, apart from the GL
// texture names its textured materials take (FTexture, FTexID).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modellib/textures/mapping_transform.h"
#include "modellib/types.h"

class TGLTall3DSMesh;

// A unit normal in 16-bit fixed point (32767 = 1), as glNormal3sv takes it:
// half the memory of three floats, and finer than lighting can show.
struct TShortNormal {
  int16_t X = 0, Y = 0, Z = 0;
  bool operator==(const TShortNormal&) const = default;
};

// N (each coordinate in [-1, 1]; beyond is clamped, NaN gives 0) rounded to
// the nearest step.
TShortNormal ShortNormal(const T3DPoint& N);

struct TSceneLook {
  // Per entry of the scene's FMesh: CornerNormals of that mesh (empty for an
  // empty entry).
  std::vector<std::vector<TShortNormal>> FCornerNormals;
  // Per entry of FMaterial: whether a texture image is bound to it, and the
  // map of its texture coordinates.
  std::vector<uint8_t> FTextured;
  std::vector<TMappingTransform> FMapping;
};

// Corner normals of every mesh; no texture. Needs no GL context. Call again
// after vertices move (a pose).
TSceneLook MakeSceneLook(const TGLTall3DSMesh& Scene);

// Makes the look's corner normals again from the scene as it stands: after
// a pose has moved its vertices (and turned its stored normals), or a frame
// of keyframer motion has put placed copies in its FMesh. The textures stay.
void RefreshCornerNormals(const TGLTall3DSMesh& Scene, TSceneLook& Look);

// MakeSceneLook for a scene that is only drawn from now on and never moves
// (a static model in a viewer, one picture): each mesh gives up the arrays
// its corner normals come from and drawing does not use (FaceNormal,
// FVNormal, FNormalIndices, FSmoothingGroup) as soon as its normals are made.
// The look then takes less memory than those arrays did, at every step. The
// scene draws through the look only: TGLTall3DSMesh::Render, poses and the
// writers need the arrays given up.
TSceneLook MakeSceneLookForDrawing(TGLTall3DSMesh& Scene);

// Finds, decodes and uploads into the current GL context the texture image of
// every textured material (FindTexture's rules from ModelFile's folder, then
// SearchPath), giving each its GL name in FTexture and FTexID. What is not
// found or cannot be decoded leaves its material untextured and adds a
// warning to Scene.FWarnings.
void LoadSceneTextures(TGLTall3DSMesh& Scene, TSceneLook& Look, const std::string& ModelFile,
                       const std::vector<std::string>& SearchPath);

// Draws the scene in render order like TGLTall3DSMesh::Render, but with a
// normal per face corner and, for materials with a bound texture, their
// texture coordinates through the material's mapping.
void RenderSceneLook(TGLTall3DSMesh& Scene, const TSceneLook& Look);
