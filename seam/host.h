// The one seam between the game's services and the machine they run on.
//
// Three hosts implement it: the window host (SDL2: a real window, real sound,
// the real keyboard), the web host (a browser tab) and the headless host (an
// emulated clock that never sleeps, scripted keys, pictures and sound kept
// in memory). All run the same pacing model, one EmulatedTimeline
// (emulated_timeline.h): the program runs on an emulated machine of fixed
// speed whose clock advances by the cost of each step and operation, and by
// the length of every wait. Nothing above this interface sees a host type.
//
// Threads: every call below is made from the game thread, except where a
// comment says otherwise.
#pragma once

#include <cstdint>

#include "seam/frame.h"
#include "seam/key_event.h"
#include "seam/time_base.h"

namespace vortaki {

struct TimeOfDay {
  int hour = 12, minute = 0, second = 0, hundredths = 0;
};

// Receives key presses. Every host calls press() on the game thread, inside a
// host call (spend, stepBoundary, waitUntil), by the timeline's rule: the
// window's and the page's keys wait for it there (emulated_timeline.h).
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void press(const KeyEvent& key) = 0;
};

// Where a host takes its pictures from (the screen service).
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // True right after an Xor image put that exactly undid the previous Xor put
  // (same store, same position): no picture may be taken at such a boundary.
  virtual bool frameHeld() const = 0;
  virtual void copyFrame(Frame& out) const = 0;
  // Frame::version() of the picture as it stands: it moves only when a pixel,
  // a text cell, the mode or a palette entry really changes, so a host need
  // not copy or compare a picture that is still the one it has. Any thread.
  virtual std::uint64_t frameVersion() const = 0;
};

// The tone output's model (the speaker), advanced by the host to a base tick.
// May be called from a playback thread while the game thread appends tones.
class PlaybackClient {
 public:
  virtual ~PlaybackClient() = default;
  virtual void advancePlayback(std::uint64_t baseTick) = 0;
  // True while nothing is queued or sounding, so a host may tick it less
  // often. Any thread may ask.
  virtual bool playbackIdle() const { return false; }
};

// Where the speaker reports what it sounds: from base tick `tick` on, the
// output is a square wave of `freqHz`, or silence when freqHz is 0. Reports
// come in tick order. May be called from the playback thread.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void sound(std::uint64_t tick, int freqHz) = 0;
};

// Thrown by a host to end the program from outside (the window's close
// button, the replay's stop time). It is no GameError: the game never catches it.
struct ProgramStop {};

class Host {
 public:
  virtual ~Host() = default;

  // Emulated time since program start.
  virtual Nanos now() const = 0;

  // The time of day at program start.
  virtual TimeOfDay startTime() const = 0;

  // Charge the emulated cost of work just done (table in pacing_costs.h).
  // The window host sleeps here when the emulated clock runs ahead of the
  // real one; the headless host only advances its clock.
  virtual void spend(Nanos cost) = 0;

  // Called at every dispatch point, between two steps of the game: charges
  // the dispatch cost, and is where pictures are taken and input arrives.
  virtual void stepBoundary() = 0;

  // Block until emulated time `deadline`, or less when a key press arrives
  // first; the caller re-checks its own condition. The time spent waiting
  // counts as emulated time. Pictures may be taken while waiting.
  virtual void waitUntil(Nanos deadline) = 0;

  // Wire the services in. Any may be null; the host keeps the pointers.
  virtual void attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) = 0;

  // Where the speaker's output goes.
  virtual SoundSink& soundSink() = 0;

  // The program has ended through its farewell page.
  virtual void programEnded() = 0;
};

}  // namespace vortaki
