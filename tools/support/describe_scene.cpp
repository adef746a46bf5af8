/*
 * Turns a loaded scene into either JSON through a TJsonWriter or plain text lines through a
 * TSpilledText, reporting the same header counts, meshes, materials, render order, skeletons and
 * keyframer. With full set, both add per-vertex and per-face data. When a frame is given,
 * PosedBoxes runs once up front and its result is indexed by mesh position, so it must exist
 * before the mesh loop reads posed[i]. WriteSceneJson only writes keys, so the caller must already
 * have an object open. Skeletons are handed to the describe_skeleton helpers.
 */
#include "tools/support/describe_scene.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "modellib/corner_normals.h"
#include "modellib/scene.h"
#include "modellib/skeleton/keyframer.h"
#include "modellib/skeleton/pose.h"
#include "modellib/skeleton/skeleton.h"
#include "tools/support/describe_skeleton.h"
#include "tools/support/describe_text.h"
#include "tools/support/json_writer.h"

namespace {

// Writes items as one JSON array by calling each per item; every caller's callback writes exactly
// one value, which keeps the array well formed.
template <typename Items, typename F>
void Array(TJsonWriter& json, const Items& items, F each) {
  json.BeginArray();
  for (const auto& item : items) each(item);
  json.EndArray();
}

using TBox = std::optional<std::pair<T3DPoint, T3DPoint>>;

// Per entry of FMesh, the box of its placements at the frame that are not
// hidden: of the vertices its faces use (all of them when it has no faces).
std::vector<TBox> PosedBoxes(const TGLTall3DSMesh& scene, double frame) {
  // Sized to FMesh so p.Mesh indexes it directly; an entry stays empty when its mesh has no
  // visible placement at the frame.
  std::vector<TBox> boxes(scene.FMesh.size());
  // Boxes are keyed by mesh index, not by placement, so a mesh placed several times gets one box
  // covering all its visible placements.
  ForEachPlacedMesh(scene, frame, [&](const TPlacedMesh& p) {
    if (p.Hidden) return;
    const TGL3DSMesh& mesh = *scene.FMesh[static_cast<size_t>(p.Mesh)];
    TBox& box = boxes[static_cast<size_t>(p.Mesh)];
    auto add = [&](const T3DPoint& v) {
      // The first vertex seeds both corners, so one vertex alone gives a zero-size box.
      if (!box) {
        box = std::pair{v, v};
        return;
      }
      box->first = {std::min(box->first.X, v.X), std::min(box->first.Y, v.Y),
                    std::min(box->first.Z, v.Z)};
      box->second = {std::max(box->second.X, v.X), std::max(box->second.Y, v.Y),
                     std::max(box->second.Z, v.Z)};
    };
    // FNumIndices is clamped to 0..FIndices.size(). For example, -3 gives 0, and 12 with only 9
    // stored indices gives 9. It counts indices, not faces.
    const size_t faces = std::min<size_t>(std::max(mesh.FNumIndices, 0), mesh.FIndices.size());
    // With fewer than 3 indices there is no whole face, so every posed vertex counts instead.
    // Indices past p.Vertices are skipped.
    if (faces >= 3) {
      for (size_t i = 0; i < faces; ++i)
        if (mesh.FIndices[i] < p.Vertices.size()) add(p.Vertices[mesh.FIndices[i]]);
    } else {
      for (const T3DPoint& v : p.Vertices) add(v);
    }
  });
  return boxes;
}

// Any value outside the listed kinds falls through to "object".
const char* KindName(T3DSNodeKind kind) {
  switch (kind) {
    case T3DSNodeKind::Ambient:
      return "ambient";
    case T3DSNodeKind::Object:
      return "object";
    case T3DSNodeKind::Camera:
      return "camera";
    case T3DSNodeKind::Target:
      return "target";
    case T3DSNodeKind::Light:
      return "light";
    case T3DSNodeKind::LightTarget:
      return "light_target";
    case T3DSNodeKind::Spotlight:
      return "spotlight";
  }
  return "object";
}

// Writes only how many keys each track holds, never the keys themselves. frames is null without a
// range.
void WriteKeyframerJson(TJsonWriter& json, const T3DSKeyframer& kf) {
  json.BeginObject();
  json.Key("frames");
  if (kf.HasRange)
    json.BeginCompactArray().Integer(kf.FStart).Integer(kf.FEnd).EndArray();
  else
    json.Null();
  json.Key("current_frame");
  // Writes the current frame as a number, or null when HasCurrent is false.
  kf.HasCurrent ? void(json.Number(static_cast<float>(kf.FCurrent))) : void(json.Null());
  json.Key("animated").Bool(kf.Animated());
  json.Key("nodes").BeginArray();
  for (const T3DSNode& n : kf.FNodes) {
    json.BeginObject();
    json.Key("name").String(n.Name);
    json.Key("kind").String(KindName(n.Kind));
    json.Key("id").Integer(n.Id);
    json.Key("parent");
    // A negative parent or mesh index means none and becomes null.
    n.Parent >= 0 ? void(json.Integer(n.Parent)) : void(json.Null());
    json.Key("mesh");
    n.Mesh >= 0 ? void(json.Integer(n.Mesh)) : void(json.Null());
    json.Key("instance").String(n.InstanceName);
    json.Key("pivot").BeginCompactArray().Number(static_cast<float>(n.Pivot[0])).Number(static_cast<float>(n.Pivot[1])).Number(static_cast<float>(n.Pivot[2])).EndArray();
    json.Key("keys").BeginObject();
    json.Key("position").Integer(static_cast<int64_t>(n.Position.Keys.size()));
    json.Key("rotation").Integer(static_cast<int64_t>(n.Rotation.Keys.size()));
    json.Key("scale").Integer(static_cast<int64_t>(n.Scale.Keys.size()));
    json.Key("hide").Integer(static_cast<int64_t>(n.Hide.Keys.size()));
    json.Key("morph").Integer(static_cast<int64_t>(n.Morph.Keys.size()));
    json.Key("fov").Integer(static_cast<int64_t>(n.Fov.Keys.size()));
    json.Key("roll").Integer(static_cast<int64_t>(n.Roll.Keys.size()));
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// faces is FNumIndices / 3 with integer division, so 10 indices give 3. A null posed means no
// frame was asked for, and the posed keys are left out. A posed pointer holding an empty box
// writes null for both.
void WriteMeshJson(TJsonWriter& json, const TGLTall3DSMesh& scene, const TGL3DSMesh& m,
                   bool full, const TBox* posed) {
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
  // The posed keys appear only when a frame was given, so JSON without a frame keeps its earlier
  // shape.
  if (posed) {
    json.Key("posed_min");
    *posed ? void(json.Point((*posed)->first)) : void(json.Null());
    json.Key("posed_max");
    *posed ? void(json.Point((*posed)->second)) : void(json.Null());
  }
  // full adds the raw arrays plus corner normals, which CornerNormals computes from the whole
  // scene.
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
    // Unlike the other arrays, this one is not stored on the mesh but worked out here from the
    // scene.
    Array(json, CornerNormals(scene, m), point);
  }
  json.EndObject();
}

// A missing material still takes one array slot as null, so positions match material indices.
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
  // texture_file comes from the caller's list, not from the material, and is null when absent.
  textureFile ? void(json.FileName(*textureFile)) : void(json.Null());
  json.EndObject();
}

}  // namespace

// Empty skeleton slots become null so array positions match FSkeleton indices.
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

// Without a frame, no frame key is written and posed stays empty. posed[i] is read only when frame
// is set, and PosedBoxes then sizes it to FMesh.size().
void WriteSceneJson(TJsonWriter& json, const TGLTall3DSMesh& scene, bool full,
                    const double* frame,
                    const std::vector<std::optional<std::string>>& textureFiles) {
  std::vector<TBox> posed;
  if (frame) {
    json.Key("frame").Number(static_cast<float>(*frame));
    posed = PosedBoxes(scene, *frame);
  }
  json.Key("type").Integer(scene.FType);
  json.Key("num_meshes").Integer(scene.FNumMeshes);
  json.Key("num_materials").Integer(scene.FNumMaterials);
  json.Key("meshes").BeginArray();
  for (size_t i = 0; i < scene.FMesh.size(); ++i) {
    if (const TGL3DSMesh* m = scene.FMesh[i]) {
      WriteMeshJson(json, scene, *m, full, frame ? &posed[i] : nullptr);
    } else {
      json.Null();
    }
  }
  json.EndArray();
  json.Key("materials").BeginArray();
  // textureFiles may be shorter than FMaterial; materials past its end get an empty optional and
  // so a null texture_file.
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
  // The keyframer appears in JSON only with full set.
  if (full && scene.FKeyframer) {
    json.Key("keyframer");
    WriteKeyframerJson(json, *scene.FKeyframer);
  }
}

// Mirrors WriteSceneJson as text: one summary line per mesh and material, with full adding
// per-vertex, per-face and per-node lines.
void SceneText(TSpilledText& out, const TGLTall3DSMesh& scene, bool full, const double* frame) {
  auto line = [&out](const std::string& s) { out.Add(s + "\n"); };
  std::vector<TBox> posed;
  if (frame) {
    line("frame: " + NumberText(static_cast<float>(*frame)));
    posed = PosedBoxes(scene, *frame);
  }
  line("type: " + std::to_string(scene.FType));
  // Shows the stored mesh count next to the number of entries actually held in FMesh, which may
  // differ.
  line("meshes: " + std::to_string(scene.FNumMeshes) + " of " + std::to_string(scene.FMesh.size()) +
       " objects");
  line("materials: " + std::to_string(scene.FNumMaterials));
  line("box: " + PointText(scene.FMinimum) + " - " + PointText(scene.FMaximum));
  // Built with Add rather than line so the whole order stays on one line ending in a single
  // newline.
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
    // An empty posed box prints as hidden. This includes a mesh that no node placed at the frame.
    if (frame)
      s += posed[i] ? "; posed box " + PointText(posed[i]->first) + " - " + PointText(posed[i]->second)
                    : std::string("; hidden");
    line(s);
    if (!full) continue;
    // Normal and mapping are appended only when those arrays reach this vertex, so shorter arrays
    // never index out of range.
    for (size_t v = 0; v < m->FVertex.size(); ++v) {
      std::string vs = "  vertex " + std::to_string(v) + " " + PointText(m->FVertex[v]);
      if (v < m->FVNormal.size()) vs += " normal " + PointText(m->FVNormal[v]);
      if (v < m->FMapping.size())
        vs += " mapping (" + NumberText(m->FMapping[v].TU) + ", " + NumberText(m->FMapping[v].TV) +
              ")";
      line(vs);
    }
    // Only complete triples are printed: 7 indices give faces 0 and 1 and drop the last index. The
    // count follows FIndices.size(), not FNumIndices, so it may differ from the faces figure
    // above.
    for (size_t f = 0; 3 * f + 2 < m->FIndices.size(); ++f) {
      std::string fs = "  face " + std::to_string(f) + " " + std::to_string(m->FIndices[3 * f]) +
                       " " + std::to_string(m->FIndices[3 * f + 1]) + " " +
                       std::to_string(m->FIndices[3 * f + 2]);
      // Material and normal are added only when their per-face arrays are long enough.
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
    // Empty texture and bump-map names are left out of the text rather than printed as empty
    // strings.
    if (!m->FFileName.empty()) s += ", texture " + QuotedName(m->FFileName);
    if (!m->FBumpMapFileName.empty()) s += ", bump map " + QuotedName(m->FBumpMapFileName);
    line(s);
  }
  line("skeletons: " + std::to_string(scene.FSkeleton.size()));
  // The count above includes empty slots, but they are skipped silently here, unlike the nulls in
  // the JSON.
  for (const TGLSkeleton* s : scene.FSkeleton) {
    if (s) SkeletonText(out, *s, full);
  }
  // The summary line is printed whenever a keyframer exists, even without full. Only the node
  // lines depend on full.
  if (const T3DSKeyframer* kf = scene.FKeyframer.get()) {
    std::string s = "keyframer: " + std::to_string(kf->FNodes.size()) + " nodes";
    if (kf->HasRange) s += ", frames " + std::to_string(kf->FStart) + " - " + std::to_string(kf->FEnd);
    s += kf->Animated() ? ", animated" : ", still";
    line(s);
    if (full) {
      for (size_t i = 0; i < kf->FNodes.size(); ++i) {
        const T3DSNode& n = kf->FNodes[i];
        // Lists position, rotation, scale and hide counts only. Morph, fov and roll counts appear
        // in the JSON alone.
        line("  node " + std::to_string(i) + " " + QuotedName(n.Name) + " " + KindName(n.Kind) +
             ", parent " + (n.Parent >= 0 ? std::to_string(n.Parent) : std::string("none")) +
             ", mesh " + (n.Mesh >= 0 ? std::to_string(n.Mesh) : std::string("none")) + ", keys " +
             std::to_string(n.Position.Keys.size()) + " position / " +
             std::to_string(n.Rotation.Keys.size()) + " rotation / " +
             std::to_string(n.Scale.Keys.size()) + " scale / " +
             std::to_string(n.Hide.Keys.size()) + " hide");
      }
    }
  }
}
