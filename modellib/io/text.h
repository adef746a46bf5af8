// Byte-string primitives of the text readers (MilkShape ASCII meshes and
// skeletons, BVH motions) and of the loading entry points.
//
// Byte strings are std::string / std::string_view holding Windows-1252 bytes;
// positions given to and returned by these functions count from 1, as the
// file formats' descriptions do. A blank is any byte from 0 to 32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// Without leading and trailing blanks (a view into the argument).
std::string_view TrimBlanks(std::string_view text);
// Only A-Z and a-z change; every other byte stays as it is.
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// 1-based position of the first occurrence, 0 when none (or pattern empty).
int64_t FindText(std::string_view pattern, std::string_view text);
int64_t FindChar(char c, std::string_view text);
// Substring from a 1-based index; an index below 1 counts as 1.
std::string CopyText(std::string_view text, int64_t index, int64_t count);
// Removes count characters from a 1-based index, in place.
void DeleteText(std::string& text, int64_t index, int64_t count);
// Every non-overlapping occurrence of oldPattern, scanning left to right.
std::string ReplaceAll(std::string_view text, std::string_view oldPattern,
                       std::string_view newPattern);

// The ending that picks a file's reader: the last four characters of the
// name, ASCII lower-cased, or the whole name lower-cased when it is shorter.
std::string FileEnding(std::string_view name);
// Whether the name ends in `ending` (given in lower case), ASCII letter case
// ignored: for endings of other lengths than four (".ms3d").
bool HasFileEnding(std::string_view name, std::string_view ending);

// Windows-1252, the code page of text inside model files, against UTF-8, the
// text of the system (file names, terminals, JSON, glTF). Every byte stands
// for one character: the letters and signs of 0x80-0x9F, the five bytes the
// code page leaves unassigned for the C1 controls of the same value (as
// Windows converts them), every other byte for the code point of its value.
// This is the one table; every conversion of the project goes through it.
char32_t Windows1252CodePoint(unsigned char byte);
// The byte that stands for the code point (the inverse of the above); false
// when no byte does.
bool Windows1252Byte(char32_t codePoint, char& byte);
// Each byte as the UTF-8 of its character.
std::string Windows1252ToUtf8(std::string_view text);
