// Loading the four textures under names 1 to 4 from the start-up
// directory, the failure boxes for missing files, and the textures the
// build ships.
#include "render_gl/textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "files/bmp.h"
#include "files/data_files.h"
#include "files/texture_files.h"
#include "tests/render_gl/gl_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/make_textures/bmp_writer.h"

namespace orvex {
namespace {

namespace fs = std::filesystem;

// Runs the loader against a start directory of its own for each test, a temporary folder whose
// Textures folder holds just what the test writes. The current directory is faked to be elsewhere,
// so files are found only if the loader goes by theStartDirectory.
class TexturesTest : public testing::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ResetFilesState();
    fs::create_directories(dir_.Path() / "Textures");
    std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s", dir_.Path().c_str());
    backend_->fakeDirectory = "/somewhere/else";  // as after opening a file elsewhere
  }
  void TearDown() override {
    ResetFilesState();
    GLTest::TearDown();
  }

  // topDown holds tightly packed rows, width * height * depth / 8 bytes in all. StoreRows turns
  // them into the file's own row layout, so tests can state images in reading order.
  void WriteTexture(const char* name, int width, int height, int depth,
                    const std::vector<std::uint8_t>& topDown) {
    const auto stored = bmp::StoreRows(width, height, depth, topDown);
    bmp::WriteFile((dir_.Path() / "Textures" / name).string(),
                   bmp::Encode(bmp::Make(width, height, std::uint16_t(depth)), stored));
  }

  // Leaves the texture bound. Binding an unused name creates a texture object, after which
  // glIsTexture is true for it, so a check that a name is empty must come before any call with
  // that name.
  static GLint Level0(unsigned int name, GLenum what) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &value);
    return value;
  }

  testing::TempDir dir_;
};

TEST_F(TexturesTest, LoadsAllFourUnderTheirNamesFromTheStartDirectory) {
  std::vector<std::uint8_t> colour;
  // Red counts the texels from 0 to 7 and the three channels differ, so swapped rows, columns or
  // channels would all show when the texels are read back.
  for (int i = 0; i < 4 * 2; i++) colour.insert(colour.end(), {std::uint8_t(i), 100, 200});
  WriteTexture("EarthColor.bmp", 4, 2, 24, colour);
  WriteTexture("EarthGrey.bmp", 4, 2, 8, {0, 10, 20, 30, 40, 50, 60, 70});
  WriteTexture("Beam.bmp", 8, 4, 24, std::vector<std::uint8_t>(8 * 4 * 3, 90));
  // A row of 2 * 3 bytes: tightly packed, uploaded with byte alignment.
  WriteTexture("Spaceship.bmp", 2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});

  LoadTextures();
  EXPECT_TRUE(backend_->boxes.empty());
  ASSERT_FALSE(backend_->directoryChanges.empty());
  // The first change of directory must be to the start directory, since the faked current one
  // holds no textures.
  EXPECT_EQ(backend_->directoryChanges.front(), dir_.Path().string());

  EXPECT_EQ(Level0(kEarthColorTexture, GL_TEXTURE_WIDTH), 4);
  EXPECT_EQ(Level0(kEarthColorTexture, GL_TEXTURE_HEIGHT), 2);
  EXPECT_EQ(Level0(kEarthColorTexture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
  EXPECT_EQ(Level0(kEarthGreyTexture, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE);
  EXPECT_EQ(Level0(kBeamTexture, GL_TEXTURE_WIDTH), 8);
  GLint wrap = 0, filter = 0;
  glBindTexture(GL_TEXTURE_2D, kBeamTexture);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(wrap, GL_REPEAT);
  // GL's default minifying filter needs mipmaps, and without them a texture is incomplete and is
  // not applied; GL_LINEAR works with level 0 alone.
  EXPECT_EQ(filter, GL_LINEAR);

  // The texels read back as the image's top-down rows.
  std::vector<std::uint8_t> texels(4 * 2 * 3);
  glBindTexture(GL_TEXTURE_2D, kEarthColorTexture);
  // The spaceship's rows are 6 bytes. Under the default alignment of 4 the second would start at
  // byte 8 and run past the 12-byte vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  EXPECT_EQ(texels, colour);
  std::vector<std::uint8_t> spaceship(2 * 2 * 3);
  glBindTexture(GL_TEXTURE_2D, kSpaceshipTexture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, spaceship.data());
  EXPECT_EQ(spaceship, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // 4 is GL's default: the loader has to put it back after uploading with byte alignment, or later
  // uploads would read their rows wrongly.
  EXPECT_EQ(alignment, 4);

  DeleteTextures();
  EXPECT_FALSE(glIsTexture(kEarthColorTexture));
  EXPECT_FALSE(glIsTexture(kSpaceshipTexture));
}

// The missing files are listed in one box, with where they were looked
// for, and their names stay empty; a rebuild does not report them again
// until a file has changed.
TEST_F(TexturesTest, TheMissingFilesAreOneBoxOnceAndTheirNamesStayEmpty) {
  WriteTexture("Beam.bmp", 8, 4, 24, std::vector<std::uint8_t>(8 * 4 * 3, 90));
  LoadTextures();
  ASSERT_EQ(backend_->boxes.size(), 1u);
  EXPECT_EQ(backend_->boxes[0].caption, "Texture Failure");
  const std::string& text = backend_->boxes[0].text;
  EXPECT_EQ(text.rfind("Couldn't load textures from 3 files.  Most likely the files are missing or invalid.\n"
                       "Not found: EarthColor.bmp, EarthGrey.bmp, Spaceship.bmp. Looked for in:\n    " +
                           (dir_.Path() / "Textures").string() + "\n",
                       0),
            0u)
      << text;
  EXPECT_FALSE(glIsTexture(kEarthColorTexture));
  EXPECT_EQ(Level0(kBeamTexture, GL_TEXTURE_WIDTH), 8);

  backend_->boxes.clear();
  DeleteTextures();
  LoadTextures();  // as after a display change
  EXPECT_TRUE(backend_->boxes.empty());
  bmp::WriteFile((dir_.Path() / "Textures" / "EarthGrey.bmp").string(), {'B', 'M'});
  DeleteTextures();
  LoadTextures();
  EXPECT_EQ(backend_->boxes,
            std::vector<platform::RecordedBox>(
                {{"Texture Failure", "Couldn't load texture from file " +
                                         (dir_.Path() / "Textures" / "EarthGrey.bmp").string() +
                                         ".  Most likely the file is missing or invalid."}}));
}

// No texture is larger than kLargestTextureSide: a wider image is reduced
// as it is read (a short one, so that the test stays small).
TEST_F(TexturesTest, AnImageWiderThanTheLargestSideIsReducedToFit) {
  // Half of this width is the limit plus 5, still too wide, so a whole-number reduction has to go
  // to a third.
  const int width = 2 * kLargestTextureSide + 10;
  WriteTexture("Beam.bmp", width, 2, 24, std::vector<std::uint8_t>(std::size_t(width) * 2 * 3, 90));
  // Three times the limit in height and 2 in width, hence 6 * kLargestTextureSide bytes at one
  // byte per pixel.
  WriteTexture("EarthGrey.bmp", 2, 3 * kLargestTextureSide, 8,
               std::vector<std::uint8_t>(6 * kLargestTextureSide, 7));
  LoadTextures();
  // Adding 2 before dividing by 3 rounds up, so a partial last group of columns still yields a
  // texel. The height of 2 is left alone: each side is reduced on its own.
  EXPECT_EQ(Level0(kBeamTexture, GL_TEXTURE_WIDTH), (width + 2) / 3);
  EXPECT_EQ(Level0(kBeamTexture, GL_TEXTURE_HEIGHT), 2);
  EXPECT_EQ(Level0(kEarthGreyTexture, GL_TEXTURE_WIDTH), 2);
  EXPECT_EQ(Level0(kEarthGreyTexture, GL_TEXTURE_HEIGHT), kLargestTextureSide);
}

// The textures the build makes: power-of-two sizes the reader takes.
TEST(ShippedTextures, ExistArePowerOfTwoAndLoad) {
  // This test has no fixture, so it brings its own backend to record failure boxes.
  platform::ScopedRecordingBackend backend;
  struct Expected {
    const char* file;
    int depth;
  };
  for (const Expected e : {Expected{"EarthColor.bmp", 24}, Expected{"EarthGrey.bmp", 8},
                           Expected{"Beam.bmp", 24}, Expected{"Spaceship.bmp", 24}}) {
    SCOPED_TRACE(e.file);
    const fs::path path = fs::path(ORVEX_BINARY_DIR) / "data" / "Textures" / e.file;
    ASSERT_TRUE(fs::exists(path));
    TextureImage image;
    ReadBMPFile(image, path.c_str());
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.depth, e.depth);
    EXPECT_GE(image.width, 4);
    EXPECT_GE(image.height, 4);
    // n & (n - 1) clears the lowest set bit, leaving 0 only for a power of two: 512 & 511 is 0,
    // but 640 & 639 is 512. Zero would pass too, which the minimum of 4 above rules out.
    EXPECT_EQ(image.width & (image.width - 1), 0);
    EXPECT_EQ(image.height & (image.height - 1), 0);
  }
  EXPECT_TRUE(backend->boxes.empty());
  TextureImage earth;
  ReadBMPFile(earth, (fs::path(ORVEX_BINARY_DIR) / "data" / "Textures" / "EarthColor.bmp").c_str());
  EXPECT_EQ(earth.width, 1024);
  EXPECT_EQ(earth.height, 512);
}

}  // namespace
}  // namespace orvex
