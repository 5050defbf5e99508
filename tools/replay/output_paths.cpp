// Files compared by where they lead: "x", "./x" and a link to x are one file;
// "-" is standard output, one output's at most.
#include "tools/replay/output_paths.h"

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "host/files/safe_file.h"
#include "host/recording/usage_error.h"

namespace vortaki::replay {

namespace {

namespace fs = std::filesystem;

std::string whereItLeads(const std::string& file) {
  std::error_code error;
  const fs::path absolute = fs::absolute(file, error);
  if (error) return fs::path(file).lexically_normal().string();
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : resolved).string();
}

}  // namespace

void checkOutputPaths(const ReplayOptions& options) {
  std::map<std::string, std::string> seen;  // file -> the option that names it
  const auto claim = [&seen](const std::string& option, const std::string& file) {
    const auto [at, fresh] = seen.emplace(file == "-" ? file : whereItLeads(file), option);
    if (!fresh)
      throw UsageError(option + ": " + replay::quoted(file) + " is also the file of " + at->second +
                       "; give each its own file");
  };
  // A directory cannot take an output: said before the run, not after it.
  const auto output = [&claim](const std::string& option, const std::string& file) {
    if (const std::string problem = unwritableOutput(file); !problem.empty()) throw UsageError(option + ": " + problem);
    claim(option, file);
  };
  if (options.keysFile && *options.keysFile != "-") claim("--keys", *options.keysFile);
  for (const OutputRequest& r : options.pngs) output("--png", r.file);
  for (const OutputRequest& r : options.states) output("--state", r.file);
  if (options.wavFile) output("--wav", *options.wavFile);
}

}  // namespace vortaki::replay
