// The game on a web page: the program runs on the page's thread and yields
// to the browser through Asyncify whenever it waits or runs ahead of the
// page's clock. Keys come from html5.h's key events, pictures go to the
// canvas at each animation frame, the speaker's changes go to the renderer
// on the browser's audio thread (web/sound.js). The page (web/page.js) starts main() on the player's first key
// or click, so the sound may play from the start.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "game/program_flow.h"
#include "host/web/web_audio.h"
#include "host/web/web_controls.h"
#include "host/web/web_host.h"
#include "host/picture/colour_marks.h"
#include "host/picture/fit.h"
#include "host/picture/overlay.h"
#include "host/recording/clock_text.h"
#include "host/recording/key_script.h"
#include "host/recording/state_json.h"
#include "host/picture/picture.h"
#include "host/web/web_keys.h"
#include "services/machine.h"

// The page's side, in web/page.js.
EM_ASYNC_JS(void, pageYield, (double ms), {
  await new Promise((resolve) => {
    const timer = setTimeout(() => { Module.vortakiWake = null; resolve(); }, ms);
    Module.vortakiWake = () => { clearTimeout(timer); Module.vortakiWake = null; resolve(); };
  });
});
EM_JS(void, pageWake, (), { if (Module.vortakiWake) Module.vortakiWake(); });
EM_JS(void, pageDraw, (const std::uint8_t* rgba, int width, int height), {
  vortakiPage.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(int, pageNumLock, (), { return vortakiPage.numLock ? 1 : 0; });
EM_JS(void, pageToggleFullscreen, (), { vortakiPage.toggleFullscreen(); });
EM_JS(void, pageEnded, (), { vortakiPage.ended(); });
// The player's key bindings as the page stores them (malloc'd, for free()).
EM_JS(char*, pageControls, (), {
  const text = vortakiPage.controls();
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// Whether the player has the colour marks on (kept by the page).
EM_JS(int, pageColourMarks, (), { return vortakiPage.colourMarks() ? 1 : 0; });
EM_JS(void, pageSoundChange, (double frame, int freqHz), { vortakiPage.soundChange(frame, freqHz); });
EM_JS(void, pageSoundWake, (), { vortakiPage.soundWake(); });
// The game being played, as the recording's lines come.
EM_JS(void, pageRecord, (const char* text), { vortakiPage.record(UTF8ToString(text)); });
// The key script the page holds (one to check, or the one watched), and its
// file's name (malloc'd, for free()).
EM_JS(char*, pageKeyFile, (int part), {
  const text = vortakiPage.keyFile()[part];
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

namespace vortaki {
namespace {

EM_BOOL onAnimationFrame(double, void*);

class BrowserPage : public Page {
 public:
  // The program's clock starts now.
  void start() { origin_ = emscripten_get_now(); }
  Nanos now() override { return static_cast<Nanos>(((paused_ ? pausedAt_ : emscripten_get_now()) - origin_) * 1e6); }
  // Paused, the game yields until the pause ends, whatever it waits for.
  // In whole milliseconds, rounded up: the browser's timers take whole
  // milliseconds and cut the rest, and a timer that fires early only wakes
  // the page again for the remainder.
  void yieldFor(Nanos length) override {
    pageYield(paused_ ? kPausedYieldMs : std::ceil(static_cast<double>(length) / 1e6));
  }
  void wake() override { pageWake(); }
  void requestFrame() override { emscripten_request_animation_frame(onAnimationFrame, nullptr); }
  double origin() const { return origin_; }  // performance.now() at start, less the pauses

  // A pause stops the page's clock: it takes no emulated time, and the game
  // goes on from where it stood.
  void setPaused(bool paused) {
    if (paused == paused_) return;
    const double at = emscripten_get_now();
    if (paused) pausedAt_ = at;
    else origin_ += at - pausedAt_;
    paused_ = paused;
    if (!paused) pageWake();
  }
  bool paused() const { return paused_; }

 private:
  static constexpr double kPausedYieldMs = 1e9;  // until woken
  double origin_ = 0;
  bool paused_ = false;
  double pausedAt_ = 0;
};

// The time of day at start: the page's test-only start clock
// (?clock=HH:MM:SS.cc, handed in as the one argument) or the local time.
TimeOfDay startTimeOfDay(int argc, char** argv) {
  if (argc > 1) {
    if (const auto clock = replay::parseClock(argv[1])) return *clock;
  }
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0};
}

// The picture as canvas pixels, 640 x 480 (640 x 400 for the text page):
// the canvas enlarges it itself.
void draw(const Frame& frame) {
  static std::vector<std::uint8_t> page;
  static std::vector<std::uint32_t> pixels;
  Picture picture = pictureOf(frame, page);
  picture.colours = rgbaByteColours(picture.colours);  // a canvas takes the bytes R, G, B, A
  pixels.resize(static_cast<std::size_t>(kScreenWidth) * static_cast<std::size_t>(picture.height));
  const PixelRows rows{reinterpret_cast<std::uint8_t*>(pixels.data()), kScreenWidth * 4, kScreenWidth, picture.height};
  drawPicture(picture, rows, 1);
  if (pageColourMarks() != 0) {
    // Over the canvas's own pixels, never into the frame.
    static Overlay marks;
    marks.clear();
    drawColourMarks(frame, marks);
    if (!marks.empty()) composeOverlay(marks, rows, PictureRect{});
  }
  pageDraw(rows.pixels, kScreenWidth, picture.height);
}

// The page opens its sound before it starts main(); the host comes with main().
BrowserPage page;
WebAudio audio([](std::int64_t frame, int freqHz) { pageSoundChange(static_cast<double>(frame), freqHz); },
               [] { pageSoundWake(); });
WebHost* host = nullptr;
Machine* machine = nullptr;
KeyBindings bindings;
replay::RecordingWriter recording;

// The key script the page holds: the one to check, or the recording it
// asks to watch (the main() argument "--watch").
replay::KeyScript pageKeyScript() {
  char* text = pageKeyFile(0);
  char* name = pageKeyFile(1);
  const std::string script = text, source = name;
  std::free(text);
  std::free(name);
  return replay::readKeyScript(std::string_view(script), source);
}

// A string handed to the page: valid until the next call that returns one.
const char* handOut(std::string text) {
  static std::string out;
  out = std::move(text);
  return out.c_str();
}
std::array<int, 5> fitResult{};

void readBindings() {
  char* text = pageControls();
  std::vector<std::string> warnings;
  bindings = KeyBindings::parse(text, warnings);
  std::free(text);
  for (const std::string& warning : warnings) std::fprintf(stderr, "vortaki: key bindings: %s\n", warning.c_str());
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  const PageKey key{event->code, event->key, pageNumLock() != 0, event->ctrlKey != 0, event->altKey != 0};
  if (isFullscreenToggle(key)) {
    pageToggleFullscreen();
    return EM_TRUE;
  }
  if (host->ended()) return EM_FALSE;
  if (page.paused()) return pageKeepsKey(key) ? EM_TRUE : EM_FALSE;  // dropped, as the window drops them
  if (const auto bound = bindings.of(key.code)) {
    // In place of the key's own press; the browser does nothing with it.
    host->pressKey(boundKeyEvent(*bound));
    return key.ctrl || key.alt ? EM_FALSE : EM_TRUE;
  }
  if (const auto press = pcPressOf(key)) {
    host->pressKey(*press);
  }
  return pageKeepsKey(key) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onAnimationFrame(double, void*) {
  host->refresh();
  return EM_FALSE;  // the host asks again when it has a newer picture
}

}  // namespace
}  // namespace vortaki

using namespace vortaki;

extern "C" {

// The page's sound: open, and the audio thread's report that it has rendered
// every frame before `renderedFrame` (48 kHz), which also lets the speaker
// play on while the game waits.
// A gamepad's input pressed (or repeating), by the numbers of web_controls.h.
EMSCRIPTEN_KEEPALIVE void web_pad_press(int input) {
  if (host == nullptr || host->ended() || page.paused()) return;
  if (const auto press = padPressOf(input)) host->pressKey(*press);
}

// The page's pause (the player's, a hidden tab, a form or panel open).
EMSCRIPTEN_KEEPALIVE void web_pause(int paused) { page.setPaused(paused != 0); }

// The player saved other key bindings.
EMSCRIPTEN_KEEPALIVE void web_controls_changed() { readBindings(); }

// The player switched the colour marks: the picture shown, drawn again.
EMSCRIPTEN_KEEPALIVE void web_colour_marks_changed() {
  if (host != nullptr && host->presentedAt() >= 0) draw(host->presented());
}

EMSCRIPTEN_KEEPALIVE void web_audio_open() { audio.open(); }
// Nothing sounds and nothing is queued: the page may stop its audio output.
EMSCRIPTEN_KEEPALIVE int web_sound_idle() { return host != nullptr && host->soundIdle() && !audio.asleep() ? 1 : 0; }
// The page stops its audio output (web_audio.h).
EMSCRIPTEN_KEEPALIVE void web_audio_sleep() { audio.sleep(); }
EMSCRIPTEN_KEEPALIVE void web_audio_follow(double renderedFrame) {
  if (host == nullptr) return;  // the page's clock starts with the program
  host->catchUpPlayback();
  audio.follow(static_cast<std::int64_t>(renderedFrame), host->realNow());
}

// Where the page puts the picture in w x h device pixels: the window's fit
// rule. The page reads x, y, w, h and the whole factor (0: sharp) from
// web_fit_result(); the browser does the scaling itself.
EMSCRIPTEN_KEEPALIVE void web_fit(int w, int h, int height) {
  const Fit fit = fitPicture(w, h, height);
  fitResult = {fit.rect.x, fit.rect.y, fit.rect.w, fit.rect.h, fit.scale};
}
EMSCRIPTEN_KEEPALIVE const int* web_fit_result() { return fitResult.data(); }

// Whether the page's key script reads: "" when it does, else the replay
// tool's message naming the file and the line.
EMSCRIPTEN_KEEPALIVE const char* web_check_keys() {
  try {
    pageKeyScript();
    return handOut("");
  } catch (const std::exception& e) {
    return handOut(e.what());
  }
}

// The recording's last line for a game stopped now.
EMSCRIPTEN_KEEPALIVE const char* web_stop_line() { return handOut(replay::RecordingWriter::stopLine(host->now())); }

// Fast forward while a recording is watched.
EMSCRIPTEN_KEEPALIVE void web_fast(int on) {
  if (host != nullptr) host->setFastForward(on != 0);
}

// The program's state now, as the replay tool's --state writes it.
EMSCRIPTEN_KEEPALIVE const char* web_state_json() {
  host->settlePlayback();
  return handOut(replay::stateJson(host->now(), host->ended(), *machine));
}

// What the tests read; times in emulated nanoseconds. Only with the test
// hooks (VORTAKI_TEST_HOOKS, CMakeLists.txt).
#if VORTAKI_TEST_HOOKS
EMSCRIPTEN_KEEPALIVE double web_test_origin() { return page.origin(); }
EMSCRIPTEN_KEEPALIVE double web_test_now() { return static_cast<double>(host->now()); }
EMSCRIPTEN_KEEPALIVE double web_test_presented_at() { return static_cast<double>(host->presentedAt()); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_test_presented_pixels() { return host->presented().pixels.data(); }
EMSCRIPTEN_KEEPALIVE int web_test_presented_mode() { return static_cast<int>(host->presented().mode); }
EMSCRIPTEN_KEEPALIVE int web_test_stalls() { return static_cast<int>(host->stalls()); }
EMSCRIPTEN_KEEPALIVE double web_test_stall_at(int i) {
  return static_cast<double>(host->stallLog().at(static_cast<std::size_t>(i)).first);
}
EMSCRIPTEN_KEEPALIVE double web_test_stall_length(int i) {
  return static_cast<double>(host->stallLog().at(static_cast<std::size_t>(i)).second);
}
EMSCRIPTEN_KEEPALIVE int web_test_sound_placements() { return static_cast<int>(audio.placements()); }
EMSCRIPTEN_KEEPALIVE double web_test_sound_lead() { return audio.lead(); }
EMSCRIPTEN_KEEPALIVE double web_test_sound_offset() { return static_cast<double>(audio.offset()); }
EMSCRIPTEN_KEEPALIVE int web_test_key_count() { return static_cast<int>(host->pressTimes().size()); }
EMSCRIPTEN_KEEPALIVE double web_test_key_time(int i) {
  return static_cast<double>(host->pressTimes().at(static_cast<std::size_t>(i)));
}
#endif

}  // extern "C"

int main(int argc, char** argv) {
  // "--watch": the page plays a recording (it has read it once already);
  // else the game is played and recorded, header first.
  std::optional<replay::KeyScript> watched;
  if (argc > 1 && std::strcmp(argv[1], "--watch") == 0) {
    try {
      watched = pageKeyScript();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vortaki: %s\n", e.what());
      pageEnded();
      return 1;
    }
  }
  const TimeOfDay start = watched ? watched->clock.value_or(TimeOfDay{}) : startTimeOfDay(argc, argv);
  // It outlives main(): the page's callbacks go on after the program ends.
  static WebHost theHost(page, audio, start, draw);
  host = &theHost;
  if (watched) {
    theHost.playKeys(watched->keys);
    if (watched->stoppedAt) theHost.stopAt(*watched->stoppedAt);
  } else {
    pageRecord(replay::recordingHeader(start).c_str());
    theHost.observeKeys([](Nanos at, const KeyEvent& key) { pageRecord(recording.line(at, key).c_str()); });
  }
  readBindings();
  page.start();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onKeyDown);
  // It outlives main() too: the page reads its state after the program ends.
  static Machine theMachine(theHost);
  machine = &theMachine;
  try {
    RunProgram(theMachine);
  } catch (const ProgramStop&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vortaki: %s\n", e.what());
  }
  // The last picture stays; the page's next key or click starts afresh.
  pageEnded();
  return 0;
}
