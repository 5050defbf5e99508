// The canonical 44-byte RIFF/WAVE header and the samples, little-endian
// whatever the machine.
#include "tools/replay/wav_writer.h"

#include <limits>

#include "host/files/safe_file.h"

namespace vortaki::replay {

namespace {

void put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::vector<char>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int sampleRate, std::string& error) {
  constexpr std::uint16_t kChannels = 1;
  constexpr std::uint16_t kBitsPerSample = 16;
  constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
  // The RIFF sizes are 32-bit: about 12 hours of sound at 48 kHz.
  if (samples.size() > (std::numeric_limits<std::uint32_t>::max() - 36) / kBlockAlign) {
    error = path + ": too much sound for one WAV file";
    return false;
  }
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);

  std::vector<char> bytes;
  bytes.reserve(44 + dataBytes);
  putTag(bytes, "RIFF");
  put32(bytes, 36 + dataBytes);
  putTag(bytes, "WAVE");
  putTag(bytes, "fmt ");
  put32(bytes, 16);
  put16(bytes, 1);  // PCM
  put16(bytes, kChannels);
  put32(bytes, static_cast<std::uint32_t>(sampleRate));
  put32(bytes, static_cast<std::uint32_t>(sampleRate) * kBlockAlign);
  put16(bytes, kBlockAlign);
  put16(bytes, kBitsPerSample);
  putTag(bytes, "data");
  put32(bytes, dataBytes);
  for (std::int16_t s : samples) put16(bytes, static_cast<std::uint16_t>(s));

  return writeFileSafely(path, std::string_view(bytes.data(), bytes.size()), error);
}

}  // namespace vortaki::replay
