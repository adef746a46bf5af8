// The pieces of modelinfo's readable summary that the scene and skeleton
// descriptions share. UTF-8.
#pragma once

#include <string>
#include <string_view>

struct T3DPoint;

// The shortest decimal form of a float that reads back to the same value.
std::string NumberText(float value);
// "(x, y, z)".
std::string PointText(const T3DPoint& point);
// A name from a model file (Windows-1252) in double quotes, as UTF-8.
std::string QuotedName(const std::string& windows1252);
// A file name as the system gives it: its bytes unchanged when they are
// UTF-8, as names on this system are; only a byte that is not part of a
// valid UTF-8 sequence is read as Windows-1252, so the result is always
// UTF-8 and nothing of the name is lost.
std::string FileNameText(std::string_view name);
// FileNameText in double quotes.
std::string QuotedFileName(std::string_view name);
