// Base64 (RFC 4648, the standard alphabet, padded with '='): what a data URI
// carries. Whole groups of three bytes go four digits at a time, sixteen at
// a time on processors with SSSE3 (found at run time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// `groups` whole groups of three bytes from `in` as four digits each, the
// 4 * groups digits at `out`.
void EncodeBase64Groups(const uint8_t* in, size_t groups, char* out);

// The last one or two bytes of a text as four digits with their padding.
void EncodeBase64Tail(const uint8_t* in, size_t size, char out[4]);

// `size` bytes as base64 text.
std::string Base64Text(const uint8_t* bytes, size_t size);
