// Writes the BMP files the program's reader takes: uncompressed, bottom up,
// 24 bits (blue-green-red) or 8 bits with a grey colour table whose index
// equals the grey level.  Header-only, so that tests can build files with
// chosen (also deliberately wrong) header fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace orvex::bmp {

// The header fields of a file; Make fills them consistently and tests may
// change any of them afterwards.
struct Header {
  char type[2] = {'B', 'M'};
  std::uint32_t fileSize = 0;
  std::uint32_t reserved = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t infoSize = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 1;
  std::uint16_t depth = 24;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t xPixelsPerMetre = 2835;
  std::int32_t yPixelsPerMetre = 2835;
  std::uint32_t coloursUsed = 0;
  std::uint32_t coloursImportant = 0;
};

inline std::uint32_t RowStride(std::int32_t width, int depth) {
  return (std::uint32_t(width) * std::uint32_t(depth) + 31) / 32 * 4;
}

// A consistent header for an image of the given size and depth (8 or 24).
inline Header Make(std::int32_t width, std::int32_t height, std::uint16_t depth) {
  Header h;
  h.width = width;
  h.height = height;
  h.depth = depth;
  const std::uint32_t palette = depth == 8 ? 256 * 4 : 0;
  h.dataOffset = 14 + 40 + palette;
  h.imageSize = RowStride(width, depth) * std::uint32_t(height);
  h.fileSize = h.dataOffset + h.imageSize;
  h.coloursUsed = depth == 8 ? 256 : 0;
  return h;
}

namespace detail {
inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(std::uint8_t(v >> (8 * i)));
}
}  // namespace detail

// The file: the 14-byte file header, the 40-byte info header, for 8 bits the
// grey colour table, padding up to dataOffset (when that is below 64 KiB; a
// hostile offset beyond gets no padding), then the stored pixel bytes
// exactly as given (bottom row first, rows already padded).
inline std::vector<std::uint8_t> Encode(const Header& h, const std::vector<std::uint8_t>& stored) {
  using detail::Put16;
  using detail::Put32;
  std::vector<std::uint8_t> out;
  out.push_back(std::uint8_t(h.type[0]));
  out.push_back(std::uint8_t(h.type[1]));
  Put32(out, h.fileSize);
  Put32(out, h.reserved);
  Put32(out, h.dataOffset);
  Put32(out, h.infoSize);
  Put32(out, std::uint32_t(h.width));
  Put32(out, std::uint32_t(h.height));
  Put16(out, h.planes);
  Put16(out, h.depth);
  Put32(out, h.compression);
  Put32(out, h.imageSize);
  Put32(out, std::uint32_t(h.xPixelsPerMetre));
  Put32(out, std::uint32_t(h.yPixelsPerMetre));
  Put32(out, h.coloursUsed);
  Put32(out, h.coloursImportant);
  if (h.depth == 8) {
    for (int i = 0; i < 256 && out.size() + 4 <= h.dataOffset; i++) {
      for (int c = 0; c < 3; c++) out.push_back(std::uint8_t(i));
      out.push_back(0);
    }
  }
  if (h.dataOffset < 65536) out.resize(std::max<std::size_t>(out.size(), h.dataOffset), 0);
  out.insert(out.end(), stored.begin(), stored.end());
  return out;
}

// Stored rows from top-down tightly packed pixels: red-green-blue (24 bits)
// or grey (8 bits), turned bottom up, blue-green-red and padded.
inline std::vector<std::uint8_t> StoreRows(std::int32_t width, std::int32_t height, int depth,
                                           const std::vector<std::uint8_t>& topDown) {
  const std::uint32_t stride = RowStride(width, depth);
  const std::uint32_t bytesPerPixel = std::uint32_t(depth) / 8;
  std::vector<std::uint8_t> stored(std::size_t(stride) * std::uint32_t(height), 0);
  for (std::int32_t row = 0; row < height; row++) {
    const std::uint8_t* in = topDown.data() + std::size_t(height - 1 - row) * width * bytesPerPixel;
    std::uint8_t* out = stored.data() + std::size_t(row) * stride;
    for (std::int32_t x = 0; x < width; x++) {
      if (depth == 24) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      } else {
        out[x] = in[x];
      }
    }
  }
  return stored;
}

inline bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

}  // namespace orvex::bmp
