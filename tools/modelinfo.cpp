// modelinfo: loads a model file the way the library does and shows what the
// scene holds, as a readable summary or as one JSON object.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "modellib/io/large_pages.h"
#include "modellib/scene.h"
#include "modellib/textures/scene_textures.h"
#include "modellib/textures/texture_find.h"
#include "tools/support/describe_scene.h"
#include "tools/support/describe_text.h"
#include "tools/support/json_writer.h"
#include "tools/support/model_files.h"
#include "tools/support/texture_options.h"
#include "tools/support/tool_errors.h"
#include "tools/support/tool_run.h"

namespace {

// The program name and usage line, used by every usage, version, file and warning message here and
// by RunTool.
constexpr TToolName kTool{"modelinfo",
                         "modelinfo [--json] [--full] [--frame F] [--strict] [--texture-path DIR] FILE"};

// Status for a file that loaded, also returned by --help; a recorded error, or --strict with
// warnings, gives kExitFailed instead.
constexpr int kExitLoaded = 0;

void PrintHelp() {
  // The first %s receives ReadableEndings(), and the second the text that kTexturePathHelp holds.
  std::printf(
      "usage: modelinfo [--json] [--full] [--frame F] [--strict] [--texture-path DIR] FILE\n"
      "\n"
      "Loads FILE as the model library does and prints what the scene holds.\n"
      "The reader is picked by the ending of the name, in any letter case: %s\n"
      "(.txt is MilkShape 3D ASCII, .ms3d MilkShape 3D binary).\n"
      "3DS models are loaded at scale 1 (their own units), with Y and Z exchanged\n"
      "and pivots subtracted, as the library loads them.\n"
      "\n"
      "Options (before or after FILE; \"--\" ends the options):\n"
      "  --json   one JSON object instead of the summary:\n"
      "             file, format (\"3ds\", \"msa\", \"bin\", \"ms3d\", \"bvh\"), type (FType),\n"
      "             num_meshes (FNumMeshes), num_materials (FNumMaterials),\n"
      "             meshes: every entry of FMesh, in order, as {name, vertices,\n"
      "               faces, materials, pivot, min, max},\n"
      "             materials: every entry of FMaterial as {name, ambient, diffuse,\n"
      "               specular, transparency, two_sided, texture, bump_map,\n"
      "               texture_file} (null for an empty entry); texture_file is the\n"
      "               image the texture map names as found (relative to FILE's\n"
      "               folder), null when there is none or it was not found,\n"
      "             render_order, min, max (the scene box), skeletons,\n"
      "             error: null, or {type, message, offset, line} when the load failed,\n"
      "             warnings: what the load passed over or stopped short of and\n"
      "               the texture images not found (see below), as strings.\n"
      "           With --frame, \"frame\" and per mesh posed_min and posed_max.\n"
      "           Points are [x, y, z], colours [r, g, b]; names from inside the file\n"
      "           are converted from Windows-1252 to UTF-8, file names (the file and\n"
      "           a skeleton's name) are shown as the system gives them; a number\n"
      "           that is not finite is null.\n"
      "  --full   adds per mesh the arrays vertex, indices, mat_id (65535 is \"no\n"
      "           material\"), face_normal, vnormal, mapping and corner_normals (the\n"
      "           normals the model is shaded with: three per face, from its smoothing\n"
      "           groups, or as a MilkShape or .bin file stores them); in the summary:\n"
      "           one line per vertex and per face.\n"
      "  --strict a load with warnings fails (exit status 1).\n"
      "  --frame F  poses the model at frame F (any real number; frames as the file\n"
      "           numbers its keys) by its 3DS keyframer or its skeleton, and shows per\n"
      "           mesh the box of its vertices placed there (for a mesh that several\n"
      "           keyframer nodes show, the box of all of them; hidden ones left out,\n"
      "           null when all are hidden). With --full a 3DS file's keyframer node\n"
      "           tree is shown too (name, kind, parent, mesh, keys per track, frames).\n"
      "%s"
      "  --help   this text.\n"
      "  --version  the program's name and version.\n"
      "\n"
      "Exit status: 0 when the file loaded; 1 when the load failed or nothing in the\n"
      "file was recognised (what was built is still shown, and the error is reported\n"
      "as \"modelinfo: FILE: TYPE: MESSAGE (at byte N)\" on standard error, and in the\n"
      "JSON's error member with --json); 2 for a usage error, a missing file, one that\n"
      "is not a regular file, or a name whose ending no reader takes.\n"
      "\n"
      "Warnings: a file that loads but is not whole or not consistent (a chunk that\n"
      "runs past the end of the file, fewer or more frame lines than declared) is\n"
      "shown as far as it was read, and each such finding, and each texture image\n"
      "not found, is reported as\n"
      "\"modelinfo: FILE: warning: MESSAGE\" on standard error (and in the JSON's\n"
      "warnings member). They do not change the exit status unless --strict is given.\n"
      "What is printed is checked: when standard output cannot be written (a full\n"
      "disk), the exit status is 1.\n",
      ReadableEndings().c_str(), kTexturePathHelp);
}

}  // namespace

// A failed load does not end the run here: its error is recorded, whatever was built is still
// printed, and only then does the exit status reflect the failure.
static int Run(int argc, char** argv) {
  UseLargePagesForModels();
  bool json = false, full = false, strict = false, optionsEnded = false;
  std::optional<double> frame;
  std::vector<std::string> files;
  TTextureOptions textures;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" counts as a file name, as does everything after "--"; options may come before or
    // after FILE.
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // Texture options are tried first: Yes means the argument was handled, and MissingValue
      // means the value it needs was absent.
      const TOptionTaken taken = TakeTextureOption(argc, argv, i, textures, false);
      if (taken == TOptionTaken::MissingValue) return UsageError(kTool, arg + " needs a value");
      if (taken == TOptionTaken::Yes) continue;
      if (arg == "--json") {
        json = true;
      } else if (arg == "--full") {
        full = true;
      } else if (arg == "--strict") {
        strict = true;
      } else if (arg == "--frame" || arg.starts_with("--frame=")) {
        std::string value;
        if (arg == "--frame") {
          // Without this check, argv[++i] would read past the last argument.
          if (i + 1 >= argc) return UsageError(kTool, "--frame needs a value");
          value = argv[++i];
        } else {
          // "--frame=" is eight characters, so "--frame=2.5" leaves "2.5"; "--frame=" alone leaves
          // an empty value, which is rejected below.
          value = arg.substr(8);
        }
        char* end = nullptr;
        // An empty value never reaches strtod, so end stays null; the test below checks
        // value.empty() before it reads *end.
        const double f = value.empty() ? 0 : std::strtod(value.c_str(), &end);
        // Trailing text is refused, as in "3x", where end stops at the x; so are values that are
        // not finite, such as "inf" or "1e999".
        if (value.empty() || *end != 0 || !std::isfinite(f))
          return UsageError(kTool, "--frame wants a frame number, not \"" + value + "\"");
        // A repeated --frame overwrites the earlier value, so the last one counts.
        frame = f;
      } else if (arg == "--help" || arg == "-h") {
        PrintHelp();
        return kExitLoaded;
      } else if (arg == "--version") {
        return PrintVersion(kTool);
      } else if (arg == "--") {
        optionsEnded = true;
      } else {
        return UsageError(kTool, "unknown option " + arg);
      }
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) return UsageError(kTool, "no file given");
  if (files.size() > 1) return UsageError(kTool, "one file at a time");
  const std::string& file = files[0];

  // This is checked before the ending so that a missing or non-regular FILE is reported as such.
  if (const std::string problem = InputFileProblem(file); !problem.empty())
    return FileError(kTool, file, problem);
  const TModelFormat format = FormatOf(file);
  if (!CanLoad(format))
    return FileError(kTool, file, "no reader for this ending (read are " + ReadableEndings() + ")");

  TGLTall3DSMesh scene;
  std::optional<TErrorReport> error;
  try {
    LoadModelFile(scene, file);
  } catch (const std::exception& e) {
    // The error is only recorded; the partly built scene is still described below.
    error = ReportOf(e);
  }
  // This is checked only when the load did not throw, so a thrown error takes precedence; the
  // report's last two members are left empty.
  if (!error && NothingRecognised(scene)) error = TErrorReport{"NothingRecognised", kNothingRecognised, {}, {}};
  // There is one entry per result of FindSceneTextures, in its order, empty where no image was
  // found; only the JSON output uses these entries.
  std::vector<std::optional<std::string>> textureFiles;
  for (const auto& found : FindSceneTextures(scene, file, textures.SearchPath)) {
    // Found images are given as the help describes, relative to FILE's folder, through
    // TexturePathFromModel.
    textureFiles.push_back(found ? std::optional(TexturePathFromModel(file, *found)) : std::nullopt);
  }

  // Written as it is produced: the description of a large model never sits
  // in memory whole.
  if (json) {
    std::string out;
    TJsonWriter w(out, stdout);
    w.BeginObject();
    // Members are written in this fixed order: file, format, the scene's own members, then error
    // and warnings last.
    w.Key("file").FileName(file);
    w.Key("format").String(FormatName(format));
    // The frame is passed as a pointer, which is null when --frame was not given.
    WriteSceneJson(w, scene, full, frame ? &*frame : nullptr, textureFiles);
    w.Key("error");
    // Both branches are void, so the conditional can choose between writing the report and writing
    // null.
    error ? WriteErrorJson(w, *error, file) : void(w.Null());
    w.Key("warnings").BeginArray();
    // Every warning is written here, even when nothing was recognised, though standard error then
    // leaves them out.
    for (const std::string& warning : scene.FWarnings) w.String(warning);
    w.EndArray();
    w.EndObject();
    WriteToolOutput(stdout, out);
  } else {
    // The summary goes through TSpilledText on stdout instead of a JSON writer, and its first
    // lines name the file and the format.
    TSpilledText text(stdout);
    text.Add("file: " + FileNameText(file) + "\nformat: " + FormatName(format) +
             "\n");
    SceneText(text, scene, full, frame ? &*frame : nullptr);
  }
  // Before the messages on standard error, which may share its terminal.
  FlushToolOutput(stdout);
  // Nothing recognised, what the reader passed over says nothing more.
  if (!NothingRecognised(scene)) PrintWarnings(kTool, file, scene.FWarnings);
  // The error line comes after the description and the warnings, so the partial scene is still
  // shown before the failure is reported.
  if (error) {
    std::fprintf(stderr, "%s\n", ErrorLine(kTool.Program, file, *error).c_str());
    return kExitFailed;
  }
  // Here --strict changes only the status, since the output has already been printed: a load with
  // 2 warnings returns kExitFailed with --strict and kExitLoaded without it.
  return strict && !scene.FWarnings.empty() ? kExitFailed : kExitLoaded;
}

int main(int argc, char** argv) {
  return RunTool(kTool, argc, argv, Run);
}
