// Base64 text against a plain encoder written from the RFC's table: every
// length's tail, every offset of the fast path's 16-byte steps, and every
// byte value in every place of a group.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "modellib/io/base64.h"

namespace {

std::string Plain(const std::vector<uint8_t>& b) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < b.size(); i += 3) {
    uint32_t v = uint32_t{b[i]} << 16;
    if (i + 1 < b.size()) v |= uint32_t{b[i + 1]} << 8;
    if (i + 2 < b.size()) v |= b[i + 2];
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += i + 1 < b.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < b.size() ? digits[v & 63] : '=';
  }
  return out;
}

TEST(Base64, KnownTextsOfTheStandard) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [text, digits] : cases) {
    EXPECT_EQ(Base64Text(reinterpret_cast<const uint8_t*>(text.data()), text.size()), digits)
        << text;
  }
}

TEST(Base64, EveryLengthAndByteMatchesThePlainEncoder) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes;
  for (size_t size = 0; size <= 200; ++size) {
    bytes.resize(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    ASSERT_EQ(Base64Text(bytes.data(), bytes.size()), Plain(bytes)) << size << " bytes";
  }
  // Each byte value at each of a group's three places, in a text long
  // enough for the fast path.
  bytes.assign(3 * 256 * 3, 0);
  for (size_t v = 0; v < 256; ++v)
    for (size_t place = 0; place < 3; ++place) bytes[3 * (3 * v + place) + place] = uint8_t(v);
  EXPECT_EQ(Base64Text(bytes.data(), bytes.size()), Plain(bytes));
}

TEST(Base64, GroupsReadNothingPastTheirBytes) {
  // The groups end the allocation: a read past them is the sanitizer's to
  // find.
  for (size_t groups = 0; groups <= 24; ++groups) {
    std::vector<uint8_t> bytes(3 * groups);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(37 * i + 11);
    std::string out(4 * groups, '\0');
    EncodeBase64Groups(bytes.data(), groups, out.data());
    EXPECT_EQ(out, Plain(bytes)) << groups << " groups";
  }
}

}  // namespace
