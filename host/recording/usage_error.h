// The one failure a user can fix: a bad argument or a bad key script. It
// carries the message to print; the tool then exits with status 2.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vortaki::replay {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value as it is quoted in a message: a runaway value is cut to its first
// 40 characters, and unprintable bytes are shown as '?'. Call it as
// replay::quoted: for a std::string argument, argument lookup also finds
// std::quoted, which libc++'s headers bring in and which then wins.
std::string quoted(std::string_view value);

}  // namespace vortaki::replay
