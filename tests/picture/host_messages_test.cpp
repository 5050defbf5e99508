// The host's messages in its overlay: how long each shows, where, and that
// the overlay is drawn again only when what it shows changes.
#include "host/picture/host_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace vortaki {
namespace {

constexpr Nanos kSecond = kNanosPerSecond;

// The inked rows of the overlay, top and bottom, or {-1, -1}.
std::pair<int, int> inkedRows(const Overlay& o) {
  if (o.empty()) return {-1, -1};
  return {o.inked().y0, o.inked().y1};
}

TEST(HostMessages, AShortMessageShowsForTwoSecondsInTheCorner) {
  HostMessages m;
  Overlay o;
  m.say("sound off", 10 * kSecond);
  EXPECT_TRUE(m.draw(o, 10 * kSecond));
  EXPECT_FALSE(m.draw(o, 11 * kSecond));  // nothing changed: the overlay is left alone
  // White text on a black box, in the top right corner.
  const Overlay::Area& a = o.inked();
  EXPECT_EQ(a.x1, kScreenWidth - 8);
  EXPECT_EQ(a.y0, 8);
  EXPECT_EQ(a.x1 - a.x0, 9 * 8 + 6);
  EXPECT_EQ(o.at(a.x0, a.y0), Ink::Black);
  int white = 0;
  for (int y = a.y0; y < a.y1; ++y)
    for (int x = a.x0; x < a.x1; ++x) white += o.at(x, y) == Ink::White;
  EXPECT_GT(white, 50);
  EXPECT_EQ(m.nextChange(11 * kSecond), 12 * kSecond);
  EXPECT_TRUE(m.draw(o, 12 * kSecond));
  EXPECT_TRUE(o.empty());
  EXPECT_EQ(m.nextChange(12 * kSecond), std::nullopt);
  // A new message takes the old one's place and its own two seconds.
  m.say("sound on", 20 * kSecond);
  m.say("screenshot: vortaki-20270104-050000.png", 21 * kSecond);
  m.draw(o, 22 * kSecond);
  EXPECT_EQ(o.inked().y1 - o.inked().y0, 16 + 6);
  EXPECT_EQ(m.nextChange(22 * kSecond), 23 * kSecond);
}

TEST(HostMessages, AHeldMessageLastsUntilReleasedWithShortOnesBelowIt) {
  HostMessages m;
  Overlay o;
  m.hold("paused");
  m.draw(o, 0);
  EXPECT_EQ(inkedRows(o), std::make_pair(8, 30));
  EXPECT_EQ(m.nextChange(0), std::nullopt);
  m.say("sound off", 60 * kSecond);
  EXPECT_TRUE(m.draw(o, 60 * kSecond));
  EXPECT_EQ(inkedRows(o), std::make_pair(8, 30 + 2 + 22));
  EXPECT_TRUE(m.draw(o, 62 * kSecond));
  EXPECT_EQ(inkedRows(o), std::make_pair(8, 30));
  m.hold("");
  EXPECT_TRUE(m.draw(o, 62 * kSecond));
  EXPECT_TRUE(o.empty());
}

TEST(HostMessages, TheBottomLineFollowsThePicturesHeight) {
  HostMessages m;
  Overlay o;
  m.setLine("aim \xE2\x86\x90 \xE2\x86\x92  fire space", HostMessages::kHintFor);
  m.draw(o, 0);
  EXPECT_EQ(o.inked().y1, 480 - 8);
  EXPECT_EQ(o.inked().x0 + o.inked().x1, kScreenWidth);  // centred
  EXPECT_EQ(m.nextChange(kSecond), HostMessages::kHintFor);
  // The farewell page: held, at the text page's bottom.
  m.setLine("press a key or close the window", HostMessages::kForever);
  o.setHeight(400);
  EXPECT_TRUE(m.draw(o, 100 * kSecond));
  EXPECT_EQ(o.inked().y1, 400 - 8);
  EXPECT_EQ(m.nextChange(100 * kSecond), std::nullopt);
}

TEST(HostMessages, SwitchedOffTheyDrawNothing) {
  HostMessages m(false);
  Overlay o;
  m.hold("paused");
  m.say("sound off", 0);
  m.setLine("press a key or close the window", HostMessages::kForever);
  m.draw(o, 0);
  EXPECT_TRUE(o.empty());
  EXPECT_EQ(m.nextChange(0), std::nullopt);
}

}  // namespace
}  // namespace vortaki
