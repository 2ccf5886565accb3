#include "files/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The work of DecodeBMPFile; Ok when image.pixels was filled.
BmpResult Read(TextureImage& image, const char* path) {
  File file = OpenRegularFile(path);
  if (!file) return BmpResult::CannotOpen;

  unsigned char header[kFileHeaderSize];
  if (!ReadExactly(file.get(), header, sizeof header)) return kInvalid;
  if (header[0] != 'B' || header[1] != 'M') return kInvalid;
  const std::uint64_t fileSize = ReadU32(header + 2);
  const std::uint64_t dataOffset = ReadU32(header + 10);

  // Every size below is bounded by what the file really holds before
  // anything is allocated for it.
  const long long length = FileLength(file.get());
  if (length < 0 || fileSize > static_cast<std::uint64_t>(length)) return kInvalid;
  if (dataOffset < kFileHeaderSize + kInfoHeaderSize || dataOffset > fileSize) return kInvalid;

  // The info header with any colour table.
  std::vector<unsigned char> info;
  try {
    info.resize(dataOffset - kFileHeaderSize);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (!ReadExactly(file.get(), info.data(), info.size())) return kInvalid;

  const std::uint32_t infoSize = ReadU32(&info[0]);
  const std::int32_t width = ReadI32(&info[4]);
  const std::int32_t height = ReadI32(&info[8]);
  const std::uint16_t planes = ReadU16(&info[12]);
  const std::uint16_t depth = ReadU16(&info[14]);
  const std::uint32_t compression = ReadU32(&info[16]);
  if (infoSize < kInfoHeaderSize || infoSize > info.size()) return kInvalid;
  // Top-down (negative height) and empty bitmaps are not handled.
  if (width <= 0 || height <= 0 || width > kMaxTextureDimension || height > kMaxTextureDimension)
    return kUnsupported;
  if (planes != 1 || compression != kUncompressed) return kUnsupported;
  if (depth != 8 && depth != 24) return kUnsupported;

  // The pixel store as the header describes it: rows padded to 4 bytes.
  const std::uint64_t bytesPerPixel = depth / 8;
  const std::uint64_t rowBytes = std::uint64_t(width) * bytesPerPixel;
  const std::uint64_t stride = (rowBytes + 3) / 4 * 4;
  const std::uint64_t storeSize = stride * std::uint64_t(height);
  if (fileSize - dataOffset != storeSize) return kInvalid;

  std::vector<unsigned char> store;
  try {
    store.resize(storeSize);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (!ReadExactly(file.get(), store.data(), store.size())) return kInvalid;

  auto* pixels = new (std::nothrow) unsigned char[rowBytes * std::uint64_t(height)];
  if (!pixels) return kNoMemory;
  // One pass: bottom-up rows become top-down, blue-green-red becomes
  // red-green-blue.
  for (std::int32_t i = 0; i < height; i++) {
    const unsigned char* in = store.data() + std::uint64_t(height - 1 - i) * stride;
    unsigned char* out = pixels + std::uint64_t(i) * rowBytes;
    if (depth == 8) {
      std::memcpy(out, in, rowBytes);
    } else {
      for (std::int32_t x = 0; x < width; x++, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
  }
  image.width = width;
  image.height = height;
  image.depth = depth;
  image.pixels = pixels;
  return BmpResult::Ok;
}

}  // namespace

TextureImage::~TextureImage() { FreeTextureImage(*this); }

BmpResult DecodeBMPFile(TextureImage& image, const char* path) {
  FreeTextureImage(image);
  image.width = image.height = image.depth = 0;
  return path ? Read(image, path) : BmpResult::CannotOpen;
}

void ReadBMPFile(TextureImage& image, const char* path) {
  if (DecodeBMPFile(image, path) == BmpResult::Ok) return;
  const std::string text = std::string("Couldn't load texture from file ") + (path ? path : "") +
                           ".  Most likely the file is missing or invalid.";
  platform::MessageBox(text, "Texture Failure");
}

void FreeTextureImage(TextureImage& image) {
  delete[] image.pixels;
  image.pixels = nullptr;
}

}  // namespace orvex
