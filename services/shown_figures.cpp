// The figures the screen shows, kept along the drawing.
#include "services/shown_figures.h"

#include <algorithm>

namespace vortaki {

namespace {

// Noted keys live above every store id, so the two never meet.
constexpr std::uint64_t kNotedKeys = std::uint64_t{1} << 32;

}  // namespace

void ShownFigures::add(std::uint64_t key, const Figure& figure) {
  // More than the game ever shows: the newest are left unmarked rather than
  // the list grown without end.
  if (shown_.size() < static_cast<std::size_t>(kMaxFigures)) shown_.push_back({key, figure});
}

void ShownFigures::toggle(std::uint32_t store, const Figure& figure) {
  const auto same = std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) {
    return s.key == store && s.figure.x == figure.x && s.figure.y == figure.y;
  });
  if (same != shown_.end()) {
    shown_.erase(same);
  } else {
    add(store, figure);
  }
}

void ShownFigures::note(std::uint32_t key, const Figure& figure) {
  const std::uint64_t k = kNotedKeys + key;
  std::erase_if(shown_, [&](const Shown& s) { return s.key == k; });
  if (figure.colour != 0) add(k, figure);
}

void ShownFigures::paintedOver(int x0, int y0, int x1, int y1) {
  std::erase_if(shown_, [&](const Shown& s) {
    const int cx = s.figure.centreX(), cy = s.figure.centreY();
    return cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1;
  });
}

void ShownFigures::scrolled(int windowEnd, int dy) {
  std::erase_if(shown_, [&](const Shown& s) {
    const int cy = s.figure.centreY();
    return cy >= 0 && cy < dy;
  });
  for (Shown& s : shown_) {
    const int cy = s.figure.centreY();
    if (cy >= dy && cy < windowEnd) s.figure.y = static_cast<std::int16_t>(s.figure.y - dy);
  }
}

void ShownFigures::copyTo(FigureList& out) const {
  out.count = static_cast<int>(shown_.size());
  for (std::size_t i = 0; i < shown_.size(); ++i) out.items[i] = shown_[i].figure;
}

}  // namespace vortaki
