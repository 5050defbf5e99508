// Placing the speaker's changes for the audio thread's renderer.
#include "host/web/web_audio.h"

#include <cmath>

namespace vortaki {

namespace {

std::int64_t sampleAt(Nanos t) { return static_cast<std::int64_t>(static_cast<Int128>(t) * kSampleRate / kNanosPerSecond); }

// The lead is smoothed over about 64 reports (a third of a second): the
// rendering's bursts and single late reports do not move it.
constexpr double kSmoothing = 1.0 / 64;

constexpr std::size_t kMaxHeld = 1024;

}  // namespace

void WebAudio::sound(std::uint64_t tick, int freqHz) {
  if (!open_) return;
  if (!asleep_) {
    post_(baseTickToSample(tick) + offset_, freqHz);
    return;
  }
  if (held_.empty()) wake_();
  // An output that never wakes (the browser refused) keeps only the latest.
  if (held_.size() == kMaxHeld) held_.erase(held_.begin(), held_.begin() + kMaxHeld / 2);
  held_.emplace_back(baseTickToSample(tick), freqHz);
}

void WebAudio::follow(std::int64_t renderedFrame, Nanos pageNow) {
  if (asleep_) {
    asleep_ = false;
    following_ = false;
  }
  place(static_cast<double>(renderedFrame - sampleAt(pageNow)));
  for (const auto& [sample, freqHz] : held_) post_(sample + offset_, freqHz);
  held_.clear();
}

void WebAudio::place(double lead) {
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
