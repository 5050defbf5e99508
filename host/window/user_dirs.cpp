// user-dirs.dirs: a shell fragment of `NAME="value"` lines, which only two
// forms of value may take: "$HOME/path" and "/path", with \ before ", \, $
// and ` inside.
#include "host/window/user_dirs.h"

#include <cstdlib>

namespace vortaki {

namespace {

// The value between the quotes, unescaped; none when it does not end in a quote.
std::optional<std::string> quotedValue(std::string_view s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '"') return value;
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    value += s[i];
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> userDirFromText(std::string_view text, std::string_view variable, const std::string& home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(variable) || line.substr(variable.size()).rfind('=', 0) != 0) continue;
    const std::optional<std::string> value = quotedValue(line.substr(variable.size() + 1));
    if (!value) continue;
    if (value->starts_with("$HOME") && (value->size() == 5 || (*value)[5] == '/')) {
      if (!home.empty()) found = home + value->substr(5);
    } else if (value->starts_with("/")) {
      found = *value;
    }
  }
  return found;
}

std::string userDirsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/user-dirs.dirs";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/user-dirs.dirs";
  return "";
}

}  // namespace vortaki
