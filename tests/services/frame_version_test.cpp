// The screen's version: it moves when a pixel, a text cell, the mode or a
// palette entry really changes, and stays when an operation leaves the
// picture as it was, so a host never copies a picture it already has.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/headless/headless_host.h"
#include "services/screen.h"
#include "services/text_console.h"

namespace vortaki {
namespace {

// Runs small drawing and printing operations, each twice on a fresh headless screen, and compares
// the version counter read before, between and after. A row prepares the screen in setUp, so only
// what act does is measured. The second run of an act finds its result already on the screen and
// must leave the counter alone. A separate test reads the counters carried by copied frames and
// counts two Xor puts, where each put alters pixels although the pair cancels out.
struct VersionCase {
  std::string name;
  std::function<void(Screen&, TextConsole&)> setUp;
  // Called twice in a row, so it has to be an operation whose repeat gives the same picture.
  std::function<void(Screen&, TextConsole&)> act;
  bool firstTimeChanges;  // the second time never does
};

// The box covers 0 to 40 inclusive, which is why the store is sized for 41 by 41. It stays on the
// screen after the capture; the puts at (100, 100) and (200, 200) land clear of it.
ImageStore capture(Screen& s, int colour) {
  s.fillBox(0, 0, 40, 40, colour);
  ImageStore store = s.createImageStore(ImageStore::bytesNeeded(41, 41));
  s.captureImage(0, 0, 40, 40, store);
  return store;
}

void graphics(Screen& s, TextConsole&) { s.setMode(ScreenMode::Graphics640x480); }

TEST(FrameVersion, MovesOnlyWhenThePictureChanges) {
  // Filled by the setUp of the put rows and read by their act through reference captures, so it is
  // declared before the table and outlives each row's screen.
  ImageStore store;
  const VersionCase cases[] = {
      {"a pixel", graphics, [](Screen& s, TextConsole&) { s.setPixel(5, 5, 3); }, true},
      {"a pixel off the screen", graphics, [](Screen& s, TextConsole&) { s.setPixel(-5, 5, 3); }, false},
      {"a line", graphics, [](Screen& s, TextConsole&) { s.drawLine(0, 0, 100, 30, 4); }, true},
      {"a black line on black", graphics, [](Screen& s, TextConsole&) { s.drawLine(0, 0, 100, 30, 0); }, false},
      {"a box", graphics, [](Screen& s, TextConsole&) { s.drawBox(10, 10, 90, 50, 2); }, true},
      {"a filled box", graphics, [](Screen& s, TextConsole&) { s.fillBox(10, 10, 90, 50, 2); }, true},
      {"a circle", graphics, [](Screen& s, TextConsole&) { s.drawCircle(100, 100, 30, 6); }, true},
      {"a flood fill inside a box",
       [](Screen& s, TextConsole& t) {
         graphics(s, t);
         s.drawBox(10, 10, 90, 50, 2);
       },
       [](Screen& s, TextConsole&) { s.floodFill(50, 30, 5, 2); }, true},
      {"a Pset put",
       [&](Screen& s, TextConsole& t) {
         graphics(s, t);
         store = capture(s, 9);
       },
       [&](Screen& s, TextConsole&) { s.putImage(100, 100, store, PutAction::Pset); }, true},
      {"an Or put",
       [&](Screen& s, TextConsole& t) {
         graphics(s, t);
         store = capture(s, 9);
       },
       [&](Screen& s, TextConsole&) { s.putImage(100, 100, store, PutAction::Or); }, true},
      {"an Xor put of a black image",
       [&](Screen& s, TextConsole& t) {
         graphics(s, t);
         // Xor with 0 leaves any colour as it is, so even the first put alters nothing.
         store = capture(s, 0);
       },
       [&](Screen& s, TextConsole&) { s.putImage(100, 100, store, PutAction::Xor); }, false},
      {"a palette entry", graphics, [](Screen& s, TextConsole&) { s.setPaletteEntry(3, 63); }, true},
      {"the palette restored",
       [](Screen& s, TextConsole& t) {
         graphics(s, t);
         s.setPaletteEntry(3, 63);
       },
       [](Screen& s, TextConsole&) { s.restorePalette(); }, true},
      {"a clear",
       [](Screen& s, TextConsole& t) {
         graphics(s, t);
         s.setPixel(639, 479, 1);  // the very last byte, found only at the end
       },
       [](Screen& s, TextConsole&) { s.clearScreen(); }, true},
      {"the same mode again", graphics, [](Screen& s, TextConsole&) { s.setMode(ScreenMode::Graphics640x480); }, false},
      {"another mode", graphics, [](Screen& s, TextConsole&) { s.setMode(ScreenMode::Text80x25); }, true},
      {"text printed at the same place",
       graphics,
       [](Screen&, TextConsole& t) {
         // Printing moves the cursor, so each run goes back to the same cell; otherwise the second
         // would print elsewhere and change the picture.
         t.locate(3, 5);
         t.printText("SCORE 120", false);
       },
       true},
      {"text on the text screen",
       [](Screen& s, TextConsole&) { s.setMode(ScreenMode::Text80x25); },
       [](Screen&, TextConsole& t) {
         t.locate(3, 5);
         t.printText("GOODBYE", false);
       },
       true},
      {"a blank window scrolled",
       graphics,
       [](Screen&, TextConsole& t) {
         // Row 29 is where the line end scrolls the window; blank rows move over blank rows, so no
         // pixel differs.
         t.locate(29, 1);
         t.printText("", true);
       },
       false},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessHost host;
    Screen screen{host};
    TextConsole text{screen};
    c.setUp(screen, text);
    // Read after setUp, so the mode switch and the prepared drawing do not count.
    const std::uint64_t before = screen.frameVersion();
    c.act(screen, text);
    const std::uint64_t once = screen.frameVersion();
    EXPECT_EQ(once != before, c.firstTimeChanges);
    c.act(screen, text);
    EXPECT_EQ(screen.frameVersion(), once) << "the second time";
  }
}

TEST(FrameVersion, AScrollOfTextMovesItAndTheFrameCarriesTheCounters) {
  HeadlessHost host;
  Screen screen{host};
  TextConsole text{screen};
  screen.setMode(ScreenMode::Graphics640x480);
  text.locate(29, 1);
  text.printText("LAST LINE", false);
  Frame before;
  screen.copyFrame(before);
  text.printText("", true);  // the window moves up: row 28 now holds the line
  Frame after;
  screen.copyFrame(after);
  EXPECT_GT(after.pixelsVersion, before.pixelsVersion);
  EXPECT_EQ(after.paletteVersion, before.paletteVersion);
  EXPECT_EQ(after.version(), screen.frameVersion());
  // An Xor put and the put that undoes it: two changes, though the picture is the one from before.
  ImageStore store = capture(screen, 9);
  // Taken after capture, whose filled box moves the version itself.
  const std::uint64_t v = screen.frameVersion();
  screen.putImage(200, 200, store, PutAction::Xor);
  screen.putImage(200, 200, store, PutAction::Xor);
  EXPECT_EQ(screen.frameVersion(), v + 2);
}

}  // namespace
}  // namespace vortaki
