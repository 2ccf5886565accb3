#include "render_gl/draw_frame.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "files/png_file.h"
#include "geometry/matrix.h"
#include "platform/platform.h"
#include "platform/program.h"
#include "render_gl/beam_batch.h"
#include "render_gl/overlay_text.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "space/beams.h"
#include "space/space.h"
#include "viewer/fog.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/visibility.h"

namespace orvex {

namespace {

constexpr float kEyeReference[4] = {0, 0, 0, 1};

// What the frame prepares once per space and keeps between frames.
TileOrder theTileOrder;
BeamBatch theBeamBatch;
VertexQueue theEarthQueues[2] = {{GL_BACK, {}, {}, {}, {}}, {GL_FRONT, {}, {}, {}, {}}};

// The tiles a pass draws: index, place in theTileOrder, cull face, colour
// and distance for the Earth's level of detail.
struct VisibleTile {
  int tile, place;
  unsigned int cullFace;
  float b, distance;
};
std::vector<VisibleTile> theVisible;

}  // namespace

namespace {

// The picture of the space, without anything drawn over it, in the back
// buffer.
void DrawScene() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
  // Without fog the texture colours are shown unchanged.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, theFogFlag ? GL_MODULATE : GL_REPLACE);

  if (theGeometry != Spherical || theStereoFlag) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glDisable(GL_DEPTH_TEST);
    DrawSpaceshipBackdrop();
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(thePlacement.data());

  if (theStereoFlag) {
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    DrawEye(1);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
    DrawEye(2);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  } else {
    DrawEye(0);
  }
}

}  // namespace

void DrawFrame() {
  if (!platform::theMainWindow || platform::theWindowIsMinimized) return;
  DrawScene();
  if (theNumMatrices == 0) DrawInstructionsHint();
  glFlush();
  platform::SwapBuffers(platform::theDeviceContext);
}

Picture DrawPicture() {
  if (!platform::theMainWindow || platform::theWindowIsMinimized) return {};
  DrawScene();
  glFinish();
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] <= 0 || viewport[3] <= 0) return {};
  GLint buffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  glReadBuffer(GLenum(buffer));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(std::size_t(viewport[2]) * viewport[3] * 3);
  glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  return PictureFromBottomUpRows(viewport[2], viewport[3], 3, rows.data());
}

void DrawSpaceshipBackdrop() {
  const float c = theFogFlag ? 1 - 0.9f : 1;
  glColor3f(c, c, c);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, kSpaceshipTexture);
  glCullFace(GL_BACK);
  // Counter-clockwise on screen, with the image's top row at the top.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, 1);
  glTexCoord2f(0, 0);
  glVertex2f(-1, 1);
  glEnd();
}

void DrawEye(int eye) {
  if (theGeometry != Spherical || !theBackHemisphereFlag) {
    DrawTiles(eye, 0);
  } else {
    DrawTiles(eye, 1);
    DrawTiles(eye, 2);
  }
}

void DrawTiles(int eye, int pass) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(theProjections[eye][pass].data());
  glMatrixMode(GL_MODELVIEW);

  const unsigned int earthTexture = theStereoFlag ? kEarthGreyTexture : kEarthColorTexture;
  const DirichletDomain* domain = theBeamsFlag ? theDirichletDomain.get() : nullptr;
  SpinningEarth* earth = theEarthFlag ? theEarth.get() : nullptr;
  // What a tile holds lies within this radius of its origin.
  const double radius =
      SceneryRadius(earth ? SpinningEarth::kRadius : 0.0, domain ? BeamRadius(*domain) : 0.0);
  const ViewVolume volume(thePlacement, theProjections[eye][pass], ClipDepth::MinusOneToOne);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);

  // The tiles nearest first; where fog hides every later tile the loop ends.
  theTileOrder.Prepare(theMatrices, theNumMatrices);
  const std::vector<int>& order = theTileOrder.Order();
  int count = theNumMatrices;
  if (theSkipUnseenTiles) {
    float viewer;
    FogFactor(thePlacement[3], kEyeReference, 0, &viewer);
    count = theTileOrder.FogStop(viewer, FogStopDistance(radius, eye, pass, depthBits, FogForm::PerTile));
  }

  // Each pass draws every visible Earth, then every visible beam.
  theVisible.clear();
  for (int k = 0; k < count; k++) {
    const int i = order[k];
    const Matrix44& tile = theMatrices[i];
    if (theSkipUnseenTiles && !volume.MayShow(tile, radius)) continue;

    // The tile origin in eye coordinates: row 3 of tile x thePlacement, the
    // point the modelview matrix maps the origin to once it holds the tile.
    float p[4];
    MatrixProductRow(p, tile, 3, thePlacement);
    float distance;
    const float b = FogFactor(p, kEyeReference, pass, &distance);
    if (theSkipUnseenTiles && HiddenByFog(distance, radius, eye, pass, depthBits, FogForm::PerTile)) continue;
    const unsigned int cullFace = theMatrixParities[i] == theViewParity ? GL_BACK : GL_FRONT;
    theVisible.push_back({i, k, cullFace, theFogFlag ? b : 1.0f, distance});
  }

  if (earth) {
    for (const VisibleTile& v : theVisible) {
      VertexQueue& queue = theEarthQueues[v.cullFace == GL_BACK ? 0 : 1];
      if (queue.Vertices() + std::size_t(earth->VertexCount(SpinningEarth::kLevels - 1)) >
          BeamBatch::kBatchVertices)
        queue.Draw(theFogFlag, earthTexture);
      earth->Queue(queue, theMatrices[v.tile], v.distance, v.b, theFogFlag);
    }
    for (VertexQueue& queue : theEarthQueues) queue.Draw(theFogFlag, earthTexture);
  }
  if (domain) {
    theBeamBatch.Prepare(domain, theTileOrder.Serial());
    theBeamBatch.Begin(theFogFlag, kBeamTexture);
    for (const VisibleTile& v : theVisible) theBeamBatch.Add(v.tile, v.place, v.cullFace, v.b);
    theBeamBatch.End();
  }
  glCullFace(GL_BACK);
}

}  // namespace orvex
