// The keyboard service: the buffer of pending presses, and the dispatch of
// the two key traps. Presses are only recorded here; a trap's handler runs
// only inside dispatchPoint, with the trap marked held, so its own dispatch
// points can run the other trap.
#include "services/keyboard.h"

#include "seam/pacing_costs.h"

namespace vortaki {

namespace {

// The trap a key matches, as an index (0: trap 12, 1: trap 13), or -1. Only
// the keypad's own 4 and 6 match: the cursor block's arrows share their scan
// codes but come with the extended prefix.
int trapIndexOf(const KeyEvent& key) {
  if (key.extended) return -1;
  if (key.scanCode == scan::kKeypad4) return 0;
  if (key.scanCode == scan::kKeypad6) return 1;
  return -1;
}

int trapIndexOf(int trap) {
  if (trap == kTrapLeft) return 0;
  if (trap == kTrapRight) return 1;
  return -1;
}

}  // namespace

Keyboard::Keyboard(Host& host) : host_(host) {}

void Keyboard::updateDispatchDue() {
  dispatchDue_ = queueCount_ > 0 || arrivals_ != 0;
}

// Presses that came since the last dispatch point enter the queue in trap
// order, so 12 goes before 13 when both became pending together.
void Keyboard::flushArrivals() {
  for (int i = 0; i < kTrapCount; ++i) {
    if ((arrivals_ & (1u << i)) != 0 && queueCount_ < kTrapCount) queue_[queueCount_++] = i;
  }
  arrivals_ = 0;
}

// A trap joining the queue other than by a press: after the presses already in.
void Keyboard::join(int index) {
  Trap& t = traps_[index];
  if (t.queued || t.handler == nullptr) return;
  flushArrivals();
  t.queued = true;
  queue_[queueCount_++] = index;  // a trap is queued at most once, so two places suffice
  updateDispatchDue();
}

void Keyboard::press(const KeyEvent& key) {
  ++presses_;
  if (key.modifierOnly) return;  // it only ends a sleep

  const int index = trapIndexOf(key);
  if (index >= 0 && traps_[index].state != TrapState::Off) {
    Trap& t = traps_[index];
    const bool wasPending = t.pending;
    t.pending = true;
    // A held trap only marks the press; one without a handler waits for one.
    if (t.state == TrapState::On && !wasPending && !t.queued && t.handler != nullptr) {
      t.queued = true;
      arrivals_ |= 1u << index;
      updateDispatchDue();
    }
    return;
  }
  if (bufferCount_ == kKeyBufferCapacity) return;  // full: dropped until there is room
  buffer_[(bufferHead_ + bufferCount_) % kKeyBufferCapacity] = {key.character, key.scanCode};
  ++bufferCount_;
}

std::string Keyboard::takeKey() {
  const BufferedKey k = buffer_[bufferHead_];
  bufferHead_ = (bufferHead_ + 1) % kKeyBufferCapacity;
  --bufferCount_;
  std::string result(1, k.character);
  if (k.character == 0) result.push_back(static_cast<char>(k.scanCode));
  host_.spend(pacing::kKeyPoll);  // after the take: a host may deliver keys here
  return result;
}

void Keyboard::setTrapHandler(int trap, TrapHandler handler) {
  const int index = trapIndexOf(trap);
  if (index < 0) return;
  Trap& t = traps_[index];
  t.handler = handler;
  if (t.state == TrapState::On && t.pending) join(index);
}

void Keyboard::trapsOn() {
  for (Trap& t : traps_) t.state = TrapState::On;
  for (int i = 0; i < kTrapCount; ++i) {
    if (traps_[i].pending) join(i);
  }
}

void Keyboard::trapsOff() {
  for (Trap& t : traps_) {
    t.state = TrapState::Off;
    t.pending = false;
    t.queued = false;
  }
  queueCount_ = 0;
  arrivals_ = 0;
  updateDispatchDue();
}

void Keyboard::setErrorHandlerRunning(bool running) { errorHandlerRunning_ = running; }

// Kept out of dispatchPoint, which runs at every step of the game: most
// steps have nothing due and need none of this.
void Keyboard::dispatchDueHandler() {
  flushArrivals();
  if (queueCount_ == 0) {
    updateDispatchDue();
    return;
  }
  const int index = queue_[0];
  queue_[0] = queue_[1];
  --queueCount_;
  {
    Trap& t = traps_[index];
    t.queued = false;
    if (t.handler == nullptr) {
      // Unbound while it waited: it keeps its mark and joins again once bound.
      updateDispatchDue();
      return;
    }
    t.pending = false;
    t.state = TrapState::Held;
    updateDispatchDue();
  }
  const TrapHandler handler = traps_[index].handler;

  handler();

  Trap& t = traps_[index];
  if (t.state != TrapState::Held) return;  // switched off or on again inside the handler
  t.state = TrapState::On;
  if (t.pending) join(index);
}

bool Keyboard::handlerRunning() const {
  for (const Trap& t : traps_)
    if (t.state == TrapState::Held) return true;
  return false;
}

}  // namespace vortaki
