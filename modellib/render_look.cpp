// Drawing through a scene look: the renderer's loop with corner normals and
// mapped texture coordinates.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "modellib/corner_normals.h"
#include "modellib/scene.h"
#include "modellib/scene_look.h"
#include "modellib/textures/scene_textures.h"

TShortNormal ShortNormal(const T3DPoint& N) {
  auto fixed = [](float v) {
    // NaN fails both tests and gives 0.
    const float c = v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v == v ? v : 0.0f;
    return static_cast<int16_t>(std::lround(c * 32767.0f));
  };
  return {fixed(N.X), fixed(N.Y), fixed(N.Z)};
}

namespace {

std::vector<TShortNormal> ShortCornerNormals(const TGLTall3DSMesh& scene, const TGL3DSMesh& mesh) {
  const std::vector<T3DPoint> normals = CornerNormals(scene, mesh);
  std::vector<TShortNormal> out(normals.size());
  for (size_t c = 0; c < normals.size(); ++c) out[c] = ShortNormal(normals[c]);
  return out;
}

// Releases the memory, not only the contents.
template <typename TArray>
void GiveUp(TArray& array) {
  TArray().swap(array);
}

// The meshes are the scene's own (FMesh holds pointers): `release` changes
// them, which only MakeSceneLookForDrawing asks for.
TSceneLook MakeLook(const TGLTall3DSMesh& scene, bool release) {
  TSceneLook look;
  look.FCornerNormals.resize(scene.FMesh.size());
  const size_t meshes = std::min<size_t>(std::max(scene.FNumMeshes, 0), scene.FMesh.size());
  for (size_t i = 0; i < meshes; ++i) {
    TGL3DSMesh* mesh = scene.FMesh[i];
    if (!mesh) continue;
    look.FCornerNormals[i] = ShortCornerNormals(scene, *mesh);
    if (release) {
      GiveUp(mesh->FaceNormal);
      GiveUp(mesh->FVNormal);
      GiveUp(mesh->FNormalIndices);
      GiveUp(mesh->FSmoothingGroup);
    }
  }
  look.FTextured.assign(scene.FMaterial.size(), 0);
  look.FMapping.resize(scene.FMaterial.size());
  return look;
}

}  // namespace

TSceneLook MakeSceneLook(const TGLTall3DSMesh& Scene) {
  return MakeLook(Scene, false);
}

TSceneLook MakeSceneLookForDrawing(TGLTall3DSMesh& Scene) { return MakeLook(Scene, true); }

void RefreshCornerNormals(const TGLTall3DSMesh& Scene, TSceneLook& Look) {
  Look.FCornerNormals = MakeLook(Scene, false).FCornerNormals;
}

namespace {

// A texture object holding the picture, bottom row first (texture V runs up,
// as in the files), repeated beyond [0, 1]; 0 when the context refuses it.
GLuint Upload(const TTextureImage& image) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (image.Width > largest || image.Height > largest) return 0;
  std::vector<uint8_t> rows(image.Rgba.size());
  const size_t stride = size_t(image.Width) * 4;
  for (int32_t y = 0; y < image.Height; ++y)
    std::memcpy(&rows[size_t(image.Height - 1 - y) * stride], &image.Rgba[size_t(y) * stride], stride);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (!name) return 0;
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.Width, image.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rows.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return 0;
  }
  return name;
}

}  // namespace

void LoadSceneTextures(TGLTall3DSMesh& Scene, TSceneLook& Look, const std::string& ModelFile,
                       const std::vector<std::string>& SearchPath) {
  Look.FTextured.resize(Scene.FMaterial.size(), 0);
  Look.FMapping.resize(Scene.FMaterial.size());
  const auto files = FindSceneTextures(Scene, ModelFile, SearchPath);
  // Materials that name the same file share one texture object.
  std::map<std::filesystem::path, GLuint> uploaded;
  while (glGetError() != GL_NO_ERROR) {
  }
  for (size_t i = 0; i < files.size(); ++i) {
    TGL3DSMaterial* m = Scene.FMaterial[i];
    if (!files[i] || !m) continue;
    auto it = uploaded.find(*files[i]);
    if (it == uploaded.end()) {
      GLuint name = 0;
      if (std::optional<TTextureImage> image = ReadTextureImage(*m, *files[i], Scene.FWarnings)) {
        name = Upload(*image);
        if (!name)
          Scene.FWarnings.push_back("texture \"" + m->FFileName + "\" of material \"" + m->FName +
                                    "\": larger than this GL context takes");
      }
      it = uploaded.emplace(*files[i], name).first;
    }
    if (!it->second) continue;
    m->FTexture = it->second;
    m->FTexID = static_cast<int32_t>(it->second);
    Look.FTextured[i] = 1;
    Look.FMapping[i] = MaterialMapping(*m);
  }
}

namespace {

// Triangles between two glFlush calls. A software rasterizer keeps every
// triangle of a frame binned until the frame is flushed: tens of megabytes
// for a model of millions of faces, unless it is told to draw what it has.
constexpr size_t kTrianglesPerFlush = size_t{1} << 16;

void RenderMesh(TGLTall3DSMesh& scene, TGL3DSMesh& mesh, const std::vector<TShortNormal>& normals,
                const TSceneLook& look, size_t& unflushed) {
  int64_t MatID = -1;
  const TMappingTransform* mapping = nullptr;
  const size_t faces =
      std::min<size_t>(mesh.FNumIndices < 0 ? 0 : mesh.FNumIndices, mesh.FIndices.size()) / 3;
  static const TGLMap kNoMapping;
  static const TShortNormal kNoNormal;
  // Textured faces are lit white, so that the picture shows in its own
  // colours (the map takes the place of the diffuse colour, as in the
  // modelling programs); the caller's lighting and colour come back after.
  bool whitened = false;
  // Faces of one material go between one glBegin and glEnd; state changes
  // (a material, a flush) close it first, as they must.
  bool open = false;
  auto close = [&open] {
    if (open) glEnd();
    open = false;
  };
  for (size_t f = 0; f < faces; ++f) {
    const uint32_t id = f < mesh.FMatID.size() ? mesh.FMatID[f] : kNoMaterial;
    if (id != MatID) {
      close();
      MatID = id;
      mapping = nullptr;
      if (whitened) {
        glPopAttrib();
        whitened = false;
      }
      if (scene.HasMaterial(static_cast<uint16_t>(id))) {
        TGL3DSMaterial& material = *scene.FMaterial[id];
        material.Apply();
        if (!IgnoreMaterials) {
          if (id < look.FTextured.size() && look.FTextured[id]) {
            mapping = &look.FMapping[id];
            glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
            whitened = true;
            const GLfloat white[4] = {1.0f, 1.0f, 1.0f, material.FTransparency};
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
            glColor4fv(white);
          } else {
            // A texture map whose image was not loaded draws in its colour.
            glDisable(GL_TEXTURE_2D);
          }
        }
      }
    }
    const uint16_t k[3] = {mesh.FIndices[3 * f], mesh.FIndices[3 * f + 1],
                           mesh.FIndices[3 * f + 2]};
    const size_t vertices = mesh.FVertex.size();
    if (k[0] >= vertices || k[1] >= vertices || k[2] >= vertices) continue;
    if (!open) glBegin(GL_TRIANGLES);
    open = true;
    for (size_t j = 0; j < 3; ++j) {
      const TShortNormal& n = 3 * f + j < normals.size() ? normals[3 * f + j] : kNoNormal;
      glNormal3sv(&n.X);
      const TGLMap& m = k[j] < mesh.FMapping.size() ? mesh.FMapping[k[j]] : kNoMapping;
      const TGLMap t = mapping ? mapping->Apply(m) : m;
      glTexCoord2f(t.TU, t.TV);
      glVertex3fv(&mesh.FVertex[k[j]].X);
    }
    if (++unflushed == kTrianglesPerFlush) {
      close();
      glFlush();
      unflushed = 0;
    }
  }
  close();
  if (whitened) glPopAttrib();
}

}  // namespace

void RenderSceneLook(TGLTall3DSMesh& Scene, const TSceneLook& Look) {
  static const std::vector<TShortNormal> kNone;
  size_t unflushed = 0;
  const int64_t n = std::min<int64_t>(Scene.FNumMeshes, static_cast<int64_t>(Scene.FRenderOrder.size()));
  for (int64_t m = 0; m < n; ++m) {
    const int32_t i = Scene.FRenderOrder[m];
    if (i < 0 || static_cast<size_t>(i) >= Scene.FMesh.size() || !Scene.FMesh[i]) continue;
    const size_t at = static_cast<size_t>(i);
    RenderMesh(Scene, *Scene.FMesh[at], at < Look.FCornerNormals.size() ? Look.FCornerNormals[at] : kNone,
               Look, unflushed);
  }
}
