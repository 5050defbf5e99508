#include "host/picture/host_messages.h"

#include "services/font.h"

namespace vortaki {

namespace {

constexpr int kMargin = 8;   // from the picture's edges
constexpr int kPadding = 3;  // the black box around the text

// A line of text on its box, its box's top left corner at (x, y).
void boxed(Overlay& overlay, int x, int y, const std::string& text) {
  overlay.fill(x, y, Overlay::textWidth(text) + 2 * kPadding, kGlyphHeight + 2 * kPadding, Ink::Black);
  overlay.text(x + kPadding, y + kPadding, text, Ink::White);
}

int boxWidth(const std::string& text) { return Overlay::textWidth(text) + 2 * kPadding; }

}  // namespace

std::vector<std::string> HostMessages::visible(Nanos now) const {
  // The corner's lines, then the bottom line (possibly empty) last.
  std::vector<std::string> lines;
  if (!enabled_) return lines;
  if (!held_.empty()) lines.push_back(held_);
  if (!said_.text.empty() && now < said_.until) lines.push_back(said_.text);
  lines.push_back(now < line_.until ? line_.text : std::string());
  return lines;
}

bool HostMessages::draw(Overlay& overlay, Nanos now) {
  std::vector<std::string> lines = visible(now);
  if (lines == drawn_ && overlay.height() == drawnHeight_) return false;
  overlay.clear();
  drawn_ = lines;
  drawnHeight_ = overlay.height();
  if (lines.empty()) return true;
  const std::string bottom = lines.back();
  lines.pop_back();
  int y = kMargin;
  for (const std::string& text : lines) {
    boxed(overlay, kScreenWidth - kMargin - boxWidth(text), y, text);
    y += kGlyphHeight + 2 * kPadding + 2;
  }
  if (!bottom.empty()) {
    boxed(overlay, (kScreenWidth - boxWidth(bottom)) / 2, overlay.height() - kMargin - kGlyphHeight - 2 * kPadding,
          bottom);
  }
  return true;
}

std::optional<Nanos> HostMessages::nextChange(Nanos now) const {
  std::optional<Nanos> next;
  for (const Timed* t : {&said_, &line_}) {
    if (enabled_ && !t->text.empty() && now < t->until && t->until != kForever && (!next || t->until < *next)) next = t->until;
  }
  return next;
}

}  // namespace vortaki
