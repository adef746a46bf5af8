// Reading the 3DS keyframer section (chunk 0xB000) into a node tree with key
// tracks (modellib/skeleton/keyframer.h). Used by the 3DS reader on the same
// bytes as its own walk; it changes nothing the walk reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct T3DSKeyframer;
class TGLTall3DSMesh;

// Reads the chunks of one keyframer section, bytes[begin .. end), appending
// its nodes to kf. Damage (a chunk past its container, a track declaring more
// keys than its chunk holds, keys out of frame order, values that are not
// finite) never stops the load: what is whole is kept and a warning says what
// was not. Linear in the bytes; what it allocates is bounded by a small
// multiple of them.
void Read3DSKeyframer(std::span<const std::uint8_t> bytes, size_t begin, size_t end,
                      T3DSKeyframer& kf, std::vector<std::string>& warnings);

// Completes the tree after the whole file is read: object nodes find their
// meshes by name (the first mesh of that name; "$$$DUMMY" names none), then
// PrepareKeyframer.
void Finish3DSKeyframer(TGLTall3DSMesh& scene);
