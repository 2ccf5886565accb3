#include "files/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvex {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;  // the classic info header; later versions extend it
constexpr std::uint32_t kUncompressed = 0;

std::uint32_t ReadU32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::int32_t ReadI32(const unsigned char* p) { return static_cast<std::int32_t>(ReadU32(p)); }
std::uint16_t ReadU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadExactly(std::FILE* file, void* buffer, std::size_t size) {
  return std::fread(buffer, 1, size, file) == size;
}

// Length of the whole file, or -1 when it cannot be told.
long long FileLength(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0) return -1;
  return length;
}

// Opens path for reading if it is a regular file.  The descriptor is opened
// without blocking, so that a FIFO with no writer does not hang the open,
// and checked before anything is read from it.
File OpenRegularFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) ::close(fd);
  return File(file);
}

constexpr BmpResult kInvalid = BmpResult::Invalid;
constexpr BmpResult kUnsupported = BmpResult::Unsupported;
constexpr BmpResult kNoMemory = BmpResult::NoMemory;

// How one axis of an image is reduced to at most `largest` texels: blocks
// of `factor` source texels are averaged into one (the last block may be
// shorter).
struct Reduction {
  int factor = 1;
  int target = 0;
  Reduction(int source, int largest) {
    factor = (source + largest - 1) / largest;
    target = (source + factor - 1) / factor;
  }
  // Source texels in target block t.
  int Count(int t, int source) const { return std::min(factor, source - t * factor); }
};

// The rows of the pixel data, read one at a time in file order, turned
// into top-down red-green-blue (or luminance) rows of the image, reduced
// by whole blocks where the image is larger than asked for.  Only one
// stored row and one row of sums are held besides the result.
BmpResult ReadPixels(std::FILE* file, int width, int height, bool bottomUp, int channels, int largestSide,
                     TextureImage& image) {
  const std::uint64_t rowBytes = std::uint64_t(width) * channels;
  const std::uint64_t stride = (rowBytes + 3) / 4 * 4;
  const Reduction across(width, largestSide), down(height, largestSide);
  const std::uint64_t outRowBytes = std::uint64_t(across.target) * channels;
  std::vector<unsigned char> row;
  std::vector<std::uint64_t> sums;  // a block may hold up to 2^32 pixels
  std::unique_ptr<unsigned char[]> pixels;
  try {
    row.resize(stride);
    if (across.factor > 1 || down.factor > 1) sums.resize(outRowBytes);
    pixels.reset(new unsigned char[outRowBytes * std::uint64_t(down.target)]);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  // The block of image rows being summed, -1 before the first.
  int block = -1;
  auto flush = [&] {
    if (block < 0) return;
    unsigned char* out = pixels.get() + std::uint64_t(block) * outRowBytes;
    const std::uint64_t rows = std::uint64_t(down.Count(block, height));
    for (int x = 0; x < across.target; x++) {
      const std::uint64_t n = rows * std::uint64_t(across.Count(x, width));
      for (int c = 0; c < channels; c++) {
        std::uint64_t& sum = sums[std::size_t(x) * channels + c];
        out[std::size_t(x) * channels + c] = static_cast<unsigned char>((sum + n / 2) / n);
        sum = 0;
      }
    }
  };
  for (int k = 0; k < height; k++) {
    if (!ReadExactly(file, row.data(), row.size())) return kInvalid;
    const int y = bottomUp ? height - 1 - k : k;  // the row's place in the image
    const unsigned char* in = row.data();
    if (sums.empty()) {
      // Blue-green-red becomes red-green-blue in the same pass.
      unsigned char* out = pixels.get() + std::uint64_t(y) * rowBytes;
      if (channels == 1) {
        std::memcpy(out, in, rowBytes);
      } else {
        for (int x = 0; x < width; x++, in += 3, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
      }
      continue;
    }
    if (y / down.factor != block) {
      flush();
      block = y / down.factor;
    }
    for (int x = 0; x < width; x++, in += channels) {
      std::uint64_t* sum = &sums[std::size_t(x / across.factor) * channels];
      for (int c = 0; c < channels; c++) sum[c] += in[channels - 1 - c];
    }
  }
  if (!sums.empty()) flush();
  image.width = across.target;
  image.height = down.target;
  image.depth = channels * 8;
  image.pixels = pixels.release();
  return BmpResult::Ok;
}

// The work of DecodeBMPFile; Ok when image.pixels was filled.
BmpResult Read(TextureImage& image, const char* path, int largestSide) {
  File file = OpenRegularFile(path);
  if (!file) return BmpResult::CannotOpen;

  unsigned char header[kFileHeaderSize];
  if (!ReadExactly(file.get(), header, sizeof header)) return kInvalid;
  if (header[0] != 'B' || header[1] != 'M') return kInvalid;
  // The file size field is not trusted: many writers leave it 0, and some
  // put more after the pixels.  What counts is what the file holds.
  const std::uint64_t dataOffset = ReadU32(header + 10);
  const long long length = FileLength(file.get());
  if (length < 0) return kInvalid;
  const std::uint64_t fileLength = static_cast<std::uint64_t>(length);
  if (dataOffset < kFileHeaderSize + kInfoHeaderSize || dataOffset > fileLength) return kInvalid;

  // The info header with any colour table, bounded by the file's length.
  std::vector<unsigned char> info;
  try {
    info.resize(dataOffset - kFileHeaderSize);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (!ReadExactly(file.get(), info.data(), info.size())) return kInvalid;

  const std::uint32_t infoSize = ReadU32(&info[0]);
  const std::int32_t width = ReadI32(&info[4]);
  const std::int32_t storedHeight = ReadI32(&info[8]);
  const std::uint16_t planes = ReadU16(&info[12]);
  const std::uint16_t depth = ReadU16(&info[14]);
  const std::uint32_t compression = ReadU32(&info[16]);
  if (infoSize < kInfoHeaderSize || infoSize > info.size()) return kInvalid;
  // A negative height means the rows are stored top-down.
  const bool bottomUp = storedHeight > 0;
  const std::int64_t height = bottomUp ? storedHeight : -std::int64_t(storedHeight);
  if (width <= 0 || height <= 0 || width > kLargestBmpSide || height > kLargestBmpSide) return kUnsupported;
  if (planes != 1 || compression != kUncompressed) return kUnsupported;
  if (depth != 8 && depth != 24) return kUnsupported;

  // The pixel store as the header describes it, rows padded to 4 bytes,
  // must lie within the file; anything after it is not read.
  const std::uint64_t rowBytes = std::uint64_t(width) * (depth / 8);
  const std::uint64_t storeSize = (rowBytes + 3) / 4 * 4 * std::uint64_t(height);
  if (fileLength - dataOffset < storeSize) return kInvalid;

  return ReadPixels(file.get(), width, int(height), bottomUp, depth / 8,
                    std::clamp(largestSide, 1, kLargestBmpSide), image);
}

}  // namespace

TextureImage::~TextureImage() { FreeTextureImage(*this); }

BmpResult DecodeBMPFile(TextureImage& image, const char* path, int largestSide) {
  FreeTextureImage(image);
  image.width = image.height = image.depth = 0;
  return path ? Read(image, path, largestSide) : BmpResult::CannotOpen;
}

void ShowBMPFailure(const char* path) {
  const std::string text = std::string("Couldn't load texture from file ") + (path ? path : "") +
                           ".  Most likely the file is missing or invalid.";
  platform::MessageBox(text, "Texture Failure");
}

void ReadBMPFile(TextureImage& image, const char* path, int largestSide) {
  if (DecodeBMPFile(image, path, largestSide) != BmpResult::Ok) ShowBMPFailure(path);
}

void FreeTextureImage(TextureImage& image) {
  delete[] image.pixels;
  image.pixels = nullptr;
}

}  // namespace orvex
