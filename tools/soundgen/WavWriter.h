#pragma once

#include <string>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 44100;

// Writes samples in -1..1 as 16-bit PCM mono at kSampleRate. On failure returns false and says why.
bool WriteWav(const std::string& path, const std::vector<float>& samples, std::string& error);

}  // namespace soundgen
