// Feeds arbitrary bytes to the BVH reader through a skeleton owned by a scene,
// then destroys the scene with whatever the reader built. Before that, the
// reader's scanning helpers are checked against the text primitives on the
// same bytes (and the fields against the slow reference rules): same lines,
// same fields, same numbers, same errors.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/alloc_budget.h"
#include "modellib/errors.h"
#include "modellib/io/fields.h"
#include "modellib/io/lines.h"
#include "modellib/io/numbers.h"
#include "modellib/io/stream.h"
#include "modellib/scene.h"
#include "modellib/skeleton/skeleton.h"
#include "tests/support/reference_fields.h"

namespace {

void CheckNumber(std::string_view text) {
  bool failed = false, failed32 = false;
  float expected = 0, got = 0;
  try {
    expected = static_cast<float>(ParseFileFloat(text));
  } catch (const ConversionError&) {
    failed = true;
  }
  try {
    got = ParseFloat32(text);
  } catch (const ConversionError&) {
    failed32 = true;
  }
  if (failed != failed32) __builtin_trap();
  if (!failed && std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(expected))
    __builtin_trap();
}

void CheckScanning(std::string_view text) {
  TByteStream stream{std::string(text)};
  const TLineList expected = LoadLines(stream);
  TTextLines lines(text);
  std::string_view line;
  TFieldViews views;
  int64_t n = 0;
  while (lines.Next(line)) {
    if (n >= expected.Count() || line != expected[n]) __builtin_trap();
    const TFieldList fields = SplitFields(line);
    SplitFieldViews(line, views);
    if (views.Count() != fields.Count()) __builtin_trap();
    const std::vector<std::string> reference = ReferenceFields(line);
    if (reference != fields.FItems) __builtin_trap();
    TFieldScanner cursor(line);
    std::string decoded;
    std::string_view field;
    int64_t k = 0;
    for (; k < fields.Count(); ++k) {
      if (views[k] != fields[k]) __builtin_trap();
      if (!cursor.Next(field, decoded) || field != fields[k]) __builtin_trap();
      // Other texts never reach the fast conversion: no need to throw twice.
      if (!fields[k].empty() &&
          std::string_view("+-.0123456789").find(fields[k][0]) != std::string_view::npos)
        CheckNumber(fields[k]);
    }
    if (cursor.Next(field, decoded)) __builtin_trap();
    ++n;
  }
  if (n != expected.Count()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TAllocationBudget budget(size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckScanning(text);

  TGLTall3DSMesh scene;
  auto* skeleton = new TGLSkeleton(&scene);
  scene.FSkeleton.push_back(skeleton);
  scene.FNumSkeletons = 1;
  try {
    skeleton->LoadBVHFromBytes({data, size});
  } catch (const ModelError&) {
    return 0;
  }
  // A finished load holds a bone in every entry, with both tracks alike.
  for (TGL3DSBone* bone : skeleton->FBone) {
    if (!bone || bone->FRotateFrame.size() != bone->FTranslateFrame.size()) __builtin_trap();
  }
  return 0;
}
