// The tool from arguments to files: parse, read the key script, then run,
// writing each picture and state the moment it is taken and the sound as it
// is rendered. Nothing is written for a bad argument; a file that cannot be
// written is an internal failure, and leaves any old file as it was.
#include "tools/replay/replay.h"

#include <exception>
#include <fstream>
#include <optional>

#include "host/files/safe_file.h"
#include "host/picture/picture.h"
#include "host/png/png_writer.h"
#include "host/recording/key_script.h"
#include "tools/replay/output_paths.h"
#include "tools/replay/replay_options.h"
#include "tools/replay/replay_run.h"
#include "host/recording/usage_error.h"
#include "tools/replay/wav_writer.h"
#include "vortaki_version.h"

namespace vortaki::replay {

namespace {

// Drives one replay from argument list to exit status. runReplay parses the options, loads the key
// presses, hands both to runProgram and passes the collected result to writeOutputs. Problems with
// arguments or the key script end in kExitUsage before the run starts, and anything that goes
// wrong later ends in kExitFailure. Messages go to the error stream with the tool's name in front.
constexpr const char* kTool = "vortaki-replay: ";

KeyScript readKeys(const ReplayOptions& options, std::istream& in) {
  if (!options.keysFile) return {};
  if (*options.keysFile == "-") return readKeyScript(in, "standard input");
  return readKeyScriptFile(*options.keysFile, "--keys: ");
}

// Writes each output as the run hands it over; reports every failure.
class OutputWriter {
 public:
  OutputWriter(const ReplayOptions& options, std::ostream& err) : options_(options), err_(err) {
    if (options.wavFile) wav_.emplace(*options.wavFile, options.until);
  }

  ReplaySinks sinks() {
    ReplaySinks s;
    s.picture = [this](std::size_t i, const Frame& frame) { picture(options_.pngs[i].file, frame); };
    s.state = [this](std::size_t i, const std::string& json) {
      std::string error;
      if (!writeFileSafely(options_.states[i].file, json, error, SafeFile::Dash::isStandardOutput))
        report("--state: ", error);
    };
    if (wav_) s.sound = &*wav_;
    return s;
  }

  // The sound up to the stop; true when every output was written.
  bool finish(Nanos stoppedAt) {
    std::string error;
    if (wav_ && !wav_->finish(stoppedAt, error)) report("--wav: ", error);
    return ok_;
  }

 private:
  void picture(const std::string& file, const Frame& frame) {
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    frameToRgb(frame, rgb, width, height);
    std::string error;
    if (!writePng(file, rgb, width, height, error, SafeFile::Dash::isStandardOutput)) report("--png: ", error);
  }

  void report(const char* option, const std::string& error) {
    err_ << kTool << option << error << '\n';
    ok_ = false;
  }

  const ReplayOptions& options_;
  std::ostream& err_;
  std::optional<WavWriter> wav_;
  bool ok_ = true;
};

}  // namespace

int runReplay(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  ReplayOptions options;
  KeyScript keys;
  try {
    options = parseOptions(args);
    if (options.help) {
      out << kUsage;
      return kExitDone;
    }
    if (options.version) {
      out << "vortaki-replay " << kVersion << '\n';
      return kExitDone;
    }
    checkOutputPaths(options);
    keys = readKeys(options, in);
    for (const std::string& warning : keys.warnings) err << kTool << warning << '\n';
    // A recording fixes its own start clock, unless --clock says otherwise.
    if (keys.clock && !options.clockGiven) options.clock = *keys.clock;
    // And it stops where its game was stopped, unless --until says otherwise.
    if (keys.stoppedAt && !options.untilGiven) options.until = *keys.stoppedAt;
  } catch (const UsageError& e) {
    // One line that names what is wrong, and where the usage is.
    err << kTool << e.what() << "\nTry 'vortaki-replay --help'.\n";
    return kExitUsage;
  }

  try {
    OutputWriter writer(options, err);
    const ReplayResult result = runProgram(options, keys.keys, writer.sinks());
    return writer.finish(result.stoppedAt) ? kExitDone : kExitFailure;
  } catch (const std::exception& e) {
    err << kTool << "internal failure: " << e.what() << '\n';
  } catch (...) {
    err << kTool << "internal failure\n";
  }
  return kExitFailure;
}

}  // namespace vortaki::replay
