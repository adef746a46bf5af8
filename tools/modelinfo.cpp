// modelinfo: loads a model file the way the library does and shows what the
// scene holds, as a readable summary or as one JSON object.
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "modellib/io/large_pages.h"
#include "modellib/scene.h"
#include "tools/support/describe_scene.h"
#include "tools/support/describe_text.h"
#include "tools/support/json_writer.h"
#include "tools/support/model_files.h"
#include "tools/support/tool_errors.h"
#include "tools/support/tool_run.h"

namespace {

constexpr TToolName kTool{"modelinfo", "modelinfo [--json] [--full] [--strict] FILE"};

constexpr int kExitLoaded = 0;

void PrintHelp() {
  std::printf(
      "usage: modelinfo [--json] [--full] [--strict] FILE\n"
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
      "               specular, transparency, two_sided, texture, bump_map} (null for\n"
      "               an empty entry),\n"
      "             render_order, min, max (the scene box), skeletons,\n"
      "             error: null, or {type, message, offset, line} when the load failed,\n"
      "             warnings: what the load passed over or stopped short of (see\n"
      "               below), as strings.\n"
      "           Points are [x, y, z], colours [r, g, b]; names from inside the file\n"
      "           are converted from Windows-1252 to UTF-8, file names (the file and\n"
      "           a skeleton's name) are shown as the system gives them; a number\n"
      "           that is not finite is null.\n"
      "  --full   adds per mesh the arrays vertex, indices, mat_id (65535 is \"no\n"
      "           material\"), face_normal, vnormal and mapping (in the summary: one\n"
      "           line per vertex and per face).\n"
      "  --strict a load with warnings fails (exit status 1).\n"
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
      "shown as far as it was read, and each such finding is reported as\n"
      "\"modelinfo: FILE: warning: MESSAGE\" on standard error (and in the JSON's\n"
      "warnings member). They do not change the exit status unless --strict is given.\n"
      "What is printed is checked: when standard output cannot be written (a full\n"
      "disk), the exit status is 1.\n",
      ReadableEndings().c_str());
}

}  // namespace

static int Run(int argc, char** argv) {
  UseLargePagesForModels();
  bool json = false, full = false, strict = false, optionsEnded = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--json") {
        json = true;
      } else if (arg == "--full") {
        full = true;
      } else if (arg == "--strict") {
        strict = true;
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
    error = ReportOf(e);
  }
  if (!error && NothingRecognised(scene)) error = TErrorReport{"NothingRecognised", kNothingRecognised, {}, {}};

  // Written as it is produced: the description of a large model never sits
  // in memory whole.
  if (json) {
    std::string out;
    TJsonWriter w(out, stdout);
    w.BeginObject();
    w.Key("file").FileName(file);
    w.Key("format").String(FormatName(format));
    WriteSceneJson(w, scene, full);
    w.Key("error");
    error ? WriteErrorJson(w, *error, file) : void(w.Null());
    w.Key("warnings").BeginArray();
    for (const std::string& warning : scene.FWarnings) w.String(warning);
    w.EndArray();
    w.EndObject();
    WriteToolOutput(stdout, out);
  } else {
    TSpilledText text(stdout);
    text.Add("file: " + FileNameText(file) + "\nformat: " + FormatName(format) +
             "\n");
    SceneText(text, scene, full);
  }
  // Before the messages on standard error, which may share its terminal.
  FlushToolOutput(stdout);
  // Nothing recognised, what the reader passed over says nothing more.
  if (!NothingRecognised(scene)) PrintWarnings(kTool, file, scene.FWarnings);
  if (error) {
    std::fprintf(stderr, "%s\n", ErrorLine(kTool.Program, file, *error).c_str());
    return kExitFailed;
  }
  return strict && !scene.FWarnings.empty() ? kExitFailed : kExitLoaded;
}

int main(int argc, char** argv) {
  return RunTool(kTool, argc, argv, Run);
}
