// The BMP reader: the row flip and channel swap, row padding, top-down
// files and the header fields writers leave loose, the reduction of images
// larger than asked for, and every header or file it must refuse (with the "Texture Failure" box naming the
// path, or the decoder's reason and no box) without reading past what the
// header describes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "files/bmp.h"
#include "files/data_files.h"
#include "platform/recording_backend.h"
#include "tests/support/temp_dir.h"
#include "tools/make_textures/bmp_writer.h"

namespace orvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

class BmpReaderTest : public ::testing::Test {
 protected:
  std::string Write(const Bytes& bytes, const std::string& name = "image.bmp") {
    const std::string path = (dir_.Path() / name).string();
    EXPECT_TRUE(bmp::WriteFile(path, bytes));
    return path;
  }

  Bytes PixelsOf(const TextureImage& image) {
    const int size = image.width * image.height * image.depth / 8;
    return image.pixels ? Bytes(image.pixels, image.pixels + size) : Bytes();
  }

  static std::string FailureText(const std::string& path) {
    return "Couldn't load texture from file " + path + ".  Most likely the file is missing or invalid.";
  }

  void ExpectRejected(const std::string& path) {
    TextureImage image;
    ReadBMPFile(image, path.c_str());
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    ASSERT_EQ(backend_->boxes.size(), 1u);
    EXPECT_EQ(backend_->boxes[0], (platform::RecordedBox{"Texture Failure", FailureText(path)}));
  }

  testing::TempDir dir_;
  platform::ScopedRecordingBackend backend_;
};

Bytes Sequence(int from, int to) {
  Bytes bytes;
  for (int i = from; i <= to; i++) bytes.push_back(std::uint8_t(i));
  return bytes;
}

TEST_F(BmpReaderTest, TwentyFourBitRowsFlippedAndSwappedToRgb) {
  const Bytes stored = Sequence(1, 24);  // bottom row 1..12, top row 13..24
  TextureImage image;
  ReadBMPFile(image, Write(bmp::Encode(bmp::Make(4, 2, 24), stored)).c_str());
  EXPECT_TRUE(backend_->boxes.empty());
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.depth, 24);
  EXPECT_EQ(PixelsOf(image), (Bytes{15, 14, 13, 18, 17, 16, 21, 20, 19, 24, 23, 22,  //
                                    3,  2,  1,  6,  5,  4,  9,  8,  7,  12, 11, 10}));
}

TEST_F(BmpReaderTest, EightBitValuesBecomeLuminanceIgnoringTheColourTable) {
  bmp::Header header = bmp::Make(4, 2, 8);
  TextureImage image;
  ReadBMPFile(image, Write(bmp::Encode(header, Sequence(0, 7))).c_str());
  EXPECT_TRUE(backend_->boxes.empty());
  EXPECT_EQ(image.depth, 8);
  EXPECT_EQ(PixelsOf(image), (Bytes{4, 5, 6, 7, 0, 1, 2, 3}));
}

// Rows whose length is not a multiple of 4 are stored padded; the result is
// tightly packed.
TEST_F(BmpReaderTest, PaddedRowsComeOutTightlyPacked) {
  struct Case {
    int width, height, depth;
  };
  for (const Case c : {Case{3, 2, 24}, Case{1, 3, 24}, Case{5, 2, 8}, Case{2, 3, 8}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << "x" << c.depth);
    Bytes topDown;
    for (int i = 0; i < c.width * c.height * c.depth / 8; i++) topDown.push_back(std::uint8_t(10 + i));
    const Bytes stored = bmp::StoreRows(c.width, c.height, c.depth, topDown);
    TextureImage image;
    ReadBMPFile(image,
                Write(bmp::Encode(bmp::Make(c.width, c.height, std::uint16_t(c.depth)), stored)).c_str());
    EXPECT_EQ(PixelsOf(image), topDown);
  }
  EXPECT_TRUE(backend_->boxes.empty());
}

TEST_F(BmpReaderTest, RereadingFreesThePreviousPixelsAndFreeClearsThePointer) {
  const std::string good = Write(bmp::Encode(bmp::Make(4, 2, 8), Sequence(0, 7)));
  TextureImage image;
  ReadBMPFile(image, good.c_str());
  ReadBMPFile(image, good.c_str());  // the leak checker watches the first block
  ASSERT_NE(image.pixels, nullptr);
  FreeTextureImage(image);
  EXPECT_EQ(image.pixels, nullptr);
  FreeTextureImage(image);
  ReadBMPFile(image, (dir_.Path() / "missing.bmp").c_str());
  EXPECT_EQ(image.pixels, nullptr);
}

TEST_F(BmpReaderTest, MissingFileDirectoryAndShortFilesAreRejected) {
  ExpectRejected((dir_.Path() / "missing.bmp").string());
  backend_->boxes.clear();
  ExpectRejected(dir_.Path().string());
  backend_->boxes.clear();
  ExpectRejected(Write({}, "empty.bmp"));
  backend_->boxes.clear();
  ExpectRejected(Write({'B', 'M', 0, 0, 0}, "short.bmp"));
  backend_->boxes.clear();
  // Cut inside the info header.
  Bytes whole = bmp::Encode(bmp::Make(4, 2, 24), Sequence(1, 24));
  ExpectRejected(Write(Bytes(whole.begin(), whole.begin() + 30), "cut.bmp"));
}

// Only regular files are opened: a FIFO without a writer would otherwise
// block the open, and one with a writer that never ends the read.
TEST_F(BmpReaderTest, FifoIsRejectedAtOnce) {
  const std::string fifo = (dir_.Path() / "fifo.bmp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ExpectRejected(fifo);
}

// The decoder says what went wrong and shows nothing; each edition words
// its own failure.
TEST_F(BmpReaderTest, DecoderTellsWhatWentWrongWithoutABox) {
  const std::string fifo = (dir_.Path() / "decoded.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  bmp::Header sixteen = bmp::Make(4, 2, 16);
  sixteen.fileSize = sixteen.dataOffset + 16;
  const struct {
    std::string path;
    BmpResult result;
  } cases[] = {
      {Write(bmp::Encode(bmp::Make(4, 2, 8), Sequence(0, 7)), "good.bmp"), BmpResult::Ok},
      {(dir_.Path() / "missing.bmp").string(), BmpResult::CannotOpen},
      {dir_.Path().string(), BmpResult::CannotOpen},
      {fifo, BmpResult::CannotOpen},
      {Write({}, "empty.bmp"), BmpResult::Invalid},
      {Write({'B', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "type.bmp"), BmpResult::Invalid},
      {Write(bmp::Encode(sixteen, Bytes(16, 7)), "sixteen.bmp"), BmpResult::Unsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TextureImage image;
    EXPECT_EQ(DecodeBMPFile(image, c.path.c_str()), c.result);
    EXPECT_EQ(image.pixels != nullptr, c.result == BmpResult::Ok);
  }
  EXPECT_TRUE(backend_->boxes.empty());
}

// One hostile or unsupported header per row; each gets the box and no pixels.
TEST_F(BmpReaderTest, HostileHeadersAreRejected) {
  struct Case {
    const char* name;
    std::function<void(bmp::Header&, Bytes& stored)> spoil;
    int depth = 24;
  };
  const std::vector<Case> cases = {
      {"type BA", [](bmp::Header& h, Bytes&) { h.type[1] = 'A'; }},
      {"16 bits",
       [](bmp::Header& h, Bytes& s) { h.depth = 16, s.resize(8 * 2), h.fileSize = h.dataOffset + 16; }},
      {"32 bits",
       [](bmp::Header& h, Bytes& s) { h.depth = 32, s.resize(16 * 2), h.fileSize = h.dataOffset + 32; }},
      {"1 bit",
       [](bmp::Header& h, Bytes& s) { h.depth = 1, s.resize(4 * 2), h.fileSize = h.dataOffset + 8; }},
      {"run-length compressed", [](bmp::Header& h, Bytes&) { h.compression = 1; }, 8},
      {"bit fields", [](bmp::Header& h, Bytes&) { h.compression = 3; }},
      {"zero width", [](bmp::Header& h, Bytes&) { h.width = 0; }},
      {"zero height", [](bmp::Header& h, Bytes&) { h.height = 0; }},
      {"negative width", [](bmp::Header& h, Bytes&) { h.width = -4; }},
      {"huge width", [](bmp::Header& h, Bytes&) { h.width = kLargestBmpSide + 1, h.height = 1; }},
      {"huge top-down height", [](bmp::Header& h, Bytes&) { h.height = -(kLargestBmpSide + 1); }},
      {"most negative height",
       [](bmp::Header& h, Bytes&) { h.height = std::numeric_limits<std::int32_t>::min(); }},
      {"overflowing size", [](bmp::Header& h, Bytes&) { h.width = h.height = 0x7fffffff; }},
      {"size product wrapping 32 bits",
       [](bmp::Header& h, Bytes& s) {
         h.width = 16384, h.height = 65536 + 1;  // 3 * 16384 * 65537 wraps to a small 32-bit value
         s.resize(3 * 16384), h.fileSize = h.dataOffset + std::uint32_t(s.size());
       }},
      {"data offset inside the file header", [](bmp::Header& h, Bytes&) { h.dataOffset = 10; }},
      {"data offset leaving a short info header", [](bmp::Header& h, Bytes&) { h.dataOffset = 14 + 39; }},
      {"data offset far beyond the file",
       [](bmp::Header& h, Bytes&) { h.dataOffset = h.fileSize = 0xfffffff0u; }},
      {"pixel data shorter than the rows",
       [](bmp::Header& h, Bytes& s) { s.resize(s.size() - 1), h.fileSize -= 1; }},
      {"pixel data shorter than the rows, file size 0",
       [](bmp::Header& h, Bytes& s) { s.resize(s.size() - 1), h.fileSize = 0; }},
      {"top-down pixel data shorter than the rows",
       [](bmp::Header& h, Bytes& s) { s.resize(s.size() - 1), h.height = -2; }},
      {"unpadded rows of odd width",
       [](bmp::Header& h, Bytes& s) { h.width = 3, s.resize(3 * 3 * 2), h.fileSize = h.dataOffset + 18; }},
      {"core header", [](bmp::Header& h, Bytes&) { h.infoSize = 12; }},
      {"info header beyond the data offset", [](bmp::Header& h, Bytes&) { h.infoSize = 41; }},
      {"zero planes", [](bmp::Header& h, Bytes&) { h.planes = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_->boxes.clear();
    bmp::Header header = bmp::Make(4, 2, std::uint16_t(c.depth));
    Bytes stored(c.depth == 24 ? 24 : 8, 7);
    c.spoil(header, stored);
    ExpectRejected(Write(bmp::Encode(header, stored)));
  }
}

// Files that many writers make: the file size field left 0 or wrong, more
// after the pixels, rows stored top-down (negative height).  Each gives the
// same pixels as the plain file.
TEST_F(BmpReaderTest, LooseHeaderFieldsTrailingBytesAndTopDownRowsAreRead) {
  struct Case {
    const char* name;
    int depth;
    std::function<void(bmp::Header&, Bytes& stored)> loosen;
  };
  const auto topDown = [](bmp::Header& h, Bytes& s) {
    // The same image with its rows stored in the other order.
    const std::size_t stride = bmp::RowStride(h.width, h.depth);
    Bytes flipped;
    for (std::size_t row = s.size() / stride; row-- > 0;)
      flipped.insert(flipped.end(), s.begin() + std::ptrdiff_t(row * stride),
                     s.begin() + std::ptrdiff_t((row + 1) * stride));
    s = flipped;
    h.height = -h.height;
  };
  const std::vector<Case> cases = {
      {"file size 0", 24, [](bmp::Header& h, Bytes&) { h.fileSize = 0; }},
      {"file size 0, 8 bits", 8, [](bmp::Header& h, Bytes&) { h.fileSize = 0; }},
      {"file size beyond the file", 24, [](bmp::Header& h, Bytes&) { h.fileSize += 100; }},
      {"file size below the data offset", 24, [](bmp::Header& h, Bytes&) { h.fileSize = h.dataOffset - 1; }},
      {"bytes after the pixels", 24,
       [](bmp::Header& h, Bytes& s) { s.resize(s.size() + 37, 0xEE), h.fileSize += 37; }},
      {"bytes after the pixels, file size of the pixels only", 24,
       [](bmp::Header&, Bytes& s) { s.resize(s.size() + 37, 0xEE); }},
      {"a gap before the pixels", 24,
       [](bmp::Header& h, Bytes&) { h.dataOffset += 6, h.fileSize += 6; }},  // written as zeros
      {"top-down rows", 24, topDown},
      {"top-down rows, 8 bits", 8, topDown},
      {"top-down rows, file size 0, bytes after", 24,
       [&](bmp::Header& h, Bytes& s) { topDown(h, s), s.resize(s.size() + 5), h.fileSize = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 3 x 3: rows are padded, so a wrong stride would show.
    Bytes pixels;
    for (int i = 0; i < 3 * 3 * c.depth / 8; i++) pixels.push_back(std::uint8_t(20 + i));
    bmp::Header header = bmp::Make(3, 3, std::uint16_t(c.depth));
    Bytes stored = bmp::StoreRows(3, 3, c.depth, pixels);
    c.loosen(header, stored);
    TextureImage image;
    ReadBMPFile(image, Write(bmp::Encode(header, stored)).c_str());
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(PixelsOf(image), pixels);
  }
  EXPECT_TRUE(backend_->boxes.empty());
}

// An image larger than asked for is reduced while it is read: each side by
// the smallest whole factor that fits, each pixel the rounded mean of its
// block across the middle row of its block of rows (a shorter last block
// where the side does not divide), the only row of the block read.
TEST_F(BmpReaderTest, ImagesLargerThanAskedForAreReducedByBlockMeans) {
  struct Case {
    const char* name;
    int width, height, depth, largest;
    bool topDown;
    int expectWidth, expectHeight;
  };
  const Case cases[] = {
      {"8x6 to 4", 8, 6, 24, 4, false, 4, 3},
      {"8x6 to 4, top-down", 8, 6, 24, 4, true, 4, 3},
      {"5x3 grey to 2", 5, 3, 8, 2, false, 2, 2},
      {"7x1 to 3", 7, 1, 24, 3, false, 3, 1},
      {"1x9 grey to 4, top-down", 1, 9, 8, 4, true, 1, 3},
      {"4x2 kept at 4", 4, 2, 24, 4, false, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int channels = c.depth / 8;
    Bytes pixels;
    for (int i = 0; i < c.width * c.height * channels; i++) pixels.push_back(std::uint8_t((i * 37) % 251));
    bmp::Header header = bmp::Make(c.width, c.height, std::uint16_t(c.depth));
    Bytes stored = bmp::StoreRows(c.width, c.height, c.depth, pixels);
    if (c.topDown) {
      const Bytes bottomUp = stored;
      const std::size_t stride = bmp::RowStride(c.width, c.depth);
      for (int row = 0; row < c.height; row++)
        std::copy_n(bottomUp.begin() + std::ptrdiff_t((c.height - 1 - row) * stride), stride,
                    stored.begin() + std::ptrdiff_t(row * stride));
      header.height = -header.height;
    }
    // The block means, worked out from the top-down pixels.
    const int fx = (c.width + c.largest - 1) / c.largest, fy = (c.height + c.largest - 1) / c.largest;
    Bytes expected;
    for (int by = 0; by < c.expectHeight; by++)
      for (int bx = 0; bx < c.expectWidth; bx++)
        for (int ch = 0; ch < channels; ch++) {
          int sum = 0, n = 0;
          const int y = by * fy + (std::min(c.height, (by + 1) * fy) - by * fy - 1) / 2;
          for (int x = bx * fx; x < std::min(c.width, (bx + 1) * fx); x++, n++)
            sum += pixels[std::size_t((y * c.width + x) * channels + ch)];
          expected.push_back(std::uint8_t((sum + n / 2) / n));
        }
    TextureImage image;
    ASSERT_EQ(DecodeBMPFile(image, Write(bmp::Encode(header, stored)).c_str(), c.largest), BmpResult::Ok);
    EXPECT_EQ(image.width, c.expectWidth);
    EXPECT_EQ(image.height, c.expectHeight);
    EXPECT_EQ(image.depth, c.depth);
    EXPECT_EQ(PixelsOf(image), expected);
  }
}

// Headers that point far into a file of no disk blocks (made with
// ftruncate): the reader allocates and reads no more than the image it
// keeps needs, skipping the gap before the pixels and the rows a reduction
// leaves out; an offset or rows beyond the file's end are refused.  Each
// case must end at once; without those bounds the first took 4 GB and the
// second read 4 GB.
TEST_F(BmpReaderTest, HostileSparseTexturesLoadOrAreRefusedWithinBounds) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    std::uint16_t depth;
    std::uint32_t dataOffset;  // 0: right after the headers and colour table
    std::uint64_t fileLength;  // 0: just long enough for the rows
    int largest;
    BmpResult result;
    int expectWidth, expectHeight;
  };
  constexpr std::uint32_t kFar = 0xFFFFFF00u;
  const Case cases[] = {
      {"4x4 with its pixels 4 GB in", 4, 4, 24, kFar, 0, 4096, BmpResult::Ok, 4, 4},
      {"4x4 with its pixels 4 GB in, beyond the end", 4, 4, 24, kFar, kFar, 4096, BmpResult::Invalid, 0, 0},
      {"4x4 with its rows past the end", 4, 4, 24, kFar, std::uint64_t(kFar) + 47, 4096, BmpResult::Invalid,
       0, 0},
      {"65536 x 65536 grey reduced to 64", 65536, 65536, 8, 0, 0, 64, BmpResult::Ok, 64, 64},
      {"65536 x 65536 top-down reduced to 64", 65536, -65536, 24, 0, 0, 64, BmpResult::Ok, 64, 64},
      {"65536 x 65536 one row short", 65536, 65536, 8, 0, 1078 + 65536ull * 65535, 64, BmpResult::Invalid, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bmp::Header header = bmp::Make(c.width, c.height, c.depth);
    if (c.dataOffset) header.dataOffset = c.dataOffset;
    header.fileSize = 0;
    const std::string path = Write(bmp::Encode(header, {}), "sparse.bmp");
    const std::uint64_t rows = bmp::RowStride(c.width, c.depth) * std::uint64_t(std::abs(c.height));
    ASSERT_EQ(::truncate(path.c_str(), off_t(c.fileLength ? c.fileLength : header.dataOffset + rows)), 0);
    TextureImage image;
    EXPECT_EQ(DecodeBMPFile(image, path.c_str(), c.largest), c.result);
    EXPECT_EQ(image.width, c.expectWidth);
    EXPECT_EQ(image.height, c.expectHeight);
    if (image.pixels) {
      EXPECT_EQ(PixelsOf(image), Bytes(std::size_t(c.expectWidth * c.expectHeight * c.depth / 8), 0));
    }
    std::filesystem::remove(path);
  }
}

// A larger info header (a later version) with the pixel data after it is
// still an uncompressed bitmap.
TEST_F(BmpReaderTest, LongerInfoHeaderIsAccepted) {
  bmp::Header header = bmp::Make(4, 2, 24);
  header.infoSize = 108;
  header.dataOffset = 14 + 108;
  header.fileSize = header.dataOffset + 24;
  TextureImage image;
  ReadBMPFile(image, Write(bmp::Encode(header, Sequence(1, 24))).c_str());
  EXPECT_TRUE(backend_->boxes.empty());
  EXPECT_EQ(PixelsOf(image)[0], 15);
}

// theStartDirectory holds at most 254 characters; a longer directory leaves
// it empty, and texture paths are then relative to the working directory.
TEST(StartDirectory, KeepsUpTo254CharactersAndFindsFilesThere) {
  platform::ScopedRecordingBackend backend;
  const std::string fits = "/" + std::string(253, 'a');
  backend->fakeDirectory = fits;
  SaveStartDirectory();
  EXPECT_EQ(std::string(theStartDirectory), fits);
  backend->fakeDirectory = fits + "b";
  SaveStartDirectory();
  EXPECT_EQ(std::string(theStartDirectory), "");
  // A file found nowhere is named where it was looked for first, with '/'.
  EXPECT_EQ(FindDataFile("Textures\\Nothing.bmp"), "Textures/Nothing.bmp");

  const testing::TempDir temp;
  const std::filesystem::path& dir = temp.Path();
  std::filesystem::create_directories(dir / "Textures");
  bmp::WriteFile((dir / "Textures" / "Some.bmp").string(), {1});
  backend->fakeDirectory = dir.string();
  SaveStartDirectory();
  EXPECT_EQ(FindDataFile("Textures\\Some.bmp"), (dir / "Textures" / "Some.bmp").string());
  EXPECT_EQ(FindDataFile("Textures\\Nothing.bmp"), (dir / "Textures" / "Nothing.bmp").string());
  theStartDirectory[0] = '\0';
}

}  // namespace
}  // namespace orvex
