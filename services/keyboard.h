// The keyboard: a buffer of pending presses read by polling, and the two key
// traps (12: keypad 4, 13: keypad 6) whose handlers run only at dispatch
// points, between two steps of the game. Game thread only: every host hands
// its presses over inside a host call (seam/emulated_timeline.h), so the
// keyboard needs no lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "seam/host.h"
#include "seam/pacing_costs.h"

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
  // Inline when nothing is pending: a prompt polls tens of thousands of
  // times an emulated second.
  std::string pollKey() {
    if (bufferCount_ == 0) {
      host_.spend(pacing::kKeyPoll);
      return {};
    }
    return takeKey();
  }
  void setTrapHandler(int trap, TrapHandler handler);
  void trapsOn();
  void trapsOff();
  // Run one pending trap handler, if one is due. Inline: the game passes
  // one at every step, and almost always nothing is due.
  void dispatchPoint() {
    host_.stepBoundary();
    if (!errorHandlerRunning_ && dispatchDue_) dispatchDueHandler();
  }
  // While the error handler runs, no handler is dispatched.
  void setErrorHandlerRunning(bool running);

  void press(const KeyEvent& key) override;

  // True while a trap's handler runs: the state it changes is then half-way
  // through a change (an aim point moved in x but not yet in y).
  bool handlerRunning() const;

  // Counts every press, modifiers included: a sleep ends when it changes.
  std::uint64_t pressCount() const { return presses_; }

 private:
  enum class TrapState : std::uint8_t { Off, On, Held };
  struct Trap {
    TrapHandler handler = nullptr;
    TrapState state = TrapState::Off;
    bool pending = false;  // one bit: several presses before the handler runs count as one
    bool queued = false;   // in the dispatch queue or among the fresh arrivals
  };
  struct BufferedKey {
    char character;
    std::uint8_t scanCode;
  };
  static constexpr int kTrapCount = 2;

  void dispatchDueHandler();
  std::string takeKey();
  void join(int index);
  void flushArrivals();
  void updateDispatchDue();

  Host& host_;
  bool dispatchDue_ = false;  // the one flag tested when nothing is queued
  std::uint64_t presses_ = 0;

  std::array<BufferedKey, kKeyBufferCapacity> buffer_{};  // a ring, oldest at bufferHead_
  int bufferHead_ = 0;
  int bufferCount_ = 0;
  std::array<Trap, kTrapCount> traps_{};                   // index 0: trap 12, index 1: trap 13
  std::array<int, kTrapCount> queue_{};                    // trap indices, oldest first
  int queueCount_ = 0;
  unsigned arrivals_ = 0;  // traps whose presses joined since the last dispatch point, one bit each

  bool errorHandlerRunning_ = false;
};

}  // namespace vortaki
