// The failure of a service operation that cannot be carried out, carrying
// the machine's error code. Code 5 is the illegal function call.
#pragma once

#include <exception>

namespace vortaki {

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kSubscriptOutOfRange = 9;

class GameError : public std::exception {
 public:
  explicit GameError(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override {
    switch (code_) {
      case kIllegalFunctionCall: return "Illegal function call";
      case kSubscriptOutOfRange: return "Subscript out of range";
      default: return "Game error";
    }
  }

 private:
  int code_;
};

}  // namespace vortaki
