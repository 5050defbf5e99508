// The web host: the game's machine in a browser tab, on the page's one
// thread. The game runs until its emulated clock is ahead of the page's
// clock, then gives control back to the browser (Asyncify unwinds it) and is
// resumed later; meanwhile the page hands in key presses, asks for pictures
// at each display refresh and pulls sound. Emulated time advances by the
// cost table and by waits, held to the page's clock: the game yields when it
// runs ahead, and after a stall (a tab in the background) the page's clock is
// held back, as the window's is: the emulated clock never moves by it, so a
// game played on the page replays headless to the same bytes. Keys reach the
// game at host calls, by the timeline's rule (emulated_timeline.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "seam/emulated_timeline.h"
#include "seam/host.h"

namespace vortaki {

// What the host needs of the page.
class Page {
 public:
  virtual ~Page() = default;
  // The page's clock (performance.now()) since the program started.
  virtual Nanos now() = 0;
  // Gives control to the browser for about `length`, or until wake().
  virtual void yieldFor(Nanos length) = 0;
  // Ends a yieldFor early (called while the game has yielded).
  virtual void wake() = 0;
  // Asks for one display refresh (WebHost::refresh) at the next animation frame.
  virtual void requestFrame() = 0;
};

class WebHost : public Host {
 public:
  // How far emulated time may run ahead of the page's clock before the game yields.
  static constexpr Nanos kMaxAhead = 2'000'000;
  // How far it may fall behind before the page's clock is held back. The
  // page's one thread also lays out, paints, compiles and collects garbage,
  // which holds the game up for tens of milliseconds now and then (up to
  // 70 ms measured in the first title): the game catches up after such a
  // pause, and stands still only for a real stall (a tab in the background
  // gets its timers once a second).
  static constexpr Nanos kMaxBehind = 100'000'000;

  using Presenter = std::function<void(const Frame&)>;
  WebHost(Page& page, SoundSink& sound, TimeOfDay start, Presenter present);

  // Host: the game.
  Nanos now() const override { return timeline_.now(); }
  TimeOfDay startTime() const override { return start_; }
  void spend(Nanos cost) override;
  void stepBoundary() override;
  void waitUntil(Nanos deadline) override;
  void attach(KeySink* keys, FrameSource* frames, PlaybackClient* playback) override;
  SoundSink& soundSink() override { return sound_; }
  void programEnded() override;

  // The page's clock less the stalls: the real time the game is held to, and
  // the one the sound is placed by.
  Nanos realNow() { return page_.now() - held_; }

  // Told of every key press as the game takes it, with the emulated time at
  // which it does: what a recording writes. Before the game starts.
  using KeyObserver = std::function<void(Nanos at, const KeyEvent& key)>;
  void observeKeys(KeyObserver observer) { observer_ = std::move(observer); }
  // Plays a recording: its keys reach the game at their times, by the
  // timeline's rule, and the player's presses are no longer taken; the
  // program stops at `stopAt` (a recording's stop). Before the game starts.
  void playKeys(const std::vector<TimedKey>& keys) {
    timeline_.schedule(keys);
    playing_ = true;
  }
  void stopAt(Nanos at) { timeline_.stopAt(at); }

  // The page, while the game has yielded.
  // A key press: handed to the game at the end of the host call it yielded in.
  void pressKey(const KeyEvent& key);
  // As fast as the page allows: the game no longer yields for the page's
  // clock, which is put on to the emulated one instead (a recording watched
  // with Tab held). It still yields now and then, so the page draws.
  void setFastForward(bool on) { fast_ = on; }
  // Plays the speaker up to the emulated clock, where a replay's speaker
  // stands when it stops there: before the program's state is read.
  void settlePlayback() { advancePlaybackTo(now()); }
  // The display refresh the host asked for (Page::requestFrame) once the
  // picture changed: it is presented now when the game is at a step boundary
  // or waiting, else at its next step boundary.
  void refresh();
  // Lets the speaker play up to the page's clock while the game waits or is
  // ahead (the sound goes on while the game has yielded).
  void catchUpPlayback();
  // Ends the program: the game's next host call throws ProgramStop.
  void requestStop();
  bool ended() const { return ended_; }
  // Nothing queued or sounding in the speaker.
  bool soundIdle() const { return playback_ == nullptr || playback_->playbackIdle(); }

  // What the tests look at.
  std::size_t stalls() const { return stalls_.size(); }  // stalls so far
  // The emulated moment of each stall and how far the page's clock was held back.
  const std::vector<std::pair<Nanos, Nanos>>& stallLog() const { return stalls_; }
  Nanos presentedAt() const { return presentedAt_; }    // emulated time of the picture shown
  const Frame& presented() const { return *shown_; }
  // The emulated moment the game took each press at: the end of the host
  // call it came in.
  const std::vector<Nanos>& pressTimes() const { return pressTimes_; }

 private:
  // Where the game has yielded, if it has.
  enum class Pause { Running, Boundary, Spend, Wait };

  void checkStop() const;
  Nanos toStop(Nanos cost) const;
  void endCall();
  void pace(bool boundary);
  void yieldWhileAhead(bool boundary);
  bool newPicture() const;
  void askForNewPicture();
  bool canPresent() const;
  void present();
  void advancePlaybackTo(Nanos t);
  // Fast forward: puts the page's clock on to `t`, and yields once a frame.
  void skipTo(Nanos t);

  Page& page_;
  SoundSink& sound_;
  const TimeOfDay start_;
  const Presenter present_;

  EmulatedTimeline timeline_;
  Nanos held_ = 0;  // the page's clock held back by the stalls
  Nanos lastPaced_ = 0;
  Pause pause_ = Pause::Running;
  Nanos waitDeadline_ = 0;  // of the wait the game is in
  bool stop_ = false;
  bool ended_ = false;
  bool frameWanted_ = false;
  bool frameAsked_ = false;  // an animation frame is on its way
  std::uint64_t shownVersion_ = ~std::uint64_t{0};  // of the picture last presented or found unchanged
  bool playing_ = false;  // a recording's keys, not the player's
  bool fast_ = false;
  Nanos lastFastYield_ = 0;  // by the page's clock
  KeyObserver observer_;
  Nanos presentedReal_ = -1'000'000'000;  // the page's time then

  KeySink* keys_ = nullptr;
  FrameSource* frames_ = nullptr;
  PlaybackClient* playback_ = nullptr;
  std::uint64_t playedTick_ = 0;

  std::unique_ptr<Frame> staging_ = std::make_unique<Frame>();
  std::unique_ptr<Frame> shown_ = std::make_unique<Frame>();
  Nanos presentedAt_ = -1;
  std::vector<std::pair<Nanos, Nanos>> stalls_;
  std::vector<Nanos> pressTimes_;
};

}  // namespace vortaki
