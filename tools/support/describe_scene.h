// What a loaded scene holds, as the JSON members and the readable summary of
// modelinfo. Every list is shown as stored: all entries of FMesh and
// FMaterial (including those past FNumMeshes / FNumMaterials), empty entries
// as null, material indices as stored (65535 for "no material").
#pragma once

#include <optional>
#include <string>
#include <vector>

class TGLTall3DSMesh;
class TJsonWriter;
class TSpilledText;

// The scene's members of modelinfo's object: "type", "num_meshes",
// "num_materials", "meshes", "materials", "render_order", "min", "max",
// "skeletons". Each material has "texture_file": textureFiles' entry for it
// (the image found, relative to the model's folder), null where there is
// none. With full, each mesh adds "vertex", "indices", "mat_id",
// "face_normal", "vnormal", "mapping" and "corner_normals" (CornerNormals:
// three per face, in face order).
// With frame, "frame" comes first and each mesh adds "posed_min" and
// "posed_max": the box of its placements at that frame that are not hidden
// (PlacedMeshesAt; null when every placement is hidden). With full, a scene
// with a 3DS keyframer adds "keyframer": {frames, current_frame, animated,
// nodes: [{name, kind, id, parent, mesh, instance, pivot, keys: {position,
// rotation, scale, hide, morph, fov, roll}}]} (parent and mesh are indices).
void WriteSceneJson(TJsonWriter& json, const TGLTall3DSMesh& scene, bool full,
                    const double* frame = nullptr,
                    const std::vector<std::optional<std::string>>& textureFiles = {});

// The "skeletons" array (written by WriteSceneJson).
void WriteSkeletonsJson(TJsonWriter& json, const TGLTall3DSMesh& scene, bool full);

// A readable summary, UTF-8, one item a line; with full, the per-vertex and
// per-face data too.
void SceneText(TSpilledText& out, const TGLTall3DSMesh& scene, bool full,
               const double* frame = nullptr);
