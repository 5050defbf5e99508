// The window host: the game's machine in real time. The game thread runs the
// program; emulated time advances by the cost table and by waits, and is
// held to the real clock: the game thread sleeps when it runs ahead, and is
// pulled forward after a stall. The main thread hands in key presses, frame
// requests and the close button; the playback thread (window_playback.h,
// which says who advances the speaker and under which lock) plays the
// speaker by the real clock. No SDL here: the window and the sound live
// elsewhere.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "seam/emulated_timeline.h"
#include "seam/host.h"
#include "host/window/latency_trace.h"
#include "host/window/window_clock.h"
#include "host/window/window_playback.h"

namespace vortaki {

class WindowHost : public Host {
 public:
  // How far emulated time may run ahead of the real clock before the game sleeps.
  static constexpr Nanos kMaxAhead = 2'000'000;
  // How far it may fall behind before the real clock is held back to it (a
  // stall: the machine stands still for it, and no burst follows).
  static constexpr Nanos kMaxBehind = 20'000'000;

  WindowHost(RealClock& clock, SoundSink& sound, TimeOfDay start);
  ~WindowHost() override = default;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Host: the game thread.
  Nanos now() const override { return timeline_.now(); }
  TimeOfDay startTime() const override { return start_; }
  void spend(Nanos cost) override;
  void stepBoundary() override;
  void waitUntil(Nanos deadline) override;
  void attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) override;
  SoundSink& soundSink() override { return sound_; }
  void programEnded() override;

  // The playback thread: advances the speaker to the real clock's base tick.
  void startPlayback() { playback_.start(); }
  void stopPlayback() { playback_.stop(); }

  // Told of every key press as the game receives it, with the emulated time
  // at which it does (on the game thread): what a recording writes. Set it
  // before the game starts.
  using KeyObserver = std::function<void(Nanos at, const KeyEvent& key)>;
  void observeKeys(KeyObserver observer) { observer_ = std::move(observer); }
  // Stamps every key press the game takes in `trace` (none: no trace).
  // Before the game starts.
  void traceKeys(LatencyTrace* trace) { trace_ = trace; }
  // Plays a recording: the keys reach the game at their times, by the
  // headless host's rule, and the keyboard's presses are no longer taken.
  // Before the game starts.
  void playKeys(const std::vector<TimedKey>& keys);
  // Stops the program at emulated time `at` (a recording's stop), as the
  // headless host stops at its stop time.
  void stopAt(Nanos at) { timeline_.stopAt(at); }

  // The main thread.
  // A key press: handed to the game at its next host call, as the headless
  // host hands a scripted one (see handKeys).
  void pressKey(const KeyEvent& key);
  // Ends the program: the game thread's current or next host call ends at
  // the moment it came and throws ProgramStop, as the headless host stops at
  // its stop time.
  void requestStop();
  // As fast as the machine allows: no sleeps, the real clock put on instead.
  void setFastForward(bool on);
  // Asks for the next new picture: the game hands it over at the first step
  // boundary (or wait) at which the screen holds one the main thread has not
  // had, which may be at once; until then the request stands, and wakes no one.
  void requestFrame();
  // Waits up to `wait` for a picture asked for and swaps it into `shown`.
  // False when no new picture came (`shown` is then unchanged).
  bool takeFrame(std::unique_ptr<Frame>& shown, Nanos wait);
  // Called on the game thread whenever a picture is ready to take or the
  // game has finished, so the main thread can sleep until then. Set it
  // before the game starts.
  void onFrameReady(std::function<void()> ready) { frameReadyCallback_ = std::move(ready); }
  // The game thread is done (RunProgram returned or threw).
  void gameFinished();
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  bool ended() const { return ended_.load(std::memory_order_acquire); }

 private:
  void checkStop() const;
  bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
  // A pause holds a fast show too: the real clock is not put on while it stands.
  bool fastForward() const { return fastForward_.load(std::memory_order_acquire) && !clock_.paused(); }
  // Every host call ends here: keys handed over, then a stop obeyed.
  void endCall();
  void handTo(const KeyEvent& key);
  bool keyWaiting() const { return keyCount_.load(std::memory_order_acquire) != keysHanded_; }
  // At the end of every host call: the keys that came meanwhile go onto the
  // timeline, which hands them over by its rule (emulated_timeline.h).
  void handKeys();
  // A picture is asked for and the screen has one not yet handed over.
  bool frameWanted() const { return frameWanted_.load(std::memory_order_acquire) && newPicture(); }
  bool newPicture() const;

  // Holds emulated time to the real clock; at a step boundary it serves
  // the picture asked for, and serves pictures while it sleeps.
  void pace(bool boundary);
  // The game runs ahead: it sleeps until the real clock catches up, or,
  // while it only polls (nothing sounding), long: until the next refresh or
  // key, then catches up in one go.
  void sleepWhileAhead(bool boundary);
  // The waits' parts: sleep by the real clock until the deadline, a key or
  // the close button, serving pictures meanwhile (true when a key or the
  // close button ended it); then move the emulated clock to the wait's end.
  bool sleepUntil(Nanos deadline);
  void endWait(Nanos deadline, bool early);
  // With `lock` (on mutex_) held: serves a picture asked for, if one may be
  // taken now, unlocking meanwhile. True when one was served.
  bool serveWantedFrame(std::unique_lock<std::mutex>& lock);
  void serveFrame(bool force);
  bool canServeFrame() const;

  RealClock& clock_;
  SoundSink& sound_;
  const TimeOfDay start_;

  // Game thread only.
  EmulatedTimeline timeline_;
  Nanos lastPaced_ = 0;
  bool catchingUp_ = false;  // after a long sleep, until the emulated clock has caught up
  std::uint64_t keysHanded_ = 0;
  std::vector<KeyEvent> handing_;
  KeySink* keys_ = nullptr;
  KeyObserver observer_;
  LatencyTrace* trace_ = nullptr;
  bool playing_ = false;  // a recording's keys, not the keyboard's
  std::unique_ptr<Frame> staging_ = std::make_unique<Frame>();

  // The wake-ups of the game thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> frameWanted_{false};
  std::atomic<bool> fastForward_{false};

  // Key presses from the main thread, not yet handed to the game.
  std::mutex arrivalsMutex_;
  std::vector<KeyEvent> arrivals_;
  std::atomic<std::uint64_t> keyCount_{0};  // presses that ever arrived, counted under arrivalsMutex_

  // The picture handed over: under frameMutex_.
  std::mutex frameMutex_;
  std::condition_variable frameReady_;
  std::unique_ptr<Frame> slot_ = std::make_unique<Frame>();
  bool slotFresh_ = false;
  // The version of the picture handed over last (none yet: the first is new).
  std::atomic<std::uint64_t> servedVersion_{~std::uint64_t{0}};
  std::function<void()> frameReadyCallback_;

  // The picture source, as attached (stored under mutex_, so the main thread
  // may look at it under mutex_ while the game detaches it).
  std::atomic<FrameSource*> frames_{nullptr};

  WindowPlayback playback_;

  std::atomic<bool> ended_{false};
  std::atomic<bool> finished_{false};
};

}  // namespace vortaki
