// DrawFrame of both complete editions, side by side, offscreen on the
// software renderer at the default window size (691x691) and maximised
// (1920x1080), with the Earth, the beams and the real textures:
// - the long view (flat/CubeTorusLongView.gen, 20,005 tiles), fog off and on;
// - the Weeks manifold listed out to 4.5 (hyperbolic, about 13,000 tiles),
//   fog off and on;
// - the Poincare dodecahedral space through the back hemisphere;
// - 2 million tiles of a cube torus of side 1, fog on, built here in lattice
//   order (not by distance);
// - the filling m003(-24,1) (133,017 tiles, 570 beams each), fog off and on:
//   the fog hides none of its tiles (cutoff 6.02);
// - the fillings m003(-12,1) (8,183 tiles), m004(27,25) (1.8 million) and
//   m003(-60,1) (5.4 million), fog off and on, the two largest without their
//   limits, which would take minutes a frame.
// A frame is timed until its picture is whole (the "slices" it took, each
// within the pace, are counted): with the view moving (still:0, a new view
// each picture, as in flight) and held still (still:1: the rounds that turn
// the Earths, which keep the beams chosen for the view).
// The OpenGL edition draws directly; the Direct3D edition through our
// Direct3D layer on the same GL context.  The "limit" cases draw the same
// frame's visible triangles (the tiles an edition's view volume and fog
// leave, their Earths at that edition's level of detail and their beams,
// already in world coordinates) as one display list per pass with one
// texture: what that edition's frame cannot beat.  Each frame ends with glFinish, as the buffer swap
// waits for the picture.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "d3d/d3d.h"
#include "files/data_files.h"
#include "files/texture_files.h"
#include "platform/recording_backend.h"
#include "render_d3d/beams.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "render_d3d/spinning_earth.h"
#include "render_gl/draw_frame.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "space/beams.h"
#include "space/space.h"
#include "tests/support/egl_context.h"
#include "viewer/fog.h"
#include "viewer/frame_slices.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/viewer.h"
#include "viewer/visibility.h"

namespace orvex {
namespace {

enum Scene { kLongView, kCensus, kSphere, kMillions, kFilling, kFilling12, kFillingM004, kFilling60 };
const char* const kSceneNames[] = {"longview", "census",      "sphere",      "2M",
                                   "filling",  "m003(-12,1)", "m004(27,25)", "m003(-60,1)"};

Matrix44 Translation(int i, int j, int k) {
  Matrix44 m = IdentityMatrix();
  m[3][0] = float(i);
  m[3][1] = float(j);
  m[3][2] = float(k);
  return m;
}

// The Weeks manifold's file with its cutoff raised to 4.5, written once.
std::string CensusFile() {
  static const std::string path = [] {
    std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/data/spaces/hyperbolic/census/m003_-3_1.gen");
    std::string cutoff;
    std::getline(in, cutoff);
    std::stringstream rest;
    rest << in.rdbuf();
    const std::string out = std::string(ORVEX_BINARY_DIR) + "/bench_weeks_4.5.gen";
    std::ofstream(out) << "4.5\n" << rest.str();
    return out;
  }();
  return path;
}

// The 2 million tiles of the cube torus of side 1 nearest the origin (all
// within radius 78.2), in lattice order; the cube domain.
void InstallMillions(const CoreEdition& edition) {
  const int r = 79;
  const double reach2 = 78.15 * 78.15;
  std::vector<Matrix44> tiles;
  tiles.reserve(2000000);
  for (int i = -r; i <= r; i++)
    for (int j = -r; j <= r; j++)
      for (int k = -r; k <= r; k++)
        if (double(i * i + j * j + k * k) <= reach2) tiles.push_back(Translation(i, j, k));
  const std::vector<Matrix44> generators{IdentityMatrix(),     Translation(1, 0, 0),  Translation(-1, 0, 0),
                                         Translation(0, 1, 0), Translation(0, -1, 0), Translation(0, 0, 1),
                                         Translation(0, 0, -1)};
  theDirichletDomain = std::make_unique<DirichletDomain>(int(generators.size()), generators.data(), Flat,
                                                         edition.beamPrecision);
  theMatrices = std::move(tiles);
  theMatrixParities.assign(theMatrices.size(), 0);
  theNumMatrices = int(theMatrices.size());
  theGeometry = Flat;
}

// What every case draws: the offscreen context under the recording
// backend's window, the textures' folder, the scene's space in the
// edition's form and the viewer a little off-centre and turned, so that the
// view is not symmetric.
class FrameScene {
 public:
  FrameScene(const CoreEdition& edition, const benchmark::State& state)
      : scene_(Scene(state.range(0))), gl_(int(state.range(1)), int(state.range(2))) {
    if (!gl_.Ok()) return;
    ResetViewerState(edition);
    FreeSpace();
    platform::theMainWindow = platform::RecordingBackend::FakeWindow();
    backend_->clientRect = {0, 0, gl_.Width(), gl_.Height()};
    std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s/data", ORVEX_BINARY_DIR);
    const std::string data = std::string(ORVEX_SOURCE_DIR) + "/data/spaces/";
    switch (scene_) {
      case kLongView:
        LoadSpaceFile((data + "flat/CubeTorusLongView.gen").c_str());
        break;
      case kCensus:
        LoadSpaceFile(CensusFile().c_str());
        break;
      case kSphere:
        LoadSpaceFile((data + "spherical/PoincareDodecahedralSpace.mat").c_str());
        theBackHemisphereFlag = 1;
        break;
      case kMillions:
        InstallMillions(edition);
        break;
      case kFilling:
        LoadSpaceFile((std::string(ORVEX_SOURCE_DIR) + "/tests/e2e_loading/m003_-24_1.gen").c_str());
        break;
      case kFilling12:
      case kFillingM004:
      case kFilling60: {
        const char* file = scene_ == kFilling12     ? "m003_-12_1"
                           : scene_ == kFillingM004 ? "m004_27_25"
                                                    : "m003_-60_1";
        LoadSpaceFile(
            (std::string(ORVEX_SOURCE_DIR) + "/tests/space_domain/fillings/" + file + ".gen").c_str());
        break;
      }
    }
    BuildProjections();
    // A small turn and step, each an isometry in every geometry.
    const bool eyeToWorld = edition.placementForm == PlacementForm::EyeToWorld;
    const float a = 0.3f, c = std::cos(a), s = std::sin(a);
    thePlacement = IdentityMatrix();
    thePlacement[0][0] = c;
    thePlacement[0][2] = eyeToWorld ? -s : s;
    thePlacement[2][0] = eyeToWorld ? s : -s;
    thePlacement[2][2] = c;
    if (theGeometry == Flat) {
      thePlacement[3][0] = eyeToWorld ? -0.13f : 0.13f;
      thePlacement[3][2] = 0.07f;
    }
    theFogFlag = int(state.range(3));
  }
  ~FrameScene() {
    FreeSpace();
    ResetViewerState(kOpenGLEdition);
    platform::theMainWindow = nullptr;
  }
  FrameScene(const FrameScene&) = delete;
  FrameScene& operator=(const FrameScene&) = delete;

  // False (the benchmark skipped) without a GL context or a space.
  bool Ready(benchmark::State& state) {
    if (!gl_.Ok())
      state.SkipWithError(gl_.Error().c_str());
    else if (theNumMatrices == 0 || !theDirichletDomain)
      state.SkipWithError("no space");
    glViewport(0, 0, gl_.Width(), gl_.Height());
    return gl_.Ok() && theNumMatrices > 0 && theDirichletDomain;
  }
  // Before each picture of a moving view: a turn of a thousandth of a
  // radian, one way then back, so that every frame is a new view of the
  // same scene.  A view held still is left alone.
  void Nudge(const benchmark::State& state) {
    if (state.range(4) != 0) return;
    const float a = (nudges_++ % 2 == 0 ? 1e-3f : -1e-3f), c = std::cos(a), s = std::sin(a);
    Matrix44 turn = IdentityMatrix(), moved;
    turn[0][0] = c;
    turn[0][2] = s;
    turn[2][0] = -s;
    turn[2][2] = c;
    MatrixProduct(moved, turn, thePlacement);
    thePlacement = moved;
  }
  // still: an edition's frame with its view held still.
  void Count(benchmark::State& state, bool still = false) {
    state.SetLabel(std::string(kSceneNames[scene_]) + (theFogFlag ? " fog" : " nofog") +
                   (still ? " still" : ""));
    state.counters["tiles"] = double(theNumMatrices);
    state.counters["boxes"] = double(backend_->boxes.size());
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    state.counters["depth"] = depthBits;
  }

 private:
  Scene scene_;
  int nudges_ = 0;
  platform::ScopedRecordingBackend backend_;
  testing::EglContext gl_;
};

void BM_OpenGL(benchmark::State& state) {
  FrameScene scene(kOpenGLEdition, state);
  if (!scene.Ready(state)) return;
  LoadTextures();
  theEarth = std::make_unique<SpinningEarth>();
  theEarth->CreateDisplayLists();
  DrawFrame();  // what installing the space prepares
  theSliceFrames = true;
  int slices = 0;
  for (auto _ : state) {
    // The frames until the picture is whole, each ending as the buffer
    // swap waits for the picture.
    scene.Nudge(state);
    do {
      DrawFrame();
      glFinish();
      slices++;
    } while (!FramePictureWhole());
  }
  theSliceFrames = false;
  state.counters["slices"] = benchmark::Counter(slices, benchmark::Counter::kAvgIterations);
  scene.Count(state, state.range(4) != 0);
  theEarth->DeleteDisplayLists();
  DeleteTextures();
  theEarth.reset();
}

void BM_Direct3D(benchmark::State& state) {
  namespace r = render_d3d;
  FrameScene scene(kDirect3DEdition, state);
  if (!scene.Ready(state)) return;
  d3d::D3DXInitialize();
  d3d::D3DXCreateContextOnCurrentGL(d3d::D3DX_HWLEVEL_2D, d3d::DWORD(state.range(1)),
                                    d3d::DWORD(state.range(2)), &r::theContext);
  if (!r::theContext) {
    state.SkipWithError("no Direct3D context");
    d3d::D3DXUninitialize();
    return;
  }
  d3d::IDirect3DDevice7* device = r::theContext->GetD3DDevice();
  for (int slot = 0; slot < r::kTextureSlots; slot++)
    r::LoadTextureFile(device, slot, FindDataFile(theTextureFiles[slot]).c_str());
  device->Release();
  r::theEarth = std::make_unique<r::SpinningEarth>();
  r::DrawFrame();
  theSliceFrames = true;
  int slices = 0;
  for (auto _ : state) {
    scene.Nudge(state);
    do {
      r::DrawFrame();
      glFinish();
      slices++;
    } while (!r::FramePictureWhole());
  }
  theSliceFrames = false;
  state.counters["slices"] = benchmark::Counter(slices, benchmark::Counter::kAvgIterations);
  scene.Count(state, state.range(4) != 0);
  r::theEarth.reset();
  r::ShutDownGraphics();
}

// The visible triangles of an edition's frame, in world coordinates (x, y,
// z, w), with texture coordinates and the tile's fog brightness, one list
// per pass drawn, each triangle turned so that culling its back keeps what
// the frame keeps.
struct LimitFrame {
  struct Pass {
    int pass;
    std::vector<float> points, texCoords, colours;
  };
  std::vector<Pass> passes;
  int triangles = 0;
};

void AddPoint(LimitFrame::Pass& out, const double p[3], const Matrix44& m, const float* uv, float b) {
  for (int j = 0; j < 4; j++)
    out.points.push_back(float(p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j]));
  out.texCoords.insert(out.texCoords.end(), {uv[0], uv[1]});
  out.colours.insert(out.colours.end(), {b, b, b});
}

// What an edition draws in a tile: its Earth's triangles at a level of
// detail, and how it turns the Earth.
struct LimitEdition {
  const CoreEdition* edition;
  double earthRadius;
  ClipDepth depth;
  FogForm fogForm;
  // Appends the Earth of a tile at a distance, as triangles in the Earth's
  // coordinates with texture coordinates, and sets its turn.
  std::function<void(float distance, std::vector<double>& points, std::vector<float>& uv, Matrix44& turn)>
      earth;
};

// The turn of the OpenGL edition's Earth: about x by 90 degrees after its
// spin about z (row vectors); the Direct3D edition's through D3DX.
Matrix44 OpenGLEarthTurn(double degrees) {
  Matrix44 spin = IdentityMatrix(), tilt = IdentityMatrix(), turn;
  const double angle = degrees * 3.141592653589793 / 180;
  spin[0][0] = spin[1][1] = float(std::cos(angle));
  spin[0][1] = float(std::sin(angle));
  spin[1][0] = -spin[0][1];
  tilt[1][1] = tilt[2][2] = 0;
  tilt[1][2] = 1;
  tilt[2][1] = -1;
  MatrixProduct(turn, spin, tilt);
  return turn;
}

LimitFrame CollectVisible(const LimitEdition& edition, double beamRadius, int depthBits) {
  LimitFrame frame;
  const std::vector<int> passes =
      theGeometry == Spherical && theBackHemisphereFlag ? std::vector<int>{1, 2} : std::vector<int>{0};
  const double radius = SceneryRadius(edition.earthRadius, beamRadius);
  Matrix44 view = thePlacement;
  const bool eyeToWorld = edition.edition->placementForm == PlacementForm::EyeToWorld;
  if (eyeToWorld) MatrixInverse(view, thePlacement);
  const DomainPolyhedron* polyhedron = theDirichletDomain->Polyhedron();
  std::vector<double> earthPoints;
  std::vector<float> earthUV;
  for (int pass : passes) {
    LimitFrame::Pass out{pass, {}, {}, {}};
    const ViewVolume volume(view, theProjections[0][pass], edition.depth);
    for (int i = 0; i < theNumMatrices; i++) {
      const Matrix44& tile = theMatrices[i];
      if (!volume.MayShow(tile, radius)) continue;
      float p[4];
      MatrixProductRow(p, tile, 3, view);
      const float eyeReference[4] = {0, 0, 0, 1};
      float distance;
      const float fog = FogFactor(p, eyeReference, pass, &distance);
      if (HiddenByFog(distance, radius, 0, pass, depthBits, edition.fogForm)) continue;
      const float b = theFogFlag ? fog : 1;
      // A tile that turns the other way has its triangles' corners taken
      // in the other order.
      const bool reversed = theMatrixParities[i] != theViewParity;
      const std::size_t first = out.points.size() / 4;
      earthPoints.clear();
      earthUV.clear();
      Matrix44 turn, earthToWorld;
      edition.earth(distance, earthPoints, earthUV, turn);
      MatrixProduct(earthToWorld, turn, tile);
      for (std::size_t n = 0; n < earthUV.size() / 2; n++)
        AddPoint(out, &earthPoints[3 * n], earthToWorld, &earthUV[2 * n], b);
      frame.triangles += int(earthUV.size() / 6);
      for (const DomainEdge* e = polyhedron->edgeListBegin.next; e != &polyhedron->edgeListEnd; e = e->next) {
        for (int k : {0, 1, 2, 0, 2, 3}) {
          const double corner[3] = {e->corner[k][0], e->corner[k][1], e->corner[k][2]};
          AddPoint(out, corner, tile, theBeamTexCoords[k], b);
        }
        frame.triangles += 2;
      }
      if (reversed) {
        for (std::size_t t = first; t + 2 < out.points.size() / 4; t += 3) {
          std::swap_ranges(&out.points[4 * (t + 1)], &out.points[4 * (t + 2)], &out.points[4 * (t + 2)]);
          std::swap_ranges(&out.texCoords[2 * (t + 1)], &out.texCoords[2 * (t + 2)],
                           &out.texCoords[2 * (t + 2)]);
        }
      }
    }
    frame.passes.push_back(std::move(out));
  }
  return frame;
}

// Draws the frame's lists with the edition's projection and view in one
// texture, as fast as the graphics library can.
void RunLimit(benchmark::State& state, const LimitEdition& edition, double beamRadius) {
  LoadTextures();
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  const LimitFrame frame = CollectVisible(edition, beamRadius, depthBits);
  std::vector<GLuint> lists;
  for (const LimitFrame::Pass& pass : frame.passes) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, pass.points.data());
    glTexCoordPointer(2, GL_FLOAT, 0, pass.texCoords.data());
    glColorPointer(3, GL_FLOAT, 0, pass.colours.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(pass.points.size() / 4));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glEndList();
    lists.push_back(list);
  }
  const bool eyeToWorld = edition.edition->placementForm == PlacementForm::EyeToWorld;
  Matrix44 view = thePlacement;
  if (eyeToWorld) MatrixInverse(view, thePlacement);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(eyeToWorld ? GL_LEQUAL : GL_LESS);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Direct3D keeps what turns clockwise on the screen.
  glFrontFace(eyeToWorld ? GL_CW : GL_CCW);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, theFogFlag ? GL_MODULATE : GL_REPLACE);
  glBindTexture(GL_TEXTURE_2D, kEarthColorTexture);
  // Direct3D's depths 0 to 1 taken to GL's clip range.
  static const GLfloat kDepthToGL[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
  for (auto _ : state) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (std::size_t k = 0; k < lists.size(); k++) {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      if (eyeToWorld) glLoadMatrixf(kDepthToGL);
      glMultMatrixf(theProjections[0][frame.passes[k].pass].data());
      glMatrixMode(GL_MODELVIEW);
      glLoadMatrixf(view.data());
      glCallList(lists[k]);
    }
    glFinish();
  }
  state.counters["triangles"] = frame.triangles;
  for (GLuint list : lists) glDeleteLists(list, 1);
  glFrontFace(GL_CCW);
  DeleteTextures();
}

void BM_Limit(benchmark::State& state) {
  FrameScene scene(kOpenGLEdition, state);
  if (!scene.Ready(state)) return;
  SpinningEarth earth;
  const LimitEdition edition{
      &kOpenGLEdition, SpinningEarth::kRadius, ClipDepth::MinusOneToOne, FogForm::PerTile,
      [&](float distance, std::vector<double>& points, std::vector<float>& uv, Matrix44& turn) {
        const int level = SpinningEarth::LevelForDistance(distance);
        const auto& v = earth.Vertices(level);
        const auto& t = earth.TexCoords(level);
        for (int f : earth.Faces(level)) {
          points.insert(points.end(), &v[3 * f], &v[3 * f + 3]);
          uv.insert(uv.end(), {float(t[2 * f]), float(t[2 * f + 1])});
        }
        turn = OpenGLEarthTurn(earth.SpinAngle());
      }};
  RunLimit(state, edition, BeamRadius(*theDirichletDomain));
  scene.Count(state);
}

void BM_LimitDirect3D(benchmark::State& state) {
  namespace r = render_d3d;
  FrameScene scene(kDirect3DEdition, state);
  if (!scene.Ready(state)) return;
  r::SpinningEarth earth;
  r::BeamMesh mesh;
  mesh.Build(theDirichletDomain.get());
  const LimitEdition edition{
      &kDirect3DEdition, r::SpinningEarth::kRadius, ClipDepth::ZeroToOne, FogForm::PerVertex,
      [&](float distance, std::vector<double>& points, std::vector<float>& uv, Matrix44& turn) {
        const r::EarthLevel& level = earth.Level(r::SpinningEarth::LevelForDistance(distance));
        for (std::uint16_t i : level.indices) {
          const d3d::D3DLVERTEX& v = level.vertices[i];
          points.insert(points.end(), {v.x, v.y, v.z});
          uv.insert(uv.end(), {v.tu, v.tv});
        }
        d3d::D3DXMATRIX spin, tilt;
        d3d::D3DXMatrixRotationZ(&spin, float(earth.SpinAngle()));
        d3d::D3DXMatrixRotationX(&tilt, 1.5707964f);
        d3d::D3DXMatrixMultiply(&turn, &spin, &tilt);
      }};
  RunLimit(state, edition, mesh.radius);
  scene.Count(state);
}

// Arguments: scene, width, height, fog.  Each scene and size for the limit
// and both editions in turn, so that they meet the same machine.
void Args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scene", "w", "h", "fog"});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
// The editions' frames take a fifth: still 0, a new view every picture (as
// in flight), or 1, the view held still (the rounds that turn the Earths).
void EditionArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"scene", "w", "h", "fog", "still"});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
#define ORVEX_EDITION_BENCH(edition, scene, w, h, fog)                 \
  BENCHMARK(edition)->Args({scene, w, h, fog, 0})->Apply(EditionArgs); \
  BENCHMARK(edition)->Args({scene, w, h, fog, 1})->Apply(EditionArgs)
#define ORVEX_FRAME_BENCH(scene, w, h, fog)                           \
  BENCHMARK(BM_Limit)->Args({scene, w, h, fog})->Apply(Args);         \
  ORVEX_EDITION_BENCH(BM_OpenGL, scene, w, h, fog);                   \
  BENCHMARK(BM_LimitDirect3D)->Args({scene, w, h, fog})->Apply(Args); \
  ORVEX_EDITION_BENCH(BM_Direct3D, scene, w, h, fog)
#define ORVEX_FRAME_BENCH_SIZES(scene, fog) \
  ORVEX_FRAME_BENCH(scene, 691, 691, fog);  \
  ORVEX_FRAME_BENCH(scene, 1920, 1080, fog)
ORVEX_FRAME_BENCH_SIZES(kLongView, 0);
ORVEX_FRAME_BENCH_SIZES(kLongView, 1);
ORVEX_FRAME_BENCH_SIZES(kCensus, 0);
ORVEX_FRAME_BENCH_SIZES(kCensus, 1);
ORVEX_FRAME_BENCH_SIZES(kSphere, 0);
ORVEX_FRAME_BENCH_SIZES(kSphere, 1);
ORVEX_FRAME_BENCH_SIZES(kMillions, 1);
ORVEX_FRAME_BENCH_SIZES(kFilling, 0);
ORVEX_FRAME_BENCH_SIZES(kFilling, 1);
ORVEX_FRAME_BENCH_SIZES(kFilling12, 0);
ORVEX_FRAME_BENCH_SIZES(kFilling12, 1);
// Full-detail limits of these would take minutes a frame: the editions alone.
#define ORVEX_FRAME_BENCH_EDITIONS(scene, fog)            \
  ORVEX_EDITION_BENCH(BM_OpenGL, scene, 691, 691, fog);   \
  ORVEX_EDITION_BENCH(BM_Direct3D, scene, 691, 691, fog); \
  ORVEX_EDITION_BENCH(BM_OpenGL, scene, 1920, 1080, fog); \
  ORVEX_EDITION_BENCH(BM_Direct3D, scene, 1920, 1080, fog)
ORVEX_FRAME_BENCH_EDITIONS(kFillingM004, 0);
ORVEX_FRAME_BENCH_EDITIONS(kFillingM004, 1);
ORVEX_FRAME_BENCH_EDITIONS(kFilling60, 0);
ORVEX_FRAME_BENCH_EDITIONS(kFilling60, 1);

}  // namespace
}  // namespace orvex
