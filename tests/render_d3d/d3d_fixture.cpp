/*
 * Puts the program's global state for the viewer, space, files and Direct3D into a known condition
 * before each test and clears it again afterwards. A test writes its textures first and then
 * starts the graphics, since the slots are filled from the temporary folder at that moment.
 * Projections and tiles go straight into the globals, and results are read back as pixels of the
 * offscreen context.
 */
#include "tests/render_d3d/d3d_fixture.h"

#include <cstdio>
#include <filesystem>

#include "d3d/d3d_testing.h"
#include "files/data_files.h"
#include "platform/program.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "render_d3d/spinning_earth.h"
#include "space/space.h"
#include "tools/make_textures/bmp_writer.h"
#include "viewer/projection.h"
#include "viewer/viewer.h"

namespace orvex::render_d3d::testing {

D3DTest::D3DTest(int size) : gl_(size, size) {}

void D3DTest::SetUp() {
  // A fatal failure here leaves SetUp early and GoogleTest skips the test body, but TearDown still
  // runs.
  ASSERT_TRUE(gl_.Ok()) << gl_.Error();
  d3d::testing::ResetMachine();
  ResetDeviceState();
  ResetFrameState();
  ResetViewerState(kDirect3DEdition);
  FreeSpace();
  ResetFilesState();
  platform::theWindowIsMinimized = 0;
  backend_->clientRect = {0, 0, gl_.Width(), gl_.Height()};
  platform::theMainWindow = platform::RecordingBackend::FakeWindow();
  std::filesystem::create_directories(dir_.Path() / "Textures");
  std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s", dir_.Path().c_str());
  SetAllProjections(Projection(kZoom));
  theEarth = std::make_unique<SpinningEarth>();
}

void D3DTest::TearDown() {
  theEarth.reset();
  ResetDeviceState();
  ResetFrameState();
  d3d::testing::ResetMachine();
  FreeSpace();
  ResetViewerState(kOpenGLEdition);
  ResetFilesState();
  platform::theMainWindow = nullptr;
}

void D3DTest::WriteTexture(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> rgb(12);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = r;
    rgb[i + 1] = g;
    rgb[i + 2] = b;
  }
  bmp::WriteFile((dir_.Path() / "Textures" / name).string(),
                 bmp::Encode(bmp::Make(2, 2, 24), bmp::StoreRows(2, 2, 24, rgb)));
}

void D3DTest::WriteGreyTexture(const char* name, std::uint8_t grey) {
  const std::vector<std::uint8_t> levels(4, grey);
  bmp::WriteFile((dir_.Path() / "Textures" / name).string(),
                 bmp::Encode(bmp::Make(2, 2, 8), bmp::StoreRows(2, 2, 8, levels)));
}

// A failed ASSERT leaves only this helper, so the calling test carries on with its next statement.
void D3DTest::StartGraphics() { ASSERT_EQ(InitGraphics(), 0); }

Matrix44 D3DTest::Projection(float zoom, float shift) {
  // Vectors are rows here, so w becomes the eye depth z and the depth is 0.5 - 0.005 / z, which is
  // 0 at z = 0.01. With zoom 10, a radius of 0.05 at distance 1.75 covers about 0.29 of the half
  // window, some 9 of 64 pixels.
  Matrix44 p{{{zoom, 0, 0, 0}, {0, zoom, 0, 0}, {0, 0, 0.5f, 1}, {0, 0, -0.005f, 0}}};
  p[2][0] = shift;  // x' = x + shift * w, w being the eye depth
  return p;
}

void D3DTest::SetAllProjections(const Matrix44& projection) {
  for (auto& eye : theProjections)
    for (auto& pass : eye) pass = projection;
}

Matrix44 D3DTest::FlatTranslation(float x, float y, float z) {
  Matrix44 m = IdentityMatrix();
  m[3][0] = x;
  m[3][1] = y;
  m[3][2] = z;
  return m;
}

void D3DTest::SetTiles(const std::vector<Matrix44>& tiles, const std::vector<int>& parities) {
  theMatrices = tiles;
  theMatrixParities = parities;
  theNumMatrices = int(tiles.size());
}

int D3DTest::CountColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  const std::vector<std::uint8_t> pixels = gl_.Pixels();
  int count = 0;
  // Pixels are four bytes each; the fourth is not compared.
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    count += pixels[i] == r && pixels[i + 1] == g && pixels[i + 2] == b;
  return count;
}

}  // namespace orvex::render_d3d::testing
