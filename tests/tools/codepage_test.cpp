// Text from inside model files is Windows-1252 and reaches users as UTF-8
// through several doors: the tools' JSON, their error lines, glTF names and
// the platform's window and dialog texts. All of them take the one table of
// the bottom layer, so every byte must come out the same through each.
#include <gtest/gtest.h>

#include <string>

#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/writers/gltf_writer.h"
#include "platform/codepage.h"
#include "tests/support/json_value.h"
#include "tools/support/json_writer.h"
#include "tools/support/tool_errors.h"

namespace {

// The character a byte stands for, decoded back from the table's UTF-8.
char32_t DecodeOne(const std::string& utf8) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(utf8.at(i)); };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
  return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
}

TEST(Codepage, EveryByteGivesTheSameUtf8ThroughEveryUser) {
  TGLTall3DSMesh scene;
  for (int b = 0; b < 256; ++b) {
    auto* m = new TGL3DSMaterial(&scene);
    m->FName = std::string("m") + static_cast<char>(b);
    scene.FMaterial.push_back(m);
  }
  scene.FNumMaterials = 256;
  const TJsonValue gltf = TJsonValue::Parse(SaveGltfToBytes(scene));

  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Windows1252ToUtf8(byte);
    // The table itself: one character a byte, and its inverse.
    const char32_t c = DecodeOne(utf8);
    EXPECT_EQ(c, Windows1252CodePoint(static_cast<unsigned char>(b)));
    char back = 0;
    ASSERT_TRUE(Windows1252Byte(c, back));
    EXPECT_EQ(static_cast<unsigned char>(back), b);
    if (b < 0x80 || b >= 0xA0) {
      EXPECT_EQ(c, static_cast<char32_t>(b));
    }

    EXPECT_EQ(platform::Windows1252ToUtf8(byte), utf8);
    // JSON writes control characters (C0, DEL and C1) as escapes.
    if (c >= 0x20 && !(c >= 0x7F && c < 0xA0)) {
      EXPECT_EQ(TJsonValue::Parse(JsonString(byte)).Text, utf8);
      EXPECT_EQ(gltf["materials"][b]["name"].Text, "m" + utf8);
    }
    TErrorReport report;
    report.Type = "T";
    report.Message = byte;
    const std::string line = ErrorLine("tool", "file", report);
    EXPECT_EQ(line, "tool: file: T: " + utf8);
  }
  // The signs of 0x80-0x9F are where code pages differ; pin a few.
  EXPECT_EQ(Windows1252ToUtf8("\x80\x8A\x9F"), "\u20AC\u0160\u0178");
  char none = 0;
  EXPECT_FALSE(Windows1252Byte(0x0100, none));
}

}  // namespace
