// The game's steps. A game routine takes a dispatch point before each of its
// steps, so the aiming handlers can run between any two of them while the
// key traps are on. Every service call of the game goes through these
// wrappers, which take the dispatch point first; Step() is the dispatch
// point of a plain assignment, test, loop pass or routine call.
#pragma once

#include <string>
#include <string_view>

#include "services/machine.h"

namespace vortaki {

// The machine a MachineBinding bound; set by it alone.
inline Machine* boundMachine = nullptr;

// The services of the running program. Inline: every step of the game asks.
inline Machine& M() { return *boundMachine; }

// Binds the machine that M() returns for as long as it lives; then the one
// bound before is back (none, outside the tests). RunProgram holds one, so
// the machine is unbound however the program ends.
class MachineBinding {
 public:
  explicit MachineBinding(Machine& machine);
  ~MachineBinding();
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;

 private:
  Machine* previous_;
};

inline void Step() { M().keyboard.dispatchPoint(); }

// Screen
inline void SetMode(ScreenMode m) { Step(); M().screen.setMode(m); }
inline void ClearScreen() { Step(); M().screen.clearScreen(); }
inline void SetPaletteEntry(int a, ColourValue v) { Step(); M().screen.setPaletteEntry(a, v); }
inline void RestorePalette() { Step(); M().screen.restorePalette(); }
inline void SetPixel(float x, float y, int c) { Step(); M().screen.setPixel(x, y, c); }
inline void DrawLine(float x1, float y1, float x2, float y2, int c) { Step(); M().screen.drawLine(x1, y1, x2, y2, c); }
inline void DrawBox(float x1, float y1, float x2, float y2, int c) { Step(); M().screen.drawBox(x1, y1, x2, y2, c); }
inline void FillBox(float x1, float y1, float x2, float y2, int c) { Step(); M().screen.fillBox(x1, y1, x2, y2, c); }
inline void DrawCircle(float x, float y, float r, int c) { Step(); M().screen.drawCircle(x, y, r, c); }
inline void FloodFill(float x, float y, int paint, int border = -1) { Step(); M().screen.floodFill(x, y, paint, border); }
inline ImageStore CreateImageStore(int bytes) { Step(); return M().screen.createImageStore(bytes); }
inline void ReleaseImage(ImageStore& s) { Step(); M().screen.releaseImage(s); }
inline void CaptureImage(float x1, float y1, float x2, float y2, ImageStore& s) {
  Step();
  M().screen.captureImage(x1, y1, x2, y2, s);
}
inline void PutImage(float x, float y, const ImageStore& s, PutAction a) { Step(); M().screen.putImage(x, y, s, a); }

// Text
inline void Locate(int row, int column) { Step(); M().text.locate(row, column); }
inline void SetTextColour(int a) { Step(); M().text.setTextColour(a); }
inline void PrintText(std::string_view s, bool lineEnd = true) { Step(); M().text.printText(s, lineEnd); }
inline void PrintNumber(float v, bool lineEnd = true) { Step(); M().text.printNumber(v, lineEnd); }
// locate, then print: the form of nearly every text of the game.
inline void PrintAt(int row, int column, std::string_view s, bool lineEnd = true) {
  Locate(row, column);
  PrintText(s, lineEnd);
}

// Sound
inline void Tone(double freqHz, float durationTicks) { Step(); M().speaker.tone(freqHz, durationTicks); }
inline void PlayMusic(std::string_view music) { Step(); M().speaker.playMusic(music); }
inline void Beep() { Step(); M().speaker.beep(); }

// Keyboard, clock, random
inline std::string PollKey() { Step(); return M().keyboard.pollKey(); }
inline void TrapsOn() { Step(); M().keyboard.trapsOn(); }
inline void TrapsOff() { Step(); M().keyboard.trapsOff(); }
inline float Seconds() { Step(); return M().clock.seconds(); }
inline void Sleep(int n) { Step(); M().clock.sleep(n); }
inline float NextRandom() { Step(); return M().random.next(); }
// The display's vertical retrace: the next 1/60 s frame tick.
inline void WaitForFrame() { Step(); M().clock.waitForFrame(); }

// The program has ended through its farewell page.
inline void EndProgram() { Step(); M().host.programEnded(); }

}  // namespace vortaki
