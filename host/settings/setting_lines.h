// The lines of a settings text, as the window's settings file and the page's
// key bindings both write them: `key = value`, `#` comments, blank lines.
#pragma once

#include <string_view>

namespace vortaki {

inline std::string_view trimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Calls `each(number, key, value)` for every line that is neither blank nor
// a comment, numbered from 1, with its key and value trimmed; the key is
// empty when the line has no '='.
template <typename Each>
void forEachSettingLine(std::string_view text, Each each) {
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    const std::string_view content = trimBlanks(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (content.empty() || content.front() == '#') continue;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      each(number, std::string_view{}, std::string_view{});
    } else {
      each(number, trimBlanks(content.substr(0, equals)), trimBlanks(content.substr(equals + 1)));
    }
  }
}

}  // namespace vortaki
