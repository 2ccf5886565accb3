/*
 * Brings the global viewer, space and program state to a known start around each renderer test,
 * and turns GL feedback output into polygons the tests can compare. SetUp fills in a fake window,
 * the projections and an Earth with its display lists; tests then override single globals through
 * the static helpers before drawing. TearDown resets the same globals, since they outlive the
 * fixture.
 */
#include "tests/render_gl/gl_fixture.h"

#include "platform/program.h"
#include "render_gl/draw_frame.h"
#include "render_gl/spinning_earth.h"
#include "space/space.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/viewer.h"

namespace orvex::testing {

void GLTest::SetUp() {
  ASSERT_TRUE(gl_.Ok()) << gl_.Error();
  ResetViewerState(kOpenGLEdition);
  FreeSpace();
  platform::ResetProgramState();
  platform::theMainWindow = platform::RecordingBackend::FakeWindow();
  SetAllProjections(Projection(kZoom));
  theEarth = std::make_unique<SpinningEarth>();
  theEarth->CreateDisplayLists();
}

void GLTest::TearDown() {
  // The Earth may already be gone, through a failed context check in SetUp or a derived TearDown.
  if (theEarth) theEarth->DeleteDisplayLists();
  theEarth.reset();
  FreeSpace();
  ResetViewerState(kOpenGLEdition);
  platform::ResetProgramState();
}

// Vectors are rows, so w = -z and depth is -0.01 / distance, growing with distance. At distance
// 1.75 a globe of radius 0.05 spans 10 * 0.05 / 1.75 = 0.29 units either side, about 9 of 64
// pixels.
Matrix44 GLTest::Projection(float zoom, float shift) {
  Matrix44 p = IdentityMatrix();
  p[0][0] = p[1][1] = zoom;
  p[2][2] = 0;
  p[2][3] = -1;
  p[3][2] = -0.01f;
  p[3][3] = 0;
  Matrix44 move = IdentityMatrix();
  move[3][0] = shift;  // x' = x + shift * w in clip coordinates
  Matrix44 result;
  MatrixProduct(result, p, move);
  return result;
}

void GLTest::SetAllProjections(const Matrix44& projection) {
  for (auto& eye : theProjections)
    for (auto& pass : eye) pass = projection;
}

Matrix44 GLTest::FlatTranslationZ(float z) {
  Matrix44 m;
  MatrixTranslation(m, 2, z, Flat);
  return m;
}

void GLTest::SetTiles(const std::vector<Matrix44>& tiles, const std::vector<int>& parities) {
  theMatrices = tiles;
  theMatrixParities = parities;
  theNumMatrices = int(tiles.size());
}

namespace {
void Upload(unsigned int name, GLint format, const unsigned char* texels) {
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGB ? GL_RGBA : GL_LUMINANCE, 2, 2, 0, format, GL_UNSIGNED_BYTE,
               texels);
  // Only level 0 is uploaded; the default minifying filter needs mipmaps and would leave the
  // texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
}
}  // namespace

void GLTest::UploadTexture(unsigned int name, unsigned char grey) {
  const unsigned char texels[8] = {grey, grey, 0, 0, grey, grey};  // rows padded to 4 bytes
  Upload(name, GL_LUMINANCE, texels);
}

void GLTest::UploadTexture(unsigned int name, unsigned char r, unsigned char g, unsigned char b) {
  unsigned char texels[16];  // two rows of 6 bytes, each padded to 8
  for (int row = 0; row < 2; row++)
    for (int x = 0; x < 2; x++) {
      texels[row * 8 + 3 * x] = r;
      texels[row * 8 + 3 * x + 1] = g;
      texels[row * 8 + 3 * x + 2] = b;
    }
  Upload(name, GL_RGB, texels);
}

// A triangle takes 2 + 3 * 11 = 35 floats: token, vertex count, vertices. A negative count, from
// an overflowed buffer, gives no polygons.
std::vector<FeedbackPolygon> ParseFeedback(const std::vector<float>& buffer, int count) {
  constexpr int kFloatsPerVertex = 3 + 4 + 4;  // position, colour, texture coordinate
  std::vector<FeedbackPolygon> polygons;
  for (int i = 0; i < count;) {
    const int token = int(buffer[i++]);
    if (token == GL_POLYGON_TOKEN) {
      const int n = int(buffer[i++]);
      FeedbackPolygon polygon;
      for (int k = 0; k < n; k++, i += kFloatsPerVertex) {
        const float* v = &buffer[i];
        polygon.push_back({v[0], v[1], v[2], v[7], v[8]});
      }
      polygons.push_back(polygon);
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i++;
    } else {
      // An unknown token's length is unknown too, so parsing cannot resume after it.
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
  }
  return polygons;
}

int TriangleCount(const std::vector<FeedbackPolygon>& polygons) {
  int triangles = 0;
  // Clipping can add corners: a polygon of n vertices counts as n - 2 triangles.
  for (const auto& polygon : polygons) triangles += int(polygon.size()) - 2;
  return triangles;
}

}  // namespace orvex::testing
