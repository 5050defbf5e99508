// The tool from arguments to files: parse, read the key script, run, then
// write the pictures, states and sound. Nothing is written for a bad
// argument; a file that cannot be written is an internal failure.
#include "tools/replay/replay.h"

#include <exception>
#include <fstream>

#include "host/files/safe_file.h"
#include "host/picture/picture.h"
#include "host/time_base.h"
#include "tools/replay/key_script.h"
#include "host/png/png_writer.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/replay_run.h"
#include "tools/replay/usage_error.h"
#include "tools/replay/wav_writer.h"
#include "vortaki_version.h"

namespace vortaki::replay {

namespace {

constexpr const char* kTool = "vortaki-replay: ";

std::vector<ScriptedKey> readKeys(const ReplayOptions& options, std::istream& in) {
  if (!options.keysFile) return {};
  if (*options.keysFile == "-") return parseKeyScript(in, "standard input");
  std::ifstream file(*options.keysFile);
  if (!file) throw UsageError("--keys: cannot open " + replay::quoted(*options.keysFile));
  return parseKeyScript(file, *options.keysFile);
}

// Writes every output; reports each failure and returns false if any failed.
bool writeOutputs(const ReplayOptions& options, const ReplayResult& result, std::ostream& err) {
  bool ok = true;
  std::string error;
  for (const ReplayResult::Picture& p : result.pictures) {
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    frameToRgb(*p.frame, rgb, width, height);
    if (!writePng(p.file, rgb, width, height, error)) {
      err << kTool << "--png: " << error << '\n';
      ok = false;
    }
  }
  for (const ReplayResult::State& s : result.states) {
    if (!writeFileSafely(s.file, s.json, error)) {
      err << kTool << "--state: " << error << '\n';
      ok = false;
    }
  }
  if (options.wavFile && !writeWav(*options.wavFile, result.sound, static_cast<int>(kSampleRate), error)) {
    err << kTool << "--wav: " << error << '\n';
    ok = false;
  }
  return ok;
}

}  // namespace

int runReplay(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  ReplayOptions options;
  std::vector<ScriptedKey> keys;
  try {
    options = parseOptions(args);
    if (options.help) {
      out << kUsage;
      return kExitDone;
    }
    if (options.version) {
      out << "vortaki " << kVersion << '\n';
      return kExitDone;
    }
    keys = readKeys(options, in);
  } catch (const UsageError& e) {
    err << kTool << e.what() << "\n(try --help)\n";
    return kExitUsage;
  }

  try {
    const ReplayResult result = runProgram(options, keys);
    return writeOutputs(options, result, err) ? kExitDone : kExitFailure;
  } catch (const std::exception& e) {
    err << kTool << "internal failure: " << e.what() << '\n';
  } catch (...) {
    err << kTool << "internal failure\n";
  }
  return kExitFailure;
}

}  // namespace vortaki::replay
