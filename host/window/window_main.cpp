// The game in a window: SDL's video and events on the main thread, the game
// on its own thread, the speaker's playback on a third, the sound in SDL's
// audio callback. The command line is in command_line.cpp.
#include <SDL.h>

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
#include "host/window/command_line.h"
#include "host/window/recording.h"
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
#include "tools/replay/state_json.h"
#include "tools/replay/usage_error.h"

namespace vortaki {
namespace {

// How long the main thread waits at a refresh for the picture it asked for.
constexpr Nanos kFrameWait = 8'000'000;

TimeOfDay localTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = now.time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms / 10)};
}

// For the tests: VORTAKI_STATE_AT_EXIT=FILE writes the game's state at its
// end as the replay tool's state JSON, so a run in the window can be
// compared with its replay.
void writeStateAtExit(const WindowHost& host, Machine& machine) {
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

void runGame(WindowHost& host) {
  try {
    Machine machine(host);
    try {
      RunProgram(machine);
    } catch (const ProgramStop&) {
      // The window was closed.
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

bool numLockOn() { return (SDL_GetModState() & KMOD_NUM) != 0; }

class MainLoop {
 public:
  // `playing`: a recording is shown, and the keyboard only pauses it
  // (Pause, a hot key), speeds it up or ends it.
  MainLoop(WindowHost& host, WindowVideo& video, WindowControls& controls, const Settings& settings, bool playing)
      : host_(host),
        video_(video),
        controls_(controls),
        playing_(playing),
        keys_([this](const KeyEvent& k) { toGame(k); }),
        pads_([this](const KeyEvent& k) { toGame(k); }, numLockOn) {
    bindKeys(keys_, settings);
    if (settings.gamepad) pads_.start();
  }

  void run() {
    using Steady = std::chrono::steady_clock;
    const Steady::time_point start = Steady::now();
    std::int64_t refresh = 0;
    while (!quit_) {
      // Events until the next refresh: our own limiter, for drivers that
      // do not pace to the display.
      ++refresh;
      Steady::time_point next = start + std::chrono::nanoseconds(frameToNanos(refresh));
      const Steady::time_point now = Steady::now();
      if (next < now) {  // late: go on from the next refresh to come
        refresh = static_cast<std::int64_t>((now - start) / std::chrono::nanoseconds(frameToNanos(1))) + 1;
        next = start + std::chrono::nanoseconds(frameToNanos(refresh));
      }
      pumpUntil(next);
      if (quit_) break;
      if (toggleWanted_) {
        video_.toggleFullscreen();
        toggleWanted_ = false;
        redraw_ = true;
      }
      refresh_();
    }
  }

 private:
  void pumpUntil(std::chrono::steady_clock::time_point until) {
    for (;;) {
      const auto left = until - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return;
      const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, ms) != 0) {
        handle(event);
        while (SDL_PollEvent(&event) != 0) handle(event);
        keys_.flush();
      }
      pads_.repeat(steadyNanos());
      if (quit_) return;
    }
  }

  void refresh_() {
    if (host_.finished()) {
      if (!farewell_) {
        if (host_.takeFrame(shown_, 0)) video_.show(*shown_);
        // Ended some other way than through the farewell page: close.
        if (!host_.ended()) quit_ = true;
        farewell_ = true;
      }
      if (redraw_) video_.redraw(*shown_);
      redraw_ = false;
      return;
    }
    host_.requestFrame();
    if (host_.takeFrame(shown_, kFrameWait)) {
      video_.show(*shown_);
    } else if (redraw_) {
      video_.redraw(*shown_);
    }
    redraw_ = false;
  }

  void handle(const SDL_Event& event) {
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
          if (event.key.repeat == 0) controls_.hotKey(hot, *shown_);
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

  // A recording shown: Tab held speeds it up, Esc ends it.
  void playingKey(SDL_Scancode sc, bool down) {
    if (sc == SDL_SCANCODE_TAB) host_.setFastForward(down);
    if (down && sc == SDL_SCANCODE_ESCAPE) quit_ = true;
  }

  WindowHost& host_;
  WindowVideo& video_;
  WindowControls& controls_;
  const bool playing_;
  KeyTranslator keys_;
  Gamepads pads_;
  std::unique_ptr<Frame> shown_ = std::make_unique<Frame>();
  bool quit_ = false;
  bool farewell_ = false;
  bool redraw_ = false;
  bool toggleWanted_ = false;  // Alt+Enter pressed since the last refresh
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
  return settings;
}

// What the command line asks of the game's keys: a recording to show, a
// file to record into. Not 0 (an exit status, after a message) when it cannot be done.
struct KeysPlan {
  std::vector<TimedKey> script;
  std::optional<TimeOfDay> clock;
  std::unique_ptr<RecordingFile> recording;
};

int planKeys(const CommandLine& options, KeysPlan& plan) {
  if (!options.playFile.empty()) {
    try {
      const replay::KeyScript script = replay::readKeyScriptFile(options.playFile, "--play: ");
      for (const replay::ScriptedKey& k : script.keys) plan.script.push_back({k.at, k.key});
      plan.clock = script.clock.value_or(TimeOfDay{});
    } catch (const replay::UsageError& e) {
      std::fprintf(stderr, "vortaki: %s\n", e.what());
      return kExitUsage;
    }
  }
  return 0;
}

int runWindow(const CommandLine& options, const Settings& settings) {
  KeysPlan plan;
  if (const int status = planKeys(options, plan); status != 0) return status;
  if (const std::string none = chooseVideoDriver(); !none.empty()) {
    std::fprintf(stderr, "vortaki: %s\n", none.c_str());
    return 1;
  }
  bool videoUp = false;
  {
    const LibraryNoiseMuted quiet;
    videoUp = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!videoUp) {
    std::fprintf(stderr, "vortaki: %s\n", videoFailure().c_str());
    return 1;
  }
  exitWhenDisplayGoes();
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
    const TimeOfDay start = plan.clock.value_or(localTimeOfDay());
    WindowHost host(clock, audio, start);
    if (!options.playFile.empty()) host.playKeys(std::move(plan.script));
    std::string recordPath = options.recordFile;
    if (recordPath.empty() && options.playFile.empty() && settings.record) {
      std::string error;
      const std::string dir = recordingsDirectory(error);
      if (!dir.empty()) recordPath = newRecordingPath(dir, startedAt);
      if (!error.empty()) std::fprintf(stderr, "vortaki: %s; not recording\n", error.c_str());
      if (!dir.empty()) pruneRecordings(dir, kRecordingsKept - 1);
    }
    if (!recordPath.empty()) {
      std::string error;
      plan.recording = RecordingFile::start(recordPath, start, error);
      if (!plan.recording) std::fprintf(stderr, "vortaki: cannot record: %s\n", error.c_str());
    }
    if (plan.recording) host.observeKeys([&plan](Nanos at, const KeyEvent& key) { plan.recording->press(at, key); });
    host.startPlayback();
    // The game starts building its first picture while the window opens,
    // which takes a good part of a second on a software renderer.
    std::thread game([&host] { runGame(host); });
    WindowVideo video;
    if (!video.open("VORTAKI", settings.fullscreen, settings.scale)) {
      std::fprintf(stderr, "vortaki: cannot open the window: %s\n", SDL_GetError());
      status = 1;
    } else {
      setWindowIcon(video.window());
      SDL_StartTextInput();
      WindowControls controls(clock, audio, video, settings.pauseOnFocusLoss);
      MainLoop(host, video, controls, settings, !options.playFile.empty()).run();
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
    std::fprintf(stderr, "vortaki: %s\n%s", parsed.error.c_str(), vortaki::usageText().c_str());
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
