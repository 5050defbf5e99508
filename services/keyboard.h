// The keyboard: a buffer of pending presses read by polling, and the two key
// traps (12: keypad 4, 13: keypad 6) whose handlers run only at dispatch
// points, between two steps of the game. Presses may arrive from another
// thread; handlers always run on the game thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "host/host.h"

namespace vortaki {

inline constexpr int kTrapLeft = 12;
inline constexpr int kTrapRight = 13;
inline constexpr int kKeyBufferCapacity = 64;

using TrapHandler = void (*)();

class Keyboard : public KeySink {
 public:
  explicit Keyboard(Host& host);

  // The oldest pending press: "" when none; one character; or character 0
  // followed by the scan code for a key without a character.
  std::string pollKey();
  void setTrapHandler(int trap, TrapHandler handler);
  void trapsOn();
  void trapsOff();
  // Run one pending trap handler, if one is due.
  void dispatchPoint();
  // While the error handler runs, no handler is dispatched.
  void setErrorHandlerRunning(bool running);

  void press(const KeyEvent& key) override;

  // Counts every press, modifiers included: a sleep ends when it changes.
  std::uint64_t pressCount() const { return presses_.load(std::memory_order_acquire); }

 private:
  Host& host_;
  std::atomic<bool> dispatchDue_{false};  // the one flag tested when nothing is queued
  std::atomic<std::uint64_t> presses_{0};
  mutable std::mutex mutex_;
  // Buffer, trap states, pending marks and the dispatch queue live in keyboard.cpp.
};

}  // namespace vortaki
