// The failure of an operation that cannot be carried out, carrying the
// machine's error code. Every code the game raises is listed here.
#pragma once

#include <exception>

namespace vortaki {

// An argument out of a service's range; the error handler treats it apart.
inline constexpr int kIllegalFunctionCall = 5;
// A grid address outside its 108 cells.
inline constexpr int kSubscriptOutOfRange = 9;
// A SPEED of 0 cannot make a flight step.
inline constexpr int kDivisionByZero = 11;

class GameError : public std::exception {
 public:
  explicit GameError(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override {
    switch (code_) {
      case kIllegalFunctionCall: return "Illegal function call";
      case kSubscriptOutOfRange: return "Subscript out of range";
      case kDivisionByZero: return "Division by zero";
      default: return "Game error";
    }
  }

 private:
  int code_;
};

}  // namespace vortaki
