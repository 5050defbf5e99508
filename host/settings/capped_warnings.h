// Warnings about the lines of a file the player wrote (the window's
// settings, the page's key bindings). A file of a million bad lines must
// not hold a million messages nor flood the terminal: the first few are
// kept, the rest only counted. Each is made safe to print: the file's bytes
// may hold terminal controls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vortaki {

// `text` with every control character (C0, DEL, C1, and any byte that is not
// part of valid UTF-8) written as \xNN, so that it prints as it reads.
inline std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) escape(c);
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A UTF-8 sequence passes whole when it is well formed, not overlong,
    // not a surrogate and not a C1 control (U+0080..U+009F).
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    bool good = length != 0 && c <= 0xF4 && c != 0xC0 && c != 0xC1 && i + length <= text.size();
    for (std::size_t k = 1; good && k < length; ++k) good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (good) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      if (c == 0xC2 && second < 0xA0) good = false;                   // C1
      if (c == 0xE0 && second < 0xA0) good = false;                   // overlong
      if (c == 0xED && second >= 0xA0) good = false;                  // surrogate
      if (c == 0xF0 && second < 0x90) good = false;                   // overlong
      if (c == 0xF4 && second >= 0x90) good = false;                  // past U+10FFFF
    }
    if (good) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      escape(c);
      ++i;
    }
  }
  return out;
}

// Adds warnings to `out`, the first kShown of them; close() then adds one
// line for the rest: "PREFIXand N more lines like this".
class CappedWarnings {
 public:
  static constexpr std::size_t kShown = 10;

  explicit CappedWarnings(std::vector<std::string>& out) : out_(out) {}

  void add(std::string_view warning) {
    if (shown_ < kShown) {
      out_.push_back(printable(warning));
      ++shown_;
    } else {
      ++more_;
    }
  }

  void close(std::string_view prefix) {
    if (more_ > 0) out_.push_back(printable(prefix) + "and " + std::to_string(more_) + " more lines like this");
    more_ = 0;
  }

 private:
  std::vector<std::string>& out_;
  std::size_t shown_ = 0;
  std::size_t more_ = 0;
};

}  // namespace vortaki
