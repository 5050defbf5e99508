// The square-wave voice: a 32-bit phase accumulator, the PolyBLEP residual at
// both edges of each period so tones up to several kHz do not alias, and a
// small ring of changes waiting for their sample.
#include "services/sound_renderer.h"

#include <algorithm>
#include <cmath>

namespace vortaki {
namespace {

constexpr double kPhaseUnit = 4294967296.0;  // 2^32

// The band-limited step's correction near an edge at phase 0, for a phase t
// and a step of dt per sample (both in periods).
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

void SoundRenderer::changeAt(std::int64_t sample, int freqHz) {
  sample = std::max(sample, position_);
  if (count_ > 0) sample = std::max(sample, pending_[(head_ + count_ - 1) % kPendingCapacity].sample);
  if (count_ == kPendingCapacity) {
    setFrequency(pending_[head_].freqHz);
    head_ = (head_ + 1) % kPendingCapacity;
    --count_;
  }
  pending_[(head_ + count_) % kPendingCapacity] = Change{sample, freqHz};
  ++count_;
}

void SoundRenderer::applyDue() {
  while (count_ > 0 && pending_[head_].sample <= position_) {
    setFrequency(pending_[head_].freqHz);
    head_ = (head_ + 1) % kPendingCapacity;
    --count_;
  }
}

void SoundRenderer::setFrequency(int freqHz) {
  if (freqHz <= 0 || 2 * static_cast<std::int64_t>(freqHz) >= kSampleRate) {
    increment_ = 0;
    return;
  }
  const auto increment = static_cast<std::uint32_t>((static_cast<std::uint64_t>(freqHz) << 32) / kSampleRate);
  // From silence, start half a sample past a rising edge: the edge then lies
  // exactly between the last silent sample and the first sounding one.
  if (increment_ == 0) phase_ = increment / 2;
  increment_ = increment;
}

std::int16_t SoundRenderer::nextSample() {
  if (increment_ == 0) return 0;
  const double t = phase_ / kPhaseUnit;
  const double dt = increment_ / kPhaseUnit;
  double v = t < 0.5 ? 1.0 : -1.0;
  v += polyBlep(t, dt);
  const double half = t + 0.5;
  v -= polyBlep(half >= 1.0 ? half - 1.0 : half, dt);
  phase_ += increment_;  // wraps modulo one period
  const double scaled = std::clamp(v * kAmplitude * 32767.0, -32767.0, 32767.0);
  return static_cast<std::int16_t>(std::lround(scaled));
}

void SoundRenderer::render(std::int16_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    applyDue();
    out[i] = nextSample();
    ++position_;
  }
}

void SoundRenderer::skipTo(std::int64_t sample) {
  while (position_ < sample) {
    applyDue();
    // Run up to the next change (or the target) in one step.
    std::int64_t until = sample;
    if (count_ > 0) until = std::min(until, std::max(pending_[head_].sample, position_ + 1));
    phase_ += static_cast<std::uint32_t>(static_cast<std::uint64_t>(until - position_) * increment_);
    position_ = until;
  }
  applyDue();
}

std::vector<std::int16_t> renderSound(const std::vector<ToneChange>& changes, Nanos endTime) {
  const std::int64_t endSample =
      endTime <= 0 ? 0 : static_cast<std::int64_t>(static_cast<Int128>(endTime) * kSampleRate / kNanosPerSecond);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(endSample));
  SoundRenderer voice;
  for (const ToneChange& c : changes) {
    const std::int64_t at = std::min(baseTickToSample(c.tick), endSample);
    if (at > voice.position()) {
      voice.render(samples.data() + voice.position(), static_cast<std::size_t>(at - voice.position()));
    }
    voice.changeAt(at, c.freqHz);
  }
  if (endSample > voice.position()) {
    voice.render(samples.data() + voice.position(), static_cast<std::size_t>(endSample - voice.position()));
  }
  return samples;
}

}  // namespace vortaki
