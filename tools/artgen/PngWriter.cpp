/*
 * Encodes an RGBA image as a PNG and writes it to disk. WritePng checks the size, drops alpha if
 * it is opaque throughout, has FilterRows turn the rows into residuals, compresses these with zlib
 * and wraps the result in chunks. Everything is built in memory, and the file is opened only once
 * encoding has succeeded, so an earlier failure leaves an existing file untouched.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>

namespace artgen {

namespace {

// PNG stores integers with the high byte first, whatever the machine's own order.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// The length field counts the data alone, while the checksum covers the type and the data. That is
// why `start` is taken after the length has been written.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutU32(out, static_cast<uint32_t>(crc));
}

// Takes ints because a + b - c can leave the byte range. Ties go to a, then b, then c, an order
// decoders depend on. For a = 10, b = 20, c = 12, p is 18 and b is nearest.
uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Each row gets whichever of the four cheap filters leaves the smallest residuals; with `paethOnly`
// every row takes Paeth, which suits the smooth screen images and halves the work.
std::vector<uint8_t> FilterRows(const std::vector<uint8_t>& raw, int width, int height, int channels,
                                bool paethOnly) {
  const size_t stride = static_cast<size_t>(width) * channels;
  const size_t bpp = static_cast<size_t>(channels);
  std::vector<uint8_t> out;
  out.reserve((stride + 1) * height);
  std::vector<uint8_t> zero(stride, 0), candidate[4];
  for (auto& c : candidate) c.resize(stride);
  // Residuals wrap modulo 256, so a byte counts by its distance from zero either way: 3 scores 3
  // and 255 scores 1.
  auto score = [stride](const std::vector<uint8_t>& v) {
    long sum = 0;
    for (size_t i = 0; i < stride; ++i) sum += v[i] < 128 ? v[i] : 256 - v[i];
    return sum;
  };
  const uint8_t kTypes[4] = {0, 1, 2, 4};  // None, Sub, Up, Paeth
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &raw[y * stride];
    // The first row has nothing above it and is predicted from zeros, as the format demands.
    const uint8_t* up = y > 0 ? &raw[(y - 1) * stride] : zero.data();
    if (paethOnly) {
      out.push_back(4);
      for (size_t i = 0; i < stride; ++i) {
        int a = i >= bpp ? row[i - bpp] : 0;
        int c = i >= bpp ? up[i - bpp] : 0;
        out.push_back(static_cast<uint8_t>(row[i] - Paeth(a, up[i], c)));
      }
      continue;
    }
    for (size_t i = 0; i < stride; ++i) {
      // The left neighbour is the same channel one pixel back, hence the step of bpp bytes. The
      // first pixel uses 0.
      int a = i >= bpp ? row[i - bpp] : 0;
      int c = i >= bpp ? up[i - bpp] : 0;
      candidate[0][i] = row[i];
      candidate[1][i] = static_cast<uint8_t>(row[i] - a);
      candidate[2][i] = static_cast<uint8_t>(row[i] - up[i]);
      candidate[3][i] = static_cast<uint8_t>(row[i] - Paeth(a, up[i], c));
    }
    int best = 0;
    long bestScore = score(candidate[0]);
    for (int f = 1; f < 4; ++f) {
      long s = score(candidate[f]);
      // Strictly less, so a tie keeps the earlier filter.
      if (s < bestScore) {
        bestScore = s;
        best = f;
      }
    }
    // Each row starts with its filter type, which is why the reserve above counts stride + 1.
    out.push_back(kTypes[best]);
    out.insert(out.end(), candidate[best].begin(), candidate[best].end());
  }
  return out;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  const size_t count = static_cast<size_t>(width) * height;
  if (width <= 0 || height <= 0 || rgba.size() != count * 4) {
    error = "bad image size for " + path;
    return false;
  }
  bool opaque = true;
  for (size_t i = 0; i < count && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
  const int channels = opaque ? 3 : 4;
  std::vector<uint8_t> raw;
  if (opaque) {
    raw.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) raw.insert(raw.end(), &rgba[i * 4], &rgba[i * 4 + 3]);
  }
  // Big screen images are filtered and packed more lightly: they are made at every build.
  const bool big = count > 1000000;
  std::vector<uint8_t> filtered = FilterRows(opaque ? raw : rgba, width, height, channels, big);

  // compressBound gives the worst case. compress2 then overwrites packedSize with the real length,
  // and the buffer is cut to that.
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<uint8_t> packed(packedSize);
  const int level = big ? 2 : 6;
  if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), level) !=
      Z_OK) {
    error = "zlib could not compress " + path;
    return false;
  }
  packed.resize(packedSize);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header.push_back(8);                     // bit depth
  header.push_back(opaque ? 2 : 6);        // RGB or RGBA
  header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filtering, no interlace
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", packed);
  PutChunk(file, "IEND", {});

  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  if (!stream) {
    error = "cannot open " + path + " for writing";
    return false;
  }
  stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!stream) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace artgen
