// modelconv: loads any model file the library reads and writes its meshes and
// materials as a ".bin" file, or the whole model (skeletons and their
// animation too) as glTF 2.0.
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "modellib/io/large_pages.h"
#include "modellib/io/text.h"
#include "modellib/scene.h"
#include "modellib/writers/gltf_writer.h"
#include "tools/support/describe_text.h"
#include "tools/support/model_files.h"
#include "tools/support/texture_options.h"
#include "tools/support/tool_errors.h"
#include "tools/support/tool_run.h"

namespace {

// The program name and usage line, passed to every usage, file and version message and to RunTool;
// its Program member also prefixes the .bin skeleton note.
constexpr TToolName kTool{"modelconv",
                         "modelconv [--strict] [--texture-path DIR] IN OUT.bin|OUT.gltf|OUT.glb"};

constexpr int kExitConverted = 0;

// The endings of the files modelconv converts: the mesh formats that
// LoadModelFile reads (skeleton files load too, but hold no meshes).
std::string MeshEndings() {
  // The endings are listed in this table's order, and formats that CanLoad rejects are left out:
  // if MS3D could not be loaded, the result would be ".3ds, .txt, .bin".
  const std::pair<TModelFormat, const char*> formats[] = {{TModelFormat::Mesh3DS, ".3ds"},
                                                          {TModelFormat::MeshMSA, ".txt"},
                                                          {TModelFormat::MeshBin, ".bin"},
                                                          {TModelFormat::MeshMS3D, ".ms3d"}};
  std::string endings;
  for (const auto& [format, ending] : formats) {
    if (!CanLoad(format)) continue;
    // A separator goes only before the second and later endings, so there is no leading comma;
    // when no format can be loaded, the result is empty.
    if (!endings.empty()) endings += ", ";
    endings += ending;
  }
  return endings;
}

// None stands for a name with none of the three endings; Run refuses such a name before anything
// is loaded.
enum class TOutput { None, Bin, Gltf, Glb };

// The output format by the name's ending, in any letter case.
TOutput OutputOf(const std::string& name) {
  // The name is lowered once so that each ending is compared in one case: "Scene.GLTF" becomes
  // "scene.gltf" and gives Gltf.
  const std::string lower = LowerAscii(name);
  auto endsWith = [&](std::string_view ending) {
    // The size test comes first so that compare never starts before the string: "bin" is shorter
    // than ".bin" and gives false.
    return lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(),
                                                          ending.size(), ending) == 0;
  };
  if (endsWith(".bin")) return TOutput::Bin;
  if (endsWith(".gltf")) return TOutput::Gltf;
  if (endsWith(".glb")) return TOutput::Glb;
  return TOutput::None;
}

void PrintHelp() {
  // The %s receives every readable ending from ReadableEndings, not only the mesh endings that
  // MeshEndings lists.
  std::printf(
      "usage: modelconv [--strict] [--texture-path DIR] IN OUT.bin|OUT.gltf|OUT.glb\n"
      "\n"
      "Loads IN as the model library does and writes it in the format OUT's ending\n"
      "names (any letter case). IN's reader is picked by the ending of its name, in\n"
      "any letter case: %s (.txt is MilkShape 3D ASCII, .ms3d MilkShape 3D binary).\n"
      "\n"
      "OUT.gltf, OUT.glb: glTF 2.0, as JSON text with its data inline, or as one\n"
      "binary file. Meshes (one primitive per material), materials, skeletons as\n"
      "node trees with skins for the vertices bound to bones, and the key frames\n"
      "as one animation per skeleton: a BVH frame line k (from 0) at k times its\n"
      "Frame Time, MilkShape frame F at (F - 1) / 24 seconds (at the file's own\n"
      "frame rate for a .ms3d file, whose vertices keep up to four weighted bones\n"
      "each). A .bvh file gives its skeleton and motion alone. Normals follow the model's smoothing groups\n"
      "(3DS) or are those it stores (MilkShape, .bin). Each texture map's image,\n"
      "found beside IN (or where --texture-path names), goes into the .glb, or for\n"
      "a .gltf into a file beside it named OUT's name, a dot and the image's name;\n"
      "PNG and JPEG as they are, other formats as PNG. A 3DS map's scale, offset\n"
      "and rotation become KHR_texture_transform. An image not found, or that\n"
      "does not decode, leaves its material untextured, with a warning on standard\n"
      "error. 3DS models are written at scale 1, pivots subtracted, turned from\n"
      "their Z-up axes to glTF's Y-up ones.\n"
      "\n"
      "OUT.bin: the library's own binary format, which the viewer and modelinfo\n"
      "read back. 3DS models are written as the library loads them: at scale 1,\n"
      "with Y and Z exchanged and pivots subtracted. The format keeps names, vertices, texture coordinates, bone indices, one\n"
      "normal per vertex, faces with their material indices, and per material the\n"
      "colours, transparency, texture and bump map names and bump strength. It keeps\n"
      "no skeletons, pivots, smoothing groups or two-sided flags. A mesh whose\n"
      "normals are not one per vertex is written with the normal of the last face\n"
      "corner at each vertex. A texture or bump map name of one character cannot be\n"
      "stored, and the conversion is refused.\n"
      "\n"
      "OUT is written whole or not at all: to a new file beside it, which then\n"
      "replaces the old one (through a symbolic link: the link's target, the link\n"
      "stays). A named pipe or a character device is written to directly. When the\n"
      "write fails (a full disk), the old OUT is left as it was and nothing else is.\n"
      "Nothing is written when IN fails to load.\n"
      "\n"
      "Warnings: an IN that loads but is not whole or not consistent (a chunk that\n"
      "runs past the end of the file, fewer or more frame lines than declared) is\n"
      "converted as far as it was read, and each finding is reported as\n"
      "\"modelconv: IN: warning: MESSAGE\" on standard error; so is a texture image\n"
      "that glTF export cannot find or use (its material is written untextured).\n"
      "\n"
      "Options: --strict (a load with warnings fails: nothing is written, exit\n"
      "status 1; warnings of the export make the exit status 1); --texture-path DIR\n"
      "(another folder to look for texture images in; may be repeated); --help\n"
      "(this text); --version (the program's version); \"--\" ends the options.\n"
      "\n"
      "Exit status: 0 when OUT was written; 1 when IN failed to load, nothing in it\n"
      "was recognised (no output is written then) or OUT could not be written,\n"
      "reported as \"modelconv: FILE: TYPE: MESSAGE (at byte N)\" on standard error;\n"
      "2 for a usage error, a missing input file, one that is not a regular file or a\n"
      "name whose ending no reader takes.\n",
      ReadableEndings().c_str());
}

}  // namespace

// The checks run in a fixed order, and each returns at once: the options, exactly two names, the
// input file, the skeleton-to-.bin case, a reader for IN's ending, then OUT's ending. Only after
// all of them is IN loaded, and OUT is touched only after a load that recognised something and,
// with --strict, had no warnings.
static int Run(int argc, char** argv) {
  UseLargePagesForModels();
  bool strict = false, optionsEnded = false;
  std::vector<std::string> files;
  TTextureOptions textures;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" is one character long and so counts as a file name, as does every argument after
    // "--".
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // Texture options are tried first: Yes means TakeTextureOption handled this argument, and
      // MissingValue means it wanted a value after the option and there was none.
      const TOptionTaken taken = TakeTextureOption(argc, argv, i, textures, false);
      if (taken == TOptionTaken::MissingValue) return UsageError(kTool, arg + " needs a value");
      if (taken == TOptionTaken::Yes) continue;
      if (arg == "--help" || arg == "-h") {
        PrintHelp();
        // Help ends the run at once with status 0, even when file names were also given; any
        // arguments after it are never read.
        return kExitConverted;
      } else if (arg == "--version") {
        return PrintVersion(kTool);
      } else if (arg == "--strict") {
        strict = true;
      } else if (arg == "--") {
        optionsEnded = true;
      } else {
        return UsageError(kTool, "unknown option " + arg);
      }
    } else {
      files.push_back(arg);
    }
  }
  // One name gives "IN and OUT are needed"; three or more give "too many files".
  if (files.size() != 2)
    return UsageError(kTool, files.size() < 2 ? "IN and OUT are needed" : "too many files");
  const std::string& in = files[0];
  const std::string& out = files[1];

  // This is checked before the ending so that a missing or non-regular IN is reported as such, not
  // as an unreadable ending.
  if (const std::string problem = InputFileProblem(in); !problem.empty())
    return FileError(kTool, in, problem);
  const TModelFormat format = FormatOf(in);
  const TOutput output = OutputOf(out);
  // This is tested before CanLoad so that a skeleton file bound for .bin gets this specific
  // message instead of the generic one.
  if (format == TModelFormat::Skeleton && output == TOutput::Bin)
    return FileError(kTool, in, "a skeleton file has no meshes to write");
  // For .bin output the message lists only the mesh endings, since only those inputs give it
  // anything to write; for glTF it lists every readable ending.
  if (!CanLoad(format))
    return FileError(kTool, in, "no reader for this ending (read are " +
                             (output == TOutput::Bin ? MeshEndings() : ReadableEndings()) + ")");
  // Named otherwise, the result would not load by its name.
  if (output == TOutput::None)
    return FileError(kTool, out, "the output name must end in .bin, .gltf or .glb");

  TGLTall3DSMesh scene;
  try {
    LoadModelFile(scene, in);
  } catch (const std::exception& e) {
    // Warnings gathered before the failure are printed first, so they come before the error line
    // on standard error.
    PrintWarnings(kTool, in, scene.FWarnings);
    return ReportFailure(kTool, in, e);
  }
  // An empty output would pass for a converted model. (What the reader
  // passed over in a file it recognised nothing in says nothing more.)
  if (NothingRecognised(scene))
    return FileError(kTool, in, std::string(kNothingRecognised) + "; nothing written", kExitFailed);
  // The warnings are printed whether or not --strict is given; with it, any load warning then
  // stops the run before OUT is created.
  PrintWarnings(kTool, in, scene.FWarnings);
  if (strict && !scene.FWarnings.empty())
    return FileError(kTool, in, "the load had warnings (--strict); nothing written", kExitFailed);
  try {
    if (output == TOutput::Bin) {
      scene.SaveBinToFile(out);
    } else {
      TGltfOptions options;
      // Glb selects the single binary file, and Gltf the JSON text with its data inline.
      options.Binary = output == TOutput::Glb;
      options.ModelFile = in;
      options.TexturePath = textures.SearchPath;
      // The export appends its warnings to the same vector as the load's, which is why that
      // vector's size is taken below before exporting.
      options.Warnings = &scene.FWarnings;
      options.WarningsFail = strict;
      // The scene is only written from here on: the memory of what the
      // export does not read goes to keeping its work between its passes.
      options.GivenUpBytes = ReleaseArraysGltfDoesNotRead(scene);
      // This is the count of load warnings, so that exportWarnings returns only those the export
      // added: with 3 from the load and 2 from the export, the vector holds 5 and the slice is [3,
      // 5).
      const size_t loadWarnings = scene.FWarnings.size();
      // This is a lambda rather than a copy because it is read both after a throw and after a
      // normal return, and each call reflects what the export had appended by then.
      auto exportWarnings = [&] {
        return std::vector<std::string>(
            scene.FWarnings.begin() + static_cast<std::ptrdiff_t>(loadWarnings),
            scene.FWarnings.end());
      };
      try {
        SaveGltfToFile(scene, out, options);
      } catch (const std::exception&) {
        PrintWarnings(kTool, in, exportWarnings());
        // Under --strict, an export that threw after giving warnings is reported as a strict
        // failure and returns kExitFailed here; otherwise the exception goes on to the outer
        // catch.
        if (strict && !exportWarnings().empty())
          return FileError(kTool, in, "the export had warnings (--strict); nothing written",
                           kExitFailed);
        // Rethrowing the same exception keeps its type for ReportFailure, which then reports it
        // against OUT.
        throw;
      }
      // This is reached only when SaveGltfToFile returned normally; the exit status is then 0,
      // whatever warnings are printed here.
      PrintWarnings(kTool, in, exportWarnings());
    }
  } catch (const std::exception& e) {
    // Failures from SaveBinToFile, and rethrown export failures, are reported under OUT's name,
    // not IN's.
    return ReportFailure(kTool, out, e);
  }
  // Worth saying: the vertices written are those the skeleton moved into bone
  // space, and nothing in the output says so.
  if (output == TOutput::Bin && scene.FNumSkeletons > 0)
    std::fprintf(stderr, "%s: %s: note: the skeleton is not written (.bin holds meshes only)\n",
                 kTool.Program, FileNameText(in).c_str());
  return kExitConverted;
}

int main(int argc, char** argv) {
  return RunTool(kTool, argc, argv, Run);
}
