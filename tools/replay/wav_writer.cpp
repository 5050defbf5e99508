// The canonical 44-byte RIFF/WAVE header and the samples, little-endian
// whatever the machine.
#include "tools/replay/wav_writer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vortaki::replay {

namespace {

constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::size_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit: about 12 hours of sound at 48 kHz.
constexpr std::int64_t kMaxSamples = (std::numeric_limits<std::uint32_t>::max() - 36) / kBlockAlign;

std::int64_t sampleAt(Nanos t) {
  return t <= 0 ? 0 : static_cast<std::int64_t>(static_cast<Int128>(t) * kSampleRate / kNanosPerSecond);
}

char* put16(char* out, std::uint16_t v) {
  *out++ = static_cast<char>(v & 0xFF);
  *out++ = static_cast<char>(v >> 8);
  return out;
}

char* put32(char* out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<char>((v >> shift) & 0xFF);
  return out;
}

char* putTag(char* out, const char* tag) { return std::copy(tag, tag + 4, out); }

std::array<char, kHeaderBytes> header(std::uint32_t samples) {
  const std::uint32_t dataBytes = samples * kBlockAlign;
  std::array<char, kHeaderBytes> bytes{};
  char* out = bytes.data();
  out = putTag(out, "RIFF");
  out = put32(out, 36 + dataBytes);
  out = putTag(out, "WAVE");
  out = putTag(out, "fmt ");
  out = put32(out, 16);
  out = put16(out, 1);  // PCM
  out = put16(out, kChannels);
  out = put32(out, static_cast<std::uint32_t>(kSampleRate));
  out = put32(out, static_cast<std::uint32_t>(kSampleRate) * kBlockAlign);
  out = put16(out, kBlockAlign);
  out = put16(out, kBitsPerSample);
  out = putTag(out, "data");
  put32(out, dataBytes);
  return bytes;
}

}  // namespace

WavWriter::WavWriter(std::string path, Nanos until)
    : file_(std::move(path), SafeFile::Dash::isStandardOutput), untilSample_(sampleAt(until)) {
  if (untilSample_ > kMaxSamples) untilSample_ = kMaxSamples + 1;  // found out at the end, if reached
  // A stream cannot have its sizes patched at the end: it gets those of a
  // run to `until` (the longest a WAV holds past that), which a run that
  // ends sooner leaves short, as a cut stream is.
  const auto placeholder =
      header(file_.streamed() ? static_cast<std::uint32_t>(std::min(untilSample_, kMaxSamples)) : 0);
  file_.write(placeholder.data(), placeholder.size());
}

void WavWriter::renderTo(std::int64_t sample) {
  while (file_.ok() && voice_.position() < sample) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(sample - voice_.position(), block_.size()));
    voice_.render(block_.data(), n);
    char* out = bytes_.data();
    for (std::size_t i = 0; i < n; ++i) out = put16(out, static_cast<std::uint16_t>(block_[i]));
    file_.write(bytes_.data(), n * kBlockAlign);
  }
}

void WavWriter::sound(std::uint64_t tick, int freqHz) {
  const std::int64_t at = std::min(baseTickToSample(tick), untilSample_);
  // A change is switched at its sample, rounded to the nearest: it may fall
  // one sample past the moment the run stops, which is only known at the end.
  // So the sample before it is as far as it is safe to render now.
  renderTo(at - 1);
  voice_.changeAt(at, freqHz);
}

bool WavWriter::finish(Nanos endTime, std::string& error) {
  const std::int64_t end = std::min(sampleAt(endTime), untilSample_);
  if (end > kMaxSamples) file_.fail("too much sound for one WAV file");
  renderTo(end);
  const auto sizes = header(static_cast<std::uint32_t>(std::max<std::int64_t>(voice_.position(), 0)));
  const bool patched = file_.streamed() || (file_.seek(0) && file_.write(sizes.data(), sizes.size()));
  if (patched && file_.commit()) return true;
  error = file_.error();
  return false;
}

}  // namespace vortaki::replay
