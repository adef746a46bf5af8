// Loading a model file by its name's ending, the way the library's
// LoadFromFile picks a reader, for tools that take any file the library reads.
#pragma once

#include <string>

class TGLTall3DSMesh;

enum class TModelFormat {
  None,      // an ending no reader takes
  Mesh3DS,   // ".3ds"
  MeshMSA,   // ".txt", MilkShape 3D ASCII
  MeshBin,   // ".bin"
  MeshMS3D,  // ".ms3d", MilkShape 3D binary
  Skeleton,  // ".bvh", a skeleton without meshes
};

// The format by the ending of the name, ASCII letter case ignored: the last
// four characters, or ".ms3d" (a name of fewer than four characters has no
// format).
TModelFormat FormatOf(const std::string& fileName);
// The format by the file's first bytes, for a name whose ending decides
// nothing (a file manager hands over files it recognised by content): the
// marks the desktop's MIME types look for ("nsk" and NUL bytes, a first line
// "// MilkShape 3D ASCII", a leading "MS3D000000", a leading "HIERARCHY", the
// 3DS main chunk's id).
// None when no mark matches or the file cannot be read.
TModelFormat FormatOfContent(const std::string& fileName);
// Short name for output: "3ds", "msa", "bin", "ms3d", "bvh"; "" for None.
const char* FormatName(TModelFormat format);
// Whether LoadModelFile reads files of this format (every format but None).
bool CanLoad(TModelFormat format);
// The endings LoadModelFile reads, for messages: ".3ds, .txt, .bin, .ms3d, .bvh".
std::string ReadableEndings();

// Why the named file cannot go to a reader: "no such file", "is a
// directory", or "is not a regular file (a device, pipe or socket)": reading
// a device could run for ever and a pipe could block for ever. Empty when it
// can.
std::string InputFileProblem(const std::string& fileName);

// Whether a load recognised nothing at all in the file: the scene holds no
// mesh, material or skeleton. The library loads such a file as an empty
// scene; the tools say so rather than report success.
bool NothingRecognised(const TGLTall3DSMesh& scene);
// The message for such a file.
inline constexpr const char* kNothingRecognised =
    "nothing in the file was recognised (no meshes, materials or skeletons)";

// Loads the file into the scene: meshes through LoadFromFile, skeletons into
// a new skeleton of the scene. Errors of the readers (ModelError) propagate
// and the scene keeps what was built. Needs CanLoad(FormatOf(fileName)).
void LoadModelFile(TGLTall3DSMesh& scene, const std::string& fileName);
// The same with the reader given, whatever the name's ending. A MilkShape
// file read this way gives its meshes only: its skeleton reader goes by the
// ending.
void LoadModelFile(TGLTall3DSMesh& scene, const std::string& fileName, TModelFormat format);
