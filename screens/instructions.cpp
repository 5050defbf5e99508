// The instructions page: thirty lines printed from wherever the cursor
// stands, so the title scrolls up out of sight; the control lines glow in
// attribute 6 until any key brings back the title.
#include "screens/instructions.h"

#include <array>
#include <string>

#include "game/steps.h"
#include "screens/title.h"

namespace vortaki {

namespace {

struct PageLine {
  int colour;
  const char* text;  // leading spaces and trailing blanks as printed
};

constexpr std::array<PageLine, 30> kPage{{
    {15, ""},
    {15, ""},
    {15, ""},
    {15, ""},
    {14, "                              INSTRUCTIONS"},
    {14, "                              ============"},
    {15, "     Those are the controls:"},
    {15, ""},
    {6, "        <           the number-pad 4 button"},
    {6, "        >           the number-pad 6 button"},
    {6, "        shot        the space bar"},
    {6, ""},
    {15, "     To win you must clean all the estage from the enemy aliens."},
    {15, "If you put in (L) form the same color aliens the will disapear ."},
    {15, "You'll pass the stage if you have two or less aliens."},
    {15, ""},
    {15, "     Move the soother left or rigth to see the next alien color."},
    {15, ""},
    {15, "     To change the speed go to the options."},
    {15, "When you put a bigger nunber for speed, it will go slower"},
    {15, ""},
    {15, ""},
    {14, "               COME ON YOU MUST SAVE THE EARTH FROM THE ALIENS!!!!!!!!"},
    {14, ""},
    {14, ""},
    {15, "    To contact me: "},
    {14, "                   Email: vortaki@example.org"},
    {14, "    web page at: http://www.example.org/vortaki/"},
    {14, "                                   Zeruertz"},
    {14, "                               (Ortzadar) Ilargialde "},
}};

}  // namespace

void ShowInstructions() {
  Step();
  int colour = -1;
  for (const PageLine& line : kPage) {
    Step();
    if (line.colour != colour) {
      Step();
      colour = line.colour;
      SetTextColour(colour);
    }
    PrintText(line.text);
  }
  SetTextColour(15);

  Step();
  float phase = 0;
  std::string key;
  for (;;) {
    Step();
    PulseStep(phase, 6);
    Step();
    key = PollKey();
    Step();
    if (!key.empty()) break;
  }
  Step();
  ShowTitle();
}

}  // namespace vortaki
