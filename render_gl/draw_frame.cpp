#include "render_gl/draw_frame.h"

#include <GL/gl.h>

#include <cmath>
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
#include "viewer/detail.h"
#include "viewer/fog.h"
#include "viewer/frame_slices.h"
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

// The tiles a pass draws whole.
std::vector<SelectedTile> theVisible;

// What the frame draws of the tiles when it draws what can reach a pixel:
// the domain's beams in a tree, the slices of a large frame, the selection
// of a run of tiles and the beams' vertices waiting to be drawn.
BeamTree theBeamTree;
unsigned long theBeamTreeSerial = 0;
FrameSlices theSlices;
TileSelection theSelection;
// Each eye's and pass's choice, kept while the view holds still.
KeptSelection theKept[3][3];
VertexQueue theBeamQueues[2] = {{GL_BACK, {}, {}, {}, {}}, {GL_FRONT, {}, {}, {}, {}}};
// What covers a few pixel centres: a point at each, the beams' and the
// Earths'.
VertexQueue theBeamPoints{GL_BACK, {}, {}, {}, {}, true}, theEarthPoints{GL_BACK, {}, {}, {}, {}, true};

// The tree of theDirichletDomain's beams, built again for a new domain.
const BeamTree* PrepareBeamTree(const DirichletDomain* domain) {
  const DomainPolyhedron* polyhedron = domain ? domain->Polyhedron() : nullptr;
  const unsigned long serial = polyhedron ? domain->Serial() : 0;
  if (serial != theBeamTreeSerial) {
    theBeamTreeSerial = serial;
    std::vector<float> corners;
    if (polyhedron)
      for (const DomainEdge* edge = polyhedron->edgeListBegin.next; edge != &polyhedron->edgeListEnd;
           edge = edge->next)
        for (int i = 0; i < 4; i++) corners.insert(corners.end(), edge->corner[i], edge->corner[i] + 3);
    theBeamTree.Build(corners.data(), corners.size() / 12, theGeometry);
  }
  return theBeamTree.Empty() ? nullptr : &theBeamTree;
}

void SetEyeMask(int eye) {
  if (eye == 1)
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
  else if (eye == 2)
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
  else
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// One eye and pass of a frame that draws what can reach a pixel: the tiles
// at places [first, last) of theTileOrder, the tiles' Earths and the beams
// that may cover a pixel centre.
class SelectedPass {
 public:
  // every: every beam and Earth of every tile that may show, as the full
  // drawing has it.
  SelectedPass(int eye, int pass, int width, int height, bool every = false)
      : eye_(eye),
        pass_(pass),
        domain_(theBeamsFlag ? theDirichletDomain.get() : nullptr),
        earth_(theEarthFlag ? theEarth.get() : nullptr),
        tree_(PrepareBeamTree(domain_)),
        radius_(SceneryRadius(earth_ ? SpinningEarth::kRadius : 0.0, domain_ ? BeamRadius(*domain_) : 0.0)),
        volume_(thePlacement, theProjections[eye][pass], ClipDepth::MinusOneToOne),
        test_(thePlacement, theProjections[eye][pass], ClipDepth::MinusOneToOne, width, height) {
    glGetIntegerv(GL_DEPTH_BITS, &depthBits_);
    // The tiles nearest first; where fog hides every later tile the pass
    // ends, and only then is the fog looked at per tile.
    theTileOrder.Prepare(theMatrices, theNumMatrices);
    const double fogStop =
        theSkipUnseenTiles ? FogStopDistance(radius_, eye, pass, depthBits_, FogForm::PerTile) : HUGE_VAL;
    float viewer = 0;
    FogFactor(thePlacement[3], kEyeReference, 0, &viewer);
    count_ = theTileOrder.FogStop(viewer, fogStop);
    fogMayHide_ = fogStop < HUGE_VAL;
    // A pass of few beams costs the renderer little: drawn whole from the
    // beams kept in world coordinates, it costs less than choosing.
    every_ = every || !tree_ || double(count_) * double(tree_->Beams()) <= kEveryBeamBelow;
    if (!every_) theKept[eye_][pass_].Prepare(theSlices.ViewSerial(), theTileOrder.Serial());
    if (!every_ && earth_) {
      earth_->CoarsestMesh(earthMesh_);
      earthTexCoords_.assign(earth_->TexCoords(0).begin(), earth_->TexCoords(0).end());
    }
  }
  std::size_t Count() const { return std::size_t(count_); }
  double Work() const { return double(count_) * (1 + (tree_ ? double(tree_->Beams()) : 0.0)); }
  void Begin() {
    SetEyeMask(eye_);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(theProjections[eye_][pass_].data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(thePlacement.data());
    if (every_ && domain_) {
      theBeamBatch.Prepare(domain_, theTileOrder.Serial());
      theBeamBatch.Begin(theFogFlag, kBeamTexture);
    }
  }

  // Queues the Earths and beams of the tiles at places [first, last).
  void Draw(std::size_t first, std::size_t last) {
    if (every_) {
      // Every Earth and every beam of the tiles that may show.
      AcceptedTiles(
          theTileOrder.Order(), first, last, [&](SelectedTile& s) { return Accept(s); }, theVisible);
      for (SelectedTile& s : theVisible) Fog(s);
      // Every Earth before any beam, as the full drawing has them.
      for (const SelectedTile& s : theVisible) QueueEarth(s);
      for (VertexQueue& queue : theEarthQueues) queue.Draw(theFogFlag, EarthTexture());
      if (domain_)
        for (const SelectedTile& s : theVisible)
          theBeamBatch.Add(s.tile, s.place, s.reversed ? GL_FRONT : GL_BACK, s.b);
      return;
    }
    // Each chunk queued as soon as it is chosen, while the next are chosen.
    SelectTiles(
        theMatrices, theTileOrder.Order(), first, last, test_, tree_, earth_ ? SpinningEarth::kRadius : 0.0,
        [&](SelectedTile& s) { return Accept(s); }, theSelection,
        [&](const TileSelection::Chunk& chunk) {
          for (const SelectedTile& s : chunk.tiles) {
            if (s.earth) QueueEarth(s);
            if (s.earthPoints > 0) QueueEarthPoints(s, &chunk.points[s.firstPoint + s.beamPoints]);
          }
          for (const SelectedTile& s : chunk.tiles) {
            if (s.beamCount > 0) QueueBeams(s, &chunk.beams[s.firstBeam]);
            if (s.beamPoints > 0) QueueBeamPoints(s, &chunk.points[s.firstPoint]);
          }
        },
        SelectionParts{true, earth_ ? &earthMesh_ : nullptr, &theKept[eye_][pass_]});
  }

  // Draws what waits: the Earths, then the beams.
  void End() {
    for (VertexQueue& queue : theEarthQueues) queue.Draw(theFogFlag, EarthTexture());
    theEarthPoints.Draw(theFogFlag, EarthTexture());
    if (every_ && domain_) theBeamBatch.End();
    for (VertexQueue& queue : theBeamQueues) queue.Draw(theFogFlag, kBeamTexture);
    theBeamPoints.Draw(theFogFlag, kBeamTexture);
    glCullFace(GL_BACK);
  }

 private:
  static constexpr double kEveryBeamBelow = 100000;

  static unsigned int EarthTexture() { return theStereoFlag ? kEarthGreyTexture : kEarthColorTexture; }

  void QueueEarth(SelectedTile s) {
    if (!earth_) return;
    Fog(s);
    VertexQueue& queue = theEarthQueues[s.reversed ? 1 : 0];
    if (queue.Vertices() + std::size_t(earth_->VertexCount(SpinningEarth::kLevels - 1)) >
        BeamBatch::kBatchVertices)
      queue.Draw(theFogFlag, EarthTexture());
    earth_->Queue(queue, theMatrices[s.tile], s.distance, s.b, theFogFlag);
  }

  bool Accept(SelectedTile& s) const {
    const Matrix44& tile = theMatrices[s.tile];
    if (theSkipUnseenTiles && !volume_.MayShow(tile, radius_)) return false;
    // The fog only where it may hide the tile or the Earth's detail
    // depends on it; else once the tile is drawn.
    if (fogMayHide_ || (earth_ && !every_)) Fog(s);
    if (fogMayHide_ && HiddenByFog(s.distance, radius_, eye_, pass_, depthBits_, FogForm::PerTile))
      return false;
    s.earthCoarse = SpinningEarth::LevelForDistance(s.distance) == 0;
    s.reversed = theMatrixParities[s.tile] != theViewParity;
    // Culling back faces keeps the counterclockwise triangles.
    s.keepSign = s.reversed ? -1 : 1;
    return true;
  }

  // The tile's brightness and the distance for its Earth's detail, from the
  // tile origin in eye coordinates: row 3 of tile x thePlacement, the point
  // the modelview matrix maps the origin to once it holds the tile.
  void Fog(SelectedTile& s) const {
    if (s.fogged) return;
    float p[4];
    MatrixProductRow(p, theMatrices[s.tile], 3, thePlacement);
    const float b = FogFactor(p, kEyeReference, pass_, &s.distance);
    s.b = theFogFlag ? b : 1.0f;
    s.fogged = true;
  }

  // The beams of one tile in world coordinates.
  void QueueBeams(SelectedTile s, const int* beams) {
    Fog(s);
    VertexQueue& queue = theBeamQueues[s.reversed ? 1 : 0];
    if (queue.Vertices() + 4 * std::size_t(s.beamCount) > BeamBatch::kBatchVertices)
      queue.Draw(theFogFlag, kBeamTexture);
    const Matrix44& m = theMatrices[s.tile];
    for (std::uint32_t n = 0; n < s.beamCount; n++) {
      const float* corner = tree_->Corners(beams[n]);
      for (int c = 0; c < 4; c++) {
        float world[4];
        WorldCorner(&corner[3 * c], m, world);
        queue.points.insert(queue.points.end(), world, world + 4);
        queue.texCoords.insert(queue.texCoords.end(), theBeamTexCoords[c], theBeamTexCoords[c] + 2);
      }
      if (theFogFlag) queue.colours.insert(queue.colours.end(), 12, s.b);
    }
  }

  // The points at the pixel centres a piece covers: its triangle's corners
  // (x, y, z each, in the tile's chart) and texture coordinates taken with
  // the point's weights, sent through the tile as the triangle is.
  template <typename Corners, typename TexCoords>
  static void QueuePoints(VertexQueue& queue, SelectedTile s, const CentrePoint* points, std::uint32_t count,
                          Corners&& corners, TexCoords&& texCoords) {
    const Matrix44& m = theMatrices[s.tile];
    for (std::uint32_t n = 0; n < count; n++) {
      const CentrePoint& point = points[n];
      const float* c = corners(point);
      float chart[3] = {0, 0, 0}, tex[2] = {0, 0};
      for (int k = 0; k < 3; k++) {
        const float* corner = &c[3 * point.corner[k]];
        const float* t = texCoords(point, k);
        for (int j = 0; j < 3; j++) chart[j] += point.weight[k] * corner[j];
        for (int j = 0; j < 2; j++) tex[j] += point.weight[k] * t[j];
      }
      float world[4];
      WorldCorner(chart, m, world);
      queue.points.insert(queue.points.end(), world, world + 4);
      queue.texCoords.insert(queue.texCoords.end(), tex, tex + 2);
      if (theFogFlag) queue.colours.insert(queue.colours.end(), 3, s.b);
    }
  }
  void QueueBeamPoints(SelectedTile s, const CentrePoint* points) {
    Fog(s);
    if (theBeamPoints.Vertices() + s.beamPoints > BeamBatch::kBatchVertices)
      theBeamPoints.Draw(theFogFlag, kBeamTexture);
    QueuePoints(
        theBeamPoints, s, points, s.beamPoints, [&](const CentrePoint& p) { return tree_->Corners(p.piece); },
        [](const CentrePoint& p, int k) { return theBeamTexCoords[p.corner[k]]; });
  }
  void QueueEarthPoints(SelectedTile s, const CentrePoint* points) {
    Fog(s);
    if (theEarthPoints.Vertices() + s.earthPoints > BeamBatch::kBatchVertices)
      theEarthPoints.Draw(theFogFlag, EarthTexture());
    QueuePoints(
        theEarthPoints, s, points, s.earthPoints,
        [&](const CentrePoint&) { return earthMesh_.corners.data(); },
        [&](const CentrePoint& p, int k) { return &earthTexCoords_[2 * p.corner[k]]; });
  }

  int eye_, pass_;
  const DirichletDomain* domain_;
  SpinningEarth* earth_;
  const BeamTree* tree_;
  double radius_;
  ViewVolume volume_;
  PixelTest test_;
  GLint depthBits_ = 0;
  int count_ = 0;
  bool every_ = false, fogMayHide_ = false;
  // The Earth's coarsest mesh as it turns now, and its texture coordinates.
  SmallMesh earthMesh_;
  std::vector<float> earthTexCoords_;
};

}  // namespace

namespace {

void ClearOrBackdrop() {
  if (theGeometry != Spherical || theStereoFlag) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glDisable(GL_DEPTH_TEST);
    DrawSpaceshipBackdrop();
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
}

// The tiles that can reach a pixel, the frame in slices; whole: the whole
// picture at once.  True when the picture is to be shown.
bool DrawSelectedScene(bool whole) {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const FrameSlices::Start start =
      theSlices.Begin(ViewKey(viewport[2], viewport[3], theMatrices.data(), theNumMatrices,
                              theDirichletDomain ? theDirichletDomain->Serial() : 0),
                      whole);
  if (start.clear) ClearOrBackdrop();
  const bool shown = DrawSlices(
      theSlices, start, FramePasses(theStereoFlag, theGeometry == Spherical && theBackHemisphereFlag),
      [&](EyePass at) { return SelectedPass(at.eye, at.pass, viewport[2], viewport[3]); },
      [] { glClear(GL_DEPTH_BUFFER_BIT); });
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  return shown;
}

// The picture of the space, without anything drawn over it, in the back
// buffer; whole: all of it, however long it takes.  True when the picture
// is to be shown.
bool DrawScene(bool whole) {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
  // Without fog the texture colours are shown unchanged.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, theFogFlag ? GL_MODULATE : GL_REPLACE);
  if (!theFullDetail) return DrawSelectedScene(whole);
  theSlices.Forget();
  ClearOrBackdrop();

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
  return true;
}

}  // namespace

void DrawFrame() {
  if (!platform::theMainWindow || platform::theWindowIsMinimized) return;
  if (!DrawScene(false)) {
    glFlush();  // the rest of the picture follows in the next frames
    return;
  }
  if (theNumMatrices == 0) DrawInstructionsHint();
  glFlush();
  platform::SwapBuffers(platform::theDeviceContext);
}

Picture DrawPicture() {
  if (!platform::theMainWindow || platform::theWindowIsMinimized) return {};
  DrawScene(true);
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

bool FramePictureWhole() { return theFullDetail || theSlices.Whole(); }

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
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  SelectedPass tiles(eye, pass, viewport[2], viewport[3], true);
  tiles.Begin();
  tiles.Draw(0, tiles.Count());
  tiles.End();
}

}  // namespace orvex
