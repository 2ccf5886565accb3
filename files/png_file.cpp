/*
 * Turns a picture into the bytes of a PNG and sends them to a path or an open descriptor. Each row
 * is filtered, the filtered rows are compressed as one zlib stream, and the result is framed in
 * chunks with a length and a checksum. Both writers encode the whole image in memory first, so a
 * picture that cannot be encoded is reported before anything is written; an empty byte vector is
 * the sign for that. Errno values from the write come back as short phrases.
 */
#include "files/png_file.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/replace_file.h"

namespace orvex {

namespace {

void PutUint32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // PNG stores integers most significant byte first: 258 (0x0102) is pushed as 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& data) {
  PutUint32(out, std::uint32_t(data.size()));
  // The checksum covers the type and the data but not the length, so its start is marked after the
  // length is in.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
  PutUint32(out, std::uint32_t(crc));
}

// Takes whichever of left, above and upper left lies nearest to a + b - c. Ties go to a, then to
// b; a decoder repeats this order, so changing it would spoil the image. With a = 10, b = 20, c =
// 12, p is 18, the distances are 8, 2 and 6, and b is returned.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Each row under the filter whose bytes, read as signed, sum smallest: the
// usual choice, and a fixed one, so the output stays the same.
std::vector<std::uint8_t> FilterRows(const Picture& picture) {
  const std::size_t stride = std::size_t(picture.width) * picture.channels;
  const int bpp = picture.channels;
  std::vector<std::uint8_t> filtered;
  filtered.reserve((stride + 1) * picture.height);
  // The zero row stands in for the row above the first one.
  std::vector<std::uint8_t> zero(stride, 0), candidate(stride), best(stride);
  for (int y = 0; y < picture.height; y++) {
    const std::uint8_t* row = picture.pixels.data() + y * stride;
    const std::uint8_t* up = y > 0 ? row - stride : zero.data();
    // No sum can be negative, so -1 means that no filter has been tried for this row.
    long bestSum = -1;
    std::uint8_t bestType = 0;
    for (std::uint8_t type = 0; type < 5; type++) {
      long sum = 0;
      for (std::size_t i = 0; i < stride; i++) {
        // The left neighbour is the same channel of the previous pixel, bpp bytes back; the first
        // pixel has none and uses 0.
        const int a = i >= std::size_t(bpp) ? row[i - bpp] : 0;
        const int b = up[i];
        const int c = i >= std::size_t(bpp) ? up[i - bpp] : 0;
        int predictor = 0;
        switch (type) {
          case 1:
            predictor = a;
            break;
          case 2:
            predictor = b;
            break;
          case 3:
            predictor = (a + b) / 2;
            break;
          case 4:
            predictor = Paeth(a, b, c);
            break;
          default:
            break;
        }
        // The difference wraps modulo 256, and a decoder's addition wraps back. A byte of 5 with
        // predictor 10 is stored as 251, which counts as 5 in the sum because it reads as -5.
        candidate[i] = std::uint8_t(row[i] - predictor);
        sum += std::abs(int(std::int8_t(candidate[i])));
      }
      // The comparison is strict, so on a tie the lower filter number stays.
      if (bestSum < 0 || sum < bestSum) {
        bestSum = sum;
        bestType = type;
        // The swap leaves the former best row in candidate, where the next filter overwrites every
        // byte of it.
        best.swap(candidate);
      }
    }
    filtered.push_back(bestType);
    filtered.insert(filtered.end(), best.begin(), best.end());
  }
  return filtered;
}

std::string Reason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EISDIR:
      return "is a folder";
    case ENXIO:
      return "nothing reads from it";
    default:
      return std::strerror(error);
  }
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  // FilterRows reads by width, height and channels without checks of its own, so the pixel count
  // has to match exactly here.
  if (picture.width <= 0 || picture.height <= 0 || (picture.channels != 3 && picture.channels != 4) ||
      picture.pixels.size() != std::size_t(picture.width) * picture.height * picture.channels)
    return {};
  const std::vector<std::uint8_t> raw = FilterRows(picture);
  // Starts as the worst-case size for the buffer; compress2 replaces it with the real length, to
  // which packed is then cut.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutUint32(header, std::uint32_t(picture.width));
  PutUint32(header, std::uint32_t(picture.height));
  // 8 bits a sample, RGB (2) or RGBA (6), deflate, adaptive filters, no interlace.
  header.insert(header.end(), {8, std::uint8_t(picture.channels == 4 ? 6 : 2), 0, 0, 0});
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

std::string WritePngFile(const std::string& path, const Picture& picture, FifoReader fifo) {
  const std::vector<std::uint8_t> bytes = EncodePng(picture);
  if (bytes.empty()) return "the picture is empty";
  // A file others can read, as a newly made file would be.
  const int error =
      ReplaceFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, 0666, fifo);
  return error ? Reason(error) : std::string();
}

// The bytes go straight to fd, so a failure midway leaves the first part written. The descriptor
// stays open.
std::string WritePng(int fd, const Picture& picture) {
  const std::vector<std::uint8_t> bytes = EncodePng(picture);
  if (bytes.empty()) return "the picture is empty";
  const int error = WriteAll(fd, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  return error ? Reason(error) : std::string();
}

// The rows must be packed without padding, width * channels bytes each. With height 3, picture row
// 0 comes from source row 2.
Picture PictureFromBottomUpRows(int width, int height, int channels, const std::uint8_t* rows) {
  Picture picture{width, height, channels, {}};
  const std::size_t stride = std::size_t(width) * channels;
  picture.pixels.resize(stride * height);
  for (int y = 0; y < height; y++)
    std::memcpy(picture.pixels.data() + y * stride, rows + std::size_t(height - 1 - y) * stride, stride);
  return picture;
}

}  // namespace orvex
