// Material groups find their material by name in any letter case, for every
// letter of the alphabet, and only ASCII letters fold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modellib/scene.h"
#include "tests/support/scene_3ds.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

TEST(Reader3DSMaterialNames, GroupsFindTheirMaterialInAnotherCaseForEveryLetter) {
  // For every letter materials named in lower case and in upper case (the
  // letter alone and amid other bytes), every group naming one in the other
  // case; then names whose bytes differ by the case bit but are no letters,
  // which must not match.
  struct TName {
    std::string Material, Group;
    bool Found;
  };
  std::vector<TName> names;
  for (char c = 'a'; c <= 'z'; ++c) {
    const std::string letter(1, c);
    names.push_back({letter, Upper(letter), true});
    names.push_back({Upper("up_" + letter), "up_" + letter, true});
    names.push_back({"wood_" + letter + "9", Upper("wood_" + letter + "9"), true});
    names.push_back({Upper("Stone " + letter + letter), Lower("Stone " + letter + letter), true});
  }
  for (const auto& [a, b] :
       {std::pair{"@", "`"}, {"[", "{"}, {"\\", "|"}, {"]", "}"}, {"^", "~"}, {"\xC4", "\xE4"}}) {
    names.push_back({std::string("k") + a, std::string("K") + b, false});
  }

  T3DSFileDesc file;
  T3DSObjectDesc object;
  object.Name = "Many";
  object.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::vector<uint16_t> expected;
  for (size_t i = 0; i < names.size(); ++i) {
    T3DSMaterialDesc m;
    m.Name = names[i].Material;
    file.Materials.push_back(m);
    object.Faces.push_back({0, 1, 2});
    object.Groups.push_back({names[i].Group, {uint16_t(i)}});
    expected.push_back(names[i].Found ? uint16_t(i) : kNoMaterial);
  }
  file.Objects = {object};
  const std::unique_ptr<TGLTall3DSMesh> scene = Load3DSBytes(Write3DS(file));
  ASSERT_EQ(scene->FNumMaterials, int32_t(names.size()));
  const auto& got = scene->FMesh.at(0)->FMatID;
  ASSERT_EQ(got.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(got[i], expected[i]) << "material \"" << names[i].Material << "\", group \""
                                   << names[i].Group << "\"";
    // The scene's own lookup by name agrees with the reader's.
    EXPECT_EQ(scene->GetMaterialIDByName(names[i].Group), names[i].Found ? int32_t(i) : -1)
        << names[i].Group;
  }
}

}  // namespace
