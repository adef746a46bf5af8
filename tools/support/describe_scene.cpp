#include "tools/support/describe_scene.h"

#include "modellib/corner_normals.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tools/support/describe_skeleton.h"
#include "tools/support/describe_text.h"
#include "tools/support/json_writer.h"

namespace {

template <typename Items, typename F>
void Array(TJsonWriter& json, const Items& items, F each) {
  json.BeginArray();
  for (const auto& item : items) each(item);
  json.EndArray();
}

void WriteMeshJson(TJsonWriter& json, const TGLTall3DSMesh& scene, const TGL3DSMesh& m,
                   bool full) {
  json.BeginObject();
  json.Key("name").String(m.FName);
  json.Key("vertices").Integer(m.FNumVertex);
  json.Key("faces").Integer(m.FNumIndices / 3);
  json.Key("materials").BeginCompactArray();
  for (const std::string& name : m.FMatName) json.String(name);
  json.EndArray();
  json.Key("pivot").Point(m.FPivot);
  json.Key("min").Point(m.FMinimum);
  json.Key("max").Point(m.FMaximum);
  if (full) {
    auto point = [&json](const T3DPoint& p) { json.Point(p); };
    json.Key("vertex");
    Array(json, m.FVertex, point);
    json.Key("indices").BeginCompactArray();
    for (uint16_t i : m.FIndices) json.Integer(i);
    json.EndArray();
    json.Key("mat_id").BeginCompactArray();
    for (uint16_t i : m.FMatID) json.Integer(i);
    json.EndArray();
    json.Key("face_normal");
    Array(json, m.FaceNormal, point);
    json.Key("vnormal");
    Array(json, m.FVNormal, point);
    json.Key("mapping");
    Array(json, m.FMapping, [&json](const TGLMap& t) {
      json.BeginCompactArray().Number(t.TU).Number(t.TV).EndArray();
    });
    json.Key("corner_normals");
    Array(json, CornerNormals(scene, m), point);
  }
  json.EndObject();
}

void WriteMaterialJson(TJsonWriter& json, const TGL3DSMaterial* m,
                       const std::optional<std::string>& textureFile) {
  if (!m) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("name").String(m->FName);
  json.Key("ambient").Colour(m->FAmbR, m->FAmbG, m->FAmbB);
  json.Key("diffuse").Colour(m->FDifR, m->FDifG, m->FDifB);
  json.Key("specular").Colour(m->FSpcR, m->FSpcG, m->FSpcB);
  json.Key("transparency").Number(m->FTransparency);
  json.Key("two_sided").Bool(m->FTwoSided);
  json.Key("texture").String(m->FFileName);
  json.Key("bump_map").String(m->FBumpMapFileName);
  json.Key("texture_file");
  textureFile ? void(json.FileName(*textureFile)) : void(json.Null());
  json.EndObject();
}

}  // namespace

void WriteSkeletonsJson(TJsonWriter& json, const TGLTall3DSMesh& scene, bool full) {
  json.BeginArray();
  for (const TGLSkeleton* s : scene.FSkeleton) {
    if (s) {
      WriteSkeletonJson(json, *s, full);
    } else {
      json.Null();
    }
  }
  json.EndArray();
}

void WriteSceneJson(TJsonWriter& json, const TGLTall3DSMesh& scene, bool full,
                    const std::vector<std::optional<std::string>>& textureFiles) {
  json.Key("type").Integer(scene.FType);
  json.Key("num_meshes").Integer(scene.FNumMeshes);
  json.Key("num_materials").Integer(scene.FNumMaterials);
  json.Key("meshes").BeginArray();
  for (const TGL3DSMesh* m : scene.FMesh) {
    if (m) {
      WriteMeshJson(json, scene, *m, full);
    } else {
      json.Null();
    }
  }
  json.EndArray();
  json.Key("materials").BeginArray();
  for (size_t i = 0; i < scene.FMaterial.size(); ++i)
    WriteMaterialJson(json, scene.FMaterial[i],
                      i < textureFiles.size() ? textureFiles[i] : std::optional<std::string>());
  json.EndArray();
  json.Key("render_order").BeginCompactArray();
  for (int32_t i : scene.FRenderOrder) json.Integer(i);
  json.EndArray();
  json.Key("min").Point(scene.FMinimum);
  json.Key("max").Point(scene.FMaximum);
  json.Key("skeletons");
  WriteSkeletonsJson(json, scene, full);
}

void SceneText(TSpilledText& out, const TGLTall3DSMesh& scene, bool full) {
  auto line = [&out](const std::string& s) { out.Add(s + "\n"); };
  line("type: " + std::to_string(scene.FType));
  line("meshes: " + std::to_string(scene.FNumMeshes) + " of " + std::to_string(scene.FMesh.size()) +
       " objects");
  line("materials: " + std::to_string(scene.FNumMaterials));
  line("box: " + PointText(scene.FMinimum) + " - " + PointText(scene.FMaximum));
  out.Add("render order:");
  for (int32_t i : scene.FRenderOrder) out.Add(" " + std::to_string(i));
  out.Add("\n");
  for (size_t i = 0; i < scene.FMesh.size(); ++i) {
    const TGL3DSMesh* m = scene.FMesh[i];
    if (!m) {
      line("mesh " + std::to_string(i) + ": none");
      continue;
    }
    std::string s = "mesh " + std::to_string(i) + " " + QuotedName(m->FName) + ": " +
                    std::to_string(m->FNumVertex) + " vertices, " +
                    std::to_string(m->FNumIndices / 3) + " faces";
    std::string names;
    for (const std::string& n : m->FMatName) names += (names.empty() ? "" : ", ") + QuotedName(n);
    if (!names.empty()) s += ", materials " + names;
    s += "; pivot " + PointText(m->FPivot) + "; box " + PointText(m->FMinimum) + " - " +
         PointText(m->FMaximum);
    line(s);
    if (!full) continue;
    for (size_t v = 0; v < m->FVertex.size(); ++v) {
      std::string vs = "  vertex " + std::to_string(v) + " " + PointText(m->FVertex[v]);
      if (v < m->FVNormal.size()) vs += " normal " + PointText(m->FVNormal[v]);
      if (v < m->FMapping.size())
        vs += " mapping (" + NumberText(m->FMapping[v].TU) + ", " + NumberText(m->FMapping[v].TV) +
              ")";
      line(vs);
    }
    for (size_t f = 0; 3 * f + 2 < m->FIndices.size(); ++f) {
      std::string fs = "  face " + std::to_string(f) + " " + std::to_string(m->FIndices[3 * f]) +
                       " " + std::to_string(m->FIndices[3 * f + 1]) + " " +
                       std::to_string(m->FIndices[3 * f + 2]);
      if (f < m->FMatID.size()) fs += " material " + std::to_string(m->FMatID[f]);
      if (f < m->FaceNormal.size()) fs += " normal " + PointText(m->FaceNormal[f]);
      line(fs);
    }
  }
  for (size_t i = 0; i < scene.FMaterial.size(); ++i) {
    const TGL3DSMaterial* m = scene.FMaterial[i];
    if (!m) {
      line("material " + std::to_string(i) + ": none");
      continue;
    }
    std::string s = "material " + std::to_string(i) + " " + QuotedName(m->FName) + ": ambient " +
                    PointText({m->FAmbR, m->FAmbG, m->FAmbB}) + ", diffuse " +
                    PointText({m->FDifR, m->FDifG, m->FDifB}) + ", specular " +
                    PointText({m->FSpcR, m->FSpcG, m->FSpcB}) + ", transparency " +
                    NumberText(m->FTransparency);
    if (m->FTwoSided) s += ", two-sided";
    if (!m->FFileName.empty()) s += ", texture " + QuotedName(m->FFileName);
    if (!m->FBumpMapFileName.empty()) s += ", bump map " + QuotedName(m->FBumpMapFileName);
    line(s);
  }
  line("skeletons: " + std::to_string(scene.FSkeleton.size()));
  for (const TGLSkeleton* s : scene.FSkeleton) {
    if (s) SkeletonText(out, *s, full);
  }
}
