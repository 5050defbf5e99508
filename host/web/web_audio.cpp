// Placing the speaker's changes for the page's audio callback.
#include "host/web/web_audio.h"

#include <cmath>

namespace vortaki {

namespace {

std::int64_t sampleAt(Nanos t) { return static_cast<std::int64_t>(static_cast<Int128>(t) * kSampleRate / kNanosPerSecond); }

// The lead is smoothed over about 64 callbacks (0.7 s): single late
// callbacks do not move it.
constexpr double kSmoothing = 1.0 / 64;

}  // namespace

void WebAudio::sound(std::uint64_t tick, int freqHz) {
  if (!open_) return;
  renderer_.changeAt(baseTickToSample(tick) + offset_, freqHz);
}

void WebAudio::fill(std::int16_t* out, std::size_t n, Nanos pageNow) {
  const double lead = static_cast<double>(renderer_.position() - sampleAt(pageNow));
  lead_ += (lead - lead_) * kSmoothing;
  if (std::abs(lead_ - placedLead_) > static_cast<double>(kMaxDrift)) {
    placedLead_ = lead_;
    offset_ = std::llround(placedLead_) + kDistance;
    ++placements_;
  }
  renderer_.render(out, n);
}

}  // namespace vortaki
