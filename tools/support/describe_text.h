// The pieces of modelinfo's readable summary that the scene and skeleton
// descriptions share. UTF-8.
#pragma once

#include <string>

struct T3DPoint;

// The shortest decimal form of a float that reads back to the same value.
std::string NumberText(float value);
// "(x, y, z)".
std::string PointText(const T3DPoint& point);
// A name from a model file (Windows-1252) in double quotes, as UTF-8.
std::string QuotedName(const std::string& windows1252);
