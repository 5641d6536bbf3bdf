/*
 * Builds the complete WAV file in memory, a 44-byte header and then the samples, and puts it on
 * disk with a single write.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace soundgen {

namespace {

// Appends the low `bytes` bytes of `v`, lowest first, so the file comes out the same on a machine
// of either byte order: 44100 in 4 bytes gives 44 AC 00 00.
void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, std::string& error) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own field and the tag before it: one sample gives 36 + 2 = 38 in
  // a 46-byte file.
  PutLE(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLE(out, 16, 4);  // fmt chunk size
  PutLE(out, 1, 2);   // PCM
  PutLE(out, 1, 2);   // mono
  PutLE(out, kSampleRate, 4);
  PutLE(out, kSampleRate * 2, 4);  // byte rate
  PutLE(out, 2, 2);                // block align
  PutLE(out, 16, 2);               // bits per sample
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLE(out, dataBytes, 4);
  for (float s : samples) {
    // The clamp comes first because a louder sample would wrap round when narrowed to 16 bits.
    // Full scale maps to 32767 and -32767.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    PutLE(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffffu, 2);
  }
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  if (!stream) {
    error = "cannot open " + path + " for writing";
    return false;
  }
  stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!stream) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace soundgen
