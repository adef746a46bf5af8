// Our strings are Windows-1252 byte strings; the display wants UTF-8 or
// Latin-1. These convert at the platform's edge.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every byte maps to one character: the 1252 letters and signs at 0x80-0x9F,
// the five unassigned bytes to the C1 controls of the same value (as Windows
// converts them).
std::string Windows1252ToUtf8(std::string_view text);
// Latin-1 equals 1252 except at 0x80-0x9F, which become '?'.
std::string Windows1252ToLatin1(std::string_view text);
// UTF-8 (as message boxes carry their texts) for a Latin-1 font: the
// characters Latin-1 has stay, every other one (the C1 controls among them)
// and every malformed byte become '?', as Windows1252ToLatin1 does.
std::string Utf8ToLatin1(std::string_view text);

}  // namespace platform
