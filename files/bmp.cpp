#include "files/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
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

// The descriptor of a file being read, closed with it.
class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads size bytes at offset; false when the file holds fewer.
bool ReadAt(const File& file, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::pread(file.fd(), p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, size -= std::size_t(n), offset += std::uint64_t(n);
  }
  return true;
}

// Opens path for reading if it is a regular file, and tells its length.
// The descriptor is opened without blocking, so that a FIFO with no
// writer does not hang the open, and checked before anything is read.
std::optional<File> OpenRegularFile(const char* path, std::uint64_t& length) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<File> file(std::in_place, fd);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
  length = static_cast<std::uint64_t>(info.st_size);
  return file;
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

// The rows of the pixel data that the image needs, each read at its place,
// turned into top-down red-green-blue (or luminance) rows of the image.
// Where the image is larger than asked for it is reduced by whole blocks:
// across, each texel is the mean of its block of the row; down, each block
// of rows is represented by its middle row, so that only as many rows are
// read as the reduced image has.  Only one stored row and the result are
// held.
BmpResult ReadPixels(const File& file, std::uint64_t dataOffset, int width, int height, bool bottomUp,
                     int channels, int largestSide, TextureImage& image) {
  const std::uint64_t rowBytes = std::uint64_t(width) * channels;
  const std::uint64_t stride = (rowBytes + 3) / 4 * 4;
  const Reduction across(width, largestSide), down(height, largestSide);
  const std::uint64_t outRowBytes = std::uint64_t(across.target) * channels;
  std::vector<unsigned char> row;
  std::unique_ptr<unsigned char[]> pixels;
  try {
    row.resize(stride);
    pixels.reset(new unsigned char[outRowBytes * std::uint64_t(down.target)]);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  for (int t = 0; t < down.target; t++) {
    const int y = t * down.factor + (down.Count(t, height) - 1) / 2;       // the row's place in the image
    const std::uint64_t k = std::uint64_t(bottomUp ? height - 1 - y : y);  // its place in the file
    if (!ReadAt(file, row.data(), row.size(), dataOffset + k * stride)) return kInvalid;
    const unsigned char* in = row.data();
    unsigned char* out = pixels.get() + std::uint64_t(t) * outRowBytes;
    if (across.factor == 1) {
      // Blue-green-red becomes red-green-blue in the same pass.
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
    for (int x = 0; x < across.target; x++, out += channels) {
      const int n = across.Count(x, width);
      for (int c = 0; c < channels; c++) {
        std::uint64_t sum = 0;
        const unsigned char* p = in + std::size_t(x) * across.factor * channels + (channels - 1 - c);
        for (int i = 0; i < n; i++, p += channels) sum += *p;
        out[c] = static_cast<unsigned char>((sum + std::uint64_t(n) / 2) / std::uint64_t(n));
      }
    }
  }
  image.width = across.target;
  image.height = down.target;
  image.depth = channels * 8;
  image.pixels = pixels.release();
  return BmpResult::Ok;
}

// The work of DecodeBMPFile; Ok when image.pixels was filled.  Nothing is
// allocated or read beyond the headers and the rows the image needs: the
// colour table and any gap before the pixels are skipped.
BmpResult Read(TextureImage& image, const char* path, int largestSide) {
  std::uint64_t fileLength = 0;
  const std::optional<File> file = OpenRegularFile(path, fileLength);
  if (!file) return BmpResult::CannotOpen;

  unsigned char header[kFileHeaderSize + kInfoHeaderSize];
  if (!ReadAt(*file, header, kFileHeaderSize, 0)) return kInvalid;
  if (header[0] != 'B' || header[1] != 'M') return kInvalid;
  // The file size field is not trusted: many writers leave it 0, and some
  // put more after the pixels.  What counts is what the file holds.
  const std::uint64_t dataOffset = ReadU32(header + 10);
  if (dataOffset < kFileHeaderSize + kInfoHeaderSize || dataOffset > fileLength) return kInvalid;
  if (!ReadAt(*file, header + kFileHeaderSize, kInfoHeaderSize, kFileHeaderSize)) return kInvalid;

  const unsigned char* info = header + kFileHeaderSize;
  const std::uint32_t infoSize = ReadU32(&info[0]);
  const std::int32_t width = ReadI32(&info[4]);
  const std::int32_t storedHeight = ReadI32(&info[8]);
  const std::uint16_t planes = ReadU16(&info[12]);
  const std::uint16_t depth = ReadU16(&info[14]);
  const std::uint32_t compression = ReadU32(&info[16]);
  if (infoSize < kInfoHeaderSize || infoSize > dataOffset - kFileHeaderSize) return kInvalid;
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

  return ReadPixels(*file, dataOffset, width, int(height), bottomUp, depth / 8,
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
