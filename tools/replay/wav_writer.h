// Writing sound as a WAV file: mono, 16-bit signed PCM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vortaki::replay {

// Returns false, with a reason in `error`, when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int sampleRate, std::string& error);

}  // namespace vortaki::replay
