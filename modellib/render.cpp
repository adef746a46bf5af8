// Immediate-mode drawing of a scene: one glBegin/glEnd per triangle with a
// flat face normal, the material switched only when it changes.
#include <GL/gl.h>

#include <algorithm>

#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/scene_look.h"

#ifdef _WIN32
#include <GL/glext.h>

namespace {
// opengl32 exports OpenGL 1.1 only; glActiveTexture (1.3) comes from the
// driver. Every context of a process has the same driver here, so the
// address is looked up once. Without it there is only one texture unit.
void glActiveTexture(GLenum unit) {
  static const auto proc = reinterpret_cast<PFNGLACTIVETEXTUREPROC>(
      reinterpret_cast<void*>(wglGetProcAddress("glActiveTexture")));
  if (proc) proc(unit);
}
}  // namespace
#endif

void TGL3DSMaterial::Apply() {
  if (IgnoreMaterials) return;
  glDisable(GL_TEXTURE_2D);
  float r, g, b;
  if (FIsAmbient) {
    r = FAmbR / 2.0f, g = FAmbG / 2.0f, b = FAmbB / 2.0f;
  } else {
    r = FDifR / 2.0f, g = FDifG / 2.0f, b = FDifB / 2.0f;
  }
  glDisable(GL_BLEND);
  glColor4f(r, g, b, FTransparency);
  if (FTransparency < 1.0f) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  if (FHasTextureMap) {
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, FTexture);
  }
  if (FTwoSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
}

void TGL3DSMesh::Render() {
  auto* scene = dynamic_cast<TGLTall3DSMesh*>(Owner());
  // -1 is a value no face carries (FMatID entries are 16-bit), so the first
  // face always applies its own material, whatever index it names.
  int64_t MatID = -1;
  size_t faces = std::min<size_t>(FNumIndices < 0 ? 0 : FNumIndices, FIndices.size()) / 3;
  static const TGLMap kNoMapping;
  static const T3DPoint kNoNormal;
  for (size_t f = 0; f < faces; ++f) {
    uint32_t id = f < FMatID.size() ? FMatID[f] : kNoMaterial;
    if (id != MatID) {
      MatID = id;
      // A face whose index names no material is drawn with the current state.
      if (scene && scene->HasMaterial(static_cast<uint16_t>(id)))
        scene->FMaterial[id]->Apply();
    }
    // Corners whose index lies outside the vertices are not drawn at all:
    // the whole triangle is skipped.
    uint16_t k[3] = {FIndices[3 * f], FIndices[3 * f + 1], FIndices[3 * f + 2]};
    if (k[0] >= FVertex.size() || k[1] >= FVertex.size() || k[2] >= FVertex.size()) continue;
    const T3DPoint& n = f < FaceNormal.size() ? FaceNormal[f] : kNoNormal;
    glBegin(GL_TRIANGLES);
    glNormal3f(n.X, n.Y, n.Z);
    for (uint16_t v : k) {
      const TGLMap& m = v < FMapping.size() ? FMapping[v] : kNoMapping;
      glTexCoord2f(m.TU, m.TV);
      glVertex3fv(&FVertex[v].X);
    }
    glEnd();
  }
}

void TGLTall3DSMesh::Render() {
  int64_t n = std::min<int64_t>(FNumMeshes, static_cast<int64_t>(FRenderOrder.size()));
  for (int64_t m = 0; m < n; ++m) {
    int32_t i = FRenderOrder[m];
    if (i >= 0 && static_cast<size_t>(i) < FMesh.size() && FMesh[i]) FMesh[i]->Render();
  }
}

void TGL3DSModel::PutModel3DS() {
  glCullFace(GL_FRONT);
  // Tested on every call: a model whose file is removed stops being drawn.
  if (FileExists(FileName) && Scene) {
    if (FLook) {
      RenderSceneLook(*Scene, *FLook);
    } else {
      Scene->Render();
    }
  }
  glCullFace(GL_BACK);
}
