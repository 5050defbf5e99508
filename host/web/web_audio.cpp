// Placing the speaker's changes for the audio thread's renderer.
#include "host/web/web_audio.h"

#include <cmath>

namespace vortaki {

namespace {

std::int64_t sampleAt(Nanos t) { return static_cast<std::int64_t>(static_cast<Int128>(t) * kSampleRate / kNanosPerSecond); }

// The lead is smoothed over about 64 reports (a third of a second): the
// rendering's bursts and single late reports do not move it.
constexpr double kSmoothing = 1.0 / 64;

}  // namespace

void WebAudio::sound(std::uint64_t tick, int freqHz) {
  if (open_) post_(baseTickToSample(tick) + offset_, freqHz);
}

void WebAudio::follow(std::int64_t renderedFrame, Nanos pageNow) {
  const double lead = static_cast<double>(renderedFrame - sampleAt(pageNow));
  if (!following_) {
    following_ = true;
    lead_ = placedLead_ = lead;
  } else {
    lead_ += (lead - lead_) * kSmoothing;
    if (std::abs(lead_ - placedLead_) <= static_cast<double>(kMaxDrift)) return;
    placedLead_ = lead_;
  }
  offset_ = std::llround(placedLead_) + kDistance;
  ++placements_;
}

}  // namespace vortaki
