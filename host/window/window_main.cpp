// The game in a window: SDL's video and events on the main thread, the game
// on its own thread, the speaker's playback on a third, the sound in SDL's
// audio callback. The command line is in command_line.cpp.
#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/program_flow.h"
#include "host/picture/colour_marks.h"
#include "host/picture/host_messages.h"
#include "host/picture/overlay.h"
#include "host/picture/text_page.h"
#include "host/platform/platform.h"
#include "host/window/command_line.h"
#include "host/window/controls_hint.h"
#include "host/window/gl_probe.h"
#include "host/window/latency_trace.h"
#include "host/recording/recording_file.h"
#include "host/window/settings.h"
#include "host/window/window_audio.h"
#include "host/window/window_clock.h"
#include "host/window/window_controls.h"
#include "host/window/window_gamepad.h"
#include "host/window/window_host.h"
#include "host/window/window_icon.h"
#include "host/window/window_keys.h"
#include "host/window/window_startup.h"
#include "host/window/window_video.h"
#include "services/machine.h"
#include "host/recording/state_json.h"
#include "host/recording/usage_error.h"

namespace vortaki {
namespace {

// The game's "a picture is ready" event, registered at start.
constexpr Uint32 kNoEvent = static_cast<Uint32>(-1);
Uint32 kFrameEvent = kNoEvent;
// With nothing asked of it, the main thread still looks round this often.
constexpr int kIdleWaitMs = 1000;

// A reason the game cannot start: one line on standard error and, where the
// program has no terminal (Windows), a message box as well.
void startupFailure(const std::string& why) {
  std::fprintf(stderr, "vortaki: %s\n", why.c_str());
  platform::showStartupFailure(why);
}

TimeOfDay localTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const std::tm local = platform::localTime(seconds);
  const auto sinceEpoch = now.time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms / 10)};
}

// For the tests: VORTAKI_STATE_AT_EXIT=FILE writes the game's state at its
// end as the replay tool's state JSON, so a run in the window can be
// compared with its replay. Only with the test hooks (VORTAKI_TEST_HOOKS,
// CMakeLists.txt).
void writeStateAtExit(const WindowHost& host, Machine& machine) {
  if (!VORTAKI_TEST_HOOKS) return;
  const char* file = std::getenv("VORTAKI_STATE_AT_EXIT");
  if (file == nullptr || *file == '\0') return;
  // The speaker as the replay has it: played up to the emulated clock.
  machine.speaker.advancePlayback(nanosToBaseTick(host.now()));
  if (FILE* out = std::fopen(file, "w")) {
    const std::string json = replay::stateJson(host.now(), host.ended(), machine);
    std::fwrite(json.data(), 1, json.size(), out);
    std::fclose(out);
  }
}

void runGame(WindowHost& host, RecordingFile* recording) {
  pthread_setname_np(pthread_self(), "game");  // as the measurements name it
  try {
    Machine machine(host);
    try {
      RunProgram(machine);
    } catch (const ProgramStop&) {
      // The window was closed, or a recording shown came to its stop.
      if (recording != nullptr) recording->stopped(host.now());
    }
    writeStateAtExit(host, machine);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vortaki: %s\n", e.what());
  }
  host.gameFinished();
}

// Binds the settings' extra keys; a name the window does not know was
// already warned about when the file was read.
void bindKeys(KeyTranslator& keys, const Settings& settings) {
  const std::pair<const KeyBinding*, GameKey> bindings[] = {
      {&settings.aimLeft, GameKey::AimLeft}, {&settings.aimRight, GameKey::AimRight}, {&settings.fire, GameKey::Fire}};
  for (const auto& [binding, key] : bindings) {
    for (const std::string& name : binding->keys) keys.bind(scancodeOfName(name), key);
  }
}

Nanos steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class MainLoop {
 public:
  // `playing`: a recording is shown, and the keyboard only pauses it
  // (Pause, a hot key), speeds it up or ends it.
  // `recording`: the file this run is recorded into, or empty.
  MainLoop(WindowHost& host, WindowVideo& video, WindowControls& controls, const Settings& settings, bool playing,
           const std::string& recording, LatencyTrace* trace)
      : host_(host),
        video_(video),
        controls_(controls),
        playing_(playing),
        trace_(trace),
        keys_([this](const KeyEvent& k) { toGame(k); }),
        pads_([this](const KeyEvent& k) { fromPad(k); }),
        messages_(settings.overlay),
        colourMarks_(settings.colourMarks) {
    bindKeys(keys_, settings);
    if (settings.gamepad) pads_.start();
    video_.setOverlay(&overlay_);
    const Nanos now = steadyNanos();
    if (settings.firstStart) messages_.setLine(controlsHint(settings), now + HostMessages::kHintFor);
    if (!recording.empty()) messages_.say("recording to " + recording.substr(recording.rfind('/') + 1), now);
    if (video_.fullscreen()) messages_.say(kFullscreenMessage, now);
    updateMessages();
  }
  ~MainLoop() { video_.setOverlay(nullptr); }

  // Sleeps in SDL's event wait until something happens: an SDL event, a
  // picture handed over (the game pushes kFrameEvent), or the next refresh
  // at which a new picture may be asked for. A picture is shown as soon as
  // it is handed over, at most one per refresh (our own limiter, for drivers
  // that do not pace to the display); a game whose picture stands still
  // wakes no one.
  void run() {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point start = Steady::now();
    const auto period = std::chrono::nanoseconds(frameToNanos(1));
    Steady::time_point nextAsk = start;
    Steady::time_point toggleAt{};  // the refresh at which Alt+Enter switches
    bool asked = false;
    while (!quit_) {
      if (!asked && !host_.finished() && Steady::now() >= nextAsk) {
        host_.requestFrame();
        asked = true;
      }
      // Alt+Enter switches at the next refresh: presses in between cancel in pairs.
      if (toggleWanted_ && toggleAt == Steady::time_point{}) toggleAt = start + period * ((Steady::now() - start) / period + 1);
      const auto msUntil = [](Steady::time_point t) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - Steady::now()).count();
        return static_cast<int>(std::clamp<std::int64_t>(left, 0, kIdleWaitMs));
      };
      int timeout = kFrameEvent == kNoEvent ? 1 : kIdleWaitMs;
      if (!asked) timeout = msUntil(nextAsk);
      if (toggleAt != Steady::time_point{}) timeout = std::min(timeout, msUntil(toggleAt));
      if (const std::optional<Nanos> due = pads_.nextRepeat()) {  // a held pad button repeats
        timeout = std::min(timeout, msUntil(Steady::time_point(std::chrono::nanoseconds(*due))));
      }
      if (const std::optional<Nanos> due = messages_.nextChange(steadyNanos())) {  // a message runs out
        timeout = std::min(timeout, msUntil(Steady::time_point(std::chrono::nanoseconds(*due))));
      }
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout) != 0) {
        handle(event);
        while (SDL_PollEvent(&event) != 0) handle(event);
        keys_.flush();
      }
      pads_.repeat(steadyNanos());
      if (quit_) break;
      if (toggleAt != Steady::time_point{} && Steady::now() >= toggleAt) {
        if (toggleWanted_) {
          video_.toggleFullscreen();
          if (video_.fullscreen()) messages_.say(kFullscreenMessage, steadyNanos());
          redraw_ = true;
        }
        toggleWanted_ = false;
        toggleAt = {};
      }
      if (kFrameEvent == kNoEvent) frameReady_ = true;  // no event of our own: look at every refresh
      if (frameReady_) {
        frameReady_ = false;
        if (host_.finished()) {
          farewell();
        } else if (host_.takeFrame(shown_, 0)) {
          followPicture();
          video_.show(*shown_);
          if (trace_ != nullptr) trace_->present(shown_->version());
          redraw_ = false;
          asked = false;
          // The next refresh to come after this one.
          const Steady::time_point now = Steady::now();
          nextAsk = start + period * ((now - start) / period + 1);
        }
      }
      if (redraw_) video_.redraw(*shown_);
      redraw_ = false;
      updateMessages();
    }
  }

 private:
  static constexpr const char* kFullscreenMessage = "full screen: Alt+Enter to leave";

  void farewell() {
    if (farewell_) return;
    // Ended some other way than through the farewell page: close.
    if (!host_.ended()) quit_ = true;
    else messages_.setLine("press a key or close the window", HostMessages::kForever);
    if (host_.takeFrame(shown_, 0)) {
      followPicture();
      video_.show(*shown_);
    }
    farewell_ = true;
  }

  // The overlay at the height of the picture about to be shown, with the
  // messages drawn into it anew when that changed it.
  void followPicture() {
    const int height = shown_->mode == ScreenMode::Graphics640x480 ? kScreenHeight : kTextPageHeight;
    overlay_.setHeight(height);
    if (!colourMarks_) {
      messages_.draw(overlay_, steadyNanos());
      return;
    }
    messageLayer_.setHeight(height);
    messages_.draw(messageLayer_, steadyNanos());
    markPicture();
  }

  // The colour marks of the picture about to be shown, where its figures
  // stand, with the messages over them.
  void markPicture() {
    overlay_.clear();
    drawColourMarks(*shown_, overlay_);
    inkOver(overlay_, messageLayer_);
  }

  // The messages as they stand now ("paused" for as long as the pause
  // lasts); the window shows them again when they changed.
  void updateMessages() {
    messages_.hold(controls_.paused() ? "paused" : "");
    if (!messages_.draw(colourMarks_ ? messageLayer_ : overlay_, steadyNanos())) return;
    if (colourMarks_) markPicture();
    video_.overlayChanged(*shown_);
  }

  void handle(const SDL_Event& event) {
    if (event.type == kFrameEvent) {
      frameReady_ = true;
      return;
    }
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redraw_ = true;
        }
        focus(event.window.event);
        break;
      case SDL_KEYDOWN: {
        const SDL_Scancode sc = event.key.keysym.scancode;
        if (trace_ != nullptr) trace_->key(sc);
        if (isFullscreenToggle(sc, event.key.keysym.mod)) {
          // A held Alt+Enter repeating is no new press. The switch itself
          // waits for the refresh: presses in between cancel in pairs, and
          // a quit that came with them goes first.
          if (event.key.repeat == 0) toggleWanted_ = !toggleWanted_;
          keys_.flush();
          break;
        }
        if (const HotKey hot = hotKeyOf(sc, event.key.keysym.mod); hot != HotKey::None) {
          keys_.swallow();
          if (event.key.repeat == 0) {
            if (const std::string said = controls_.hotKey(hot, *shown_); !said.empty()) messages_.say(said, steadyNanos());
          }
          break;
        }
        if (playing_) {
          playingKey(sc, true);
          break;
        }
        if (farewell_) {
          // A new key closes the farewell page; a held one repeating does not.
          if (event.key.repeat == 0 && !isModifierKey(sc)) quit_ = true;
          break;
        }
        keys_.keyDown(sc, event.key.keysym.mod, SDL_IsTextInputActive() == SDL_TRUE);
        break;
      }
      case SDL_KEYUP:
        if (playing_) playingKey(event.key.keysym.scancode, false);
        break;
      case SDL_TEXTINPUT:
        if (!farewell_ && !playing_) keys_.text(event.text.text);
        break;
      default:
        pads_.handle(event, steadyNanos());
        break;
    }
  }

  void focus(Uint8 windowEvent) {
    switch (windowEvent) {
      case SDL_WINDOWEVENT_FOCUS_GAINED: case SDL_WINDOWEVENT_RESTORED: controls_.focus(true); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: case SDL_WINDOWEVENT_MINIMIZED: controls_.focus(false); break;
      default: break;
    }
  }

  // A paused machine takes no keys, nor one that shows a recording.
  void toGame(const KeyEvent& key) {
    if (!controls_.paused() && !playing_) host_.pressKey(key);
  }

  // A pad's button closes the farewell page as a key does.
  void fromPad(const KeyEvent& key) {
    if (farewell_) quit_ = true;
    else toGame(key);
  }

  // A recording shown: Tab held speeds it up, Esc ends it.
  void playingKey(SDL_Scancode sc, bool down) {
    if (sc == SDL_SCANCODE_TAB) host_.setFastForward(down);
    if (down && sc == SDL_SCANCODE_ESCAPE) quit_ = true;
  }

  WindowHost& host_;
  WindowVideo& video_;
  WindowControls& controls_;
  const bool playing_;
  LatencyTrace* const trace_;
  KeyTranslator keys_;
  Gamepads pads_;
  std::unique_ptr<Frame> shown_ = std::make_unique<Frame>();
  bool quit_ = false;
  bool farewell_ = false;
  bool redraw_ = false;
  bool toggleWanted_ = false;  // Alt+Enter pressed since the last refresh
  bool frameReady_ = false;
  Overlay overlay_;  // what the window shows over the picture
  HostMessages messages_;
  // With the colour marks the messages have a layer of their own, drawn
  // over the marks into overlay_ for each picture.
  const bool colourMarks_;
  Overlay messageLayer_;
};

// The settings file, then the command line over it.
Settings readSettings(const CommandLine& options) {
  std::vector<std::string> warnings;
  Settings settings;
  if (const std::string path = settingsPath(); !path.empty()) {
    settings = loadSettings(path, [](std::string_view name) { return scancodeOfName(name) != SDL_SCANCODE_UNKNOWN; },
                            warnings);
  }
  for (const std::string& w : warnings) std::fprintf(stderr, "vortaki: %s\n", w.c_str());
  settings.fullscreen = options.fullscreen.value_or(settings.fullscreen);
  settings.mute = options.mute.value_or(settings.mute);
  settings.scale = options.scale.value_or(settings.scale);
  settings.volume = options.volume.value_or(settings.volume);
  settings.colourMarks = options.colourMarks.value_or(settings.colourMarks);
  return settings;
}

// What the command line asks of the game's keys: a recording to show, a
// file to record into, and the start clock. Not 0 (an exit status, after a
// message) when it cannot be done.
struct KeysPlan {
  std::vector<TimedKey> script;
  TimeOfDay clock;
  std::optional<Nanos> stopAt;
  std::unique_ptr<RecordingFile> recording;
};

int planKeys(const CommandLine& options, KeysPlan& plan) {
  plan.clock = localTimeOfDay();
  if (!options.playFile.empty()) {
    try {
      const replay::KeyScript script = replay::readKeyScriptFile(options.playFile, "--play: ");
      for (const std::string& warning : script.warnings) std::fprintf(stderr, "vortaki: %s\n", warning.c_str());
      plan.script = script.keys;
      plan.clock = script.clock.value_or(TimeOfDay{});
      plan.stopAt = script.stoppedAt;
    } catch (const replay::UsageError& e) {
      startupFailure(e.what());
      return kExitUsage;
    }
  }
  return 0;
}

// --record: started once the display is known to be there (so a game that
// cannot start leaves an older file at the path alone), and before the
// window opens: a game that cannot be kept is not played only to be lost.
int startRecording(const CommandLine& options, KeysPlan& plan) {
  if (options.recordFile.empty()) return 0;
  std::string error;
  plan.recording = RecordingFile::start(options.recordFile, plan.clock, error);
  if (plan.recording) return 0;
  std::fprintf(stderr, "vortaki: --record: cannot record into %s\n", error.c_str());
  return kExitUsage;
}

int runWindow(const CommandLine& options, const Settings& settings) {
  KeysPlan plan;
  if (const int status = planKeys(options, plan); status != 0) return status;
  if (const std::string none = chooseVideoDriver(); !none.empty()) {
    startupFailure(none);
    return 1;
  }
  // Before SDL_Init and the first thread: it forks.
  GlProbe gl;
  bool videoUp = false;
  {
    const LibraryNoiseMuted quiet;
    videoUp = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!videoUp) {
    startupFailure(videoFailure());
    return 1;
  }
  exitWhenDisplayGoes();
  endOnHangUpAndQuit();
  if (const int status = startRecording(options, plan); status != 0) {
    SDL_Quit();
    return status;
  }
  int status = 0;
  {
    RealClock clock;
    WindowAudio audio(clock);
    // No device: the game plays on silently with the same timing.
    bool sound = false;
    {
      const LibraryNoiseMuted quiet;
      sound = audio.open();
    }
    if (!sound) std::fprintf(stderr, "vortaki: no sound device; playing silently\n");
    audio.setVolume(settings.volume);
    audio.setPlayerMute(settings.mute);
    const std::time_t startedAt = std::time(nullptr);
    const TimeOfDay start = plan.clock;
    WindowHost host(clock, audio, start);
    if (!options.playFile.empty()) host.playKeys(std::move(plan.script));
    if (plan.stopAt) host.stopAt(*plan.stopAt);
    // `record = yes` keeps every game it can; one it cannot costs a warning, not the game.
    if (!plan.recording && options.playFile.empty() && settings.record) {
      std::string error;
      const std::string dir = recordingsDirectory(error);
      if (!dir.empty()) {
        pruneRecordings(dir, kRecordingsKept - 1);
        plan.recording = RecordingFile::startNew(dir, startedAt, start, error);
      }
      if (!error.empty()) std::fprintf(stderr, "vortaki: %s; not recording\n", error.c_str());
    }
    const std::unique_ptr<LatencyTrace> trace = LatencyTrace::fromEnvironment();
    host.traceKeys(trace.get());
    if (plan.recording) host.observeKeys([&plan](Nanos at, const KeyEvent& key) { plan.recording->press(at, key); });
    kFrameEvent = SDL_RegisterEvents(1);
    host.onFrameReady([] {
      SDL_Event ready{};
      ready.type = kFrameEvent;
      SDL_PushEvent(&ready);
    });
    host.startPlayback();
    // The game starts building its first picture while the window opens,
    // which takes a good part of a second on a software renderer.
    std::thread game([&host, &plan] { runGame(host, plan.recording.get()); });
    WindowVideo video;
    if (!video.open("VORTAKI", settings.fullscreen, settings.scale, gl.answer())) {
      startupFailure(std::string("cannot open the window: ") + SDL_GetError());
      status = 1;
    } else {
      setWindowIcon(video.window());
      SDL_StartTextInput();
      WindowControls controls(clock, audio, video, settings.pauseOnFocusLoss);
      MainLoop(host, video, controls, settings, !options.playFile.empty(), plan.recording ? plan.recording->path() : "",
               trace.get())
          .run();
    }
    // The close button ends everything at once, sound included.
    audio.mute();
    host.requestStop();
    game.join();
    host.stopPlayback();
    audio.close();
  }
  SDL_Quit();
  return status;
}

}  // namespace
}  // namespace vortaki

int main(int argc, char** argv) {
  const vortaki::ParsedCommandLine parsed = vortaki::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fputs(vortaki::badCommandLineText(parsed.error).c_str(), stderr);
    vortaki::platform::showStartupFailure(parsed.error);
    return vortaki::kExitUsage;
  }
  if (parsed.options.help) {
    std::fputs(vortaki::usageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::fputs(vortaki::versionText().c_str(), stdout);
    return 0;
  }
  return vortaki::runWindow(parsed.options, vortaki::readSettings(parsed.options));
}
