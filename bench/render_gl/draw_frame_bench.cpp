// DrawFrame of both complete editions, side by side, offscreen at the
// default window size (691x691) on the software renderer: a flat 3-torus of
// side 2 (the cube domain with its 12 beams) drawn through its nearest 100,
// 1,000, 5,000 and 20,000 tiles, with the Earth and the real textures, fog
// on and off.  The OpenGL edition draws directly; the Direct3D edition
// through our Direct3D layer on the same GL context.  Each size is drawn
// both ways per edition: skipping the tiles that cannot be seen (skip:1)
// and drawing every tile (skip:0).  Each frame ends with glFinish, as the
// buffer swap waits for the picture.  "shown" counts the tiles inside the
// view volume; with fog on, fog hides most of those too.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "d3d/d3d.h"
#include "files/data_files.h"
#include "files/texture_files.h"
#include "platform/recording_backend.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "render_d3d/spinning_earth.h"
#include "render_gl/draw_frame.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "space/beams.h"
#include "space/space.h"
#include "tests/support/egl_context.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/viewer.h"
#include "viewer/visibility.h"

namespace orvex {
namespace {

constexpr int kWindowSize = 691;

Matrix44 Translation(int i, int j, int k) {
  Matrix44 m = IdentityMatrix();
  m[3][0] = 2.0f * i;
  m[3][1] = 2.0f * j;
  m[3][2] = 2.0f * k;
  return m;
}

// The tiles of the cube torus nearest the origin, nearest first.
std::vector<Matrix44> NearestTiles(int count) {
  struct Point {
    int i, j, k;
  };
  std::vector<Point> points;
  const int r = 18;
  for (int i = -r; i <= r; i++)
    for (int j = -r; j <= r; j++)
      for (int k = -r; k <= r; k++) points.push_back({i, j, k});
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    return a.i * a.i + a.j * a.j + a.k * a.k < b.i * b.i + b.j * b.j + b.k * b.k;
  });
  std::vector<Matrix44> tiles;
  for (int n = 0; n < count; n++) tiles.push_back(Translation(points[n].i, points[n].j, points[n].k));
  return tiles;
}

// What both editions draw: the offscreen context under the recording
// backend's window, the textures' folder, the cube domain and the tiles, in
// the edition's form.  The viewer stands a little off-centre, so that the
// view is not symmetric; the Direct3D edition's placement (eye to world,
// the file's handedness) shows the OpenGL one's view mirrored in z.
class FrameScene {
 public:
  FrameScene(const CoreEdition& edition, const benchmark::State& state) : gl_(kWindowSize, kWindowSize) {
    const int tiles = int(state.range(0));
    theSkipUnseenTiles = state.range(1) != 0;
    if (!gl_.Ok()) return;
    ResetViewerState(edition);
    FreeSpace();
    platform::theMainWindow = platform::RecordingBackend::FakeWindow();
    std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s/data", ORVEX_BINARY_DIR);
    const std::vector<Matrix44> generators{IdentityMatrix(),     Translation(1, 0, 0),  Translation(-1, 0, 0),
                                           Translation(0, 1, 0), Translation(0, -1, 0), Translation(0, 0, 1),
                                           Translation(0, 0, -1)};
    theDirichletDomain = std::make_unique<DirichletDomain>(int(generators.size()), generators.data(), Flat,
                                                           edition.beamPrecision);
    theMatrices = NearestTiles(tiles);
    theMatrixParities.assign(theMatrices.size(), 0);
    theNumMatrices = int(theMatrices.size());
    theGeometry = Flat;
    BuildProjections();
    thePlacement = IdentityMatrix();
    const bool eyeToWorld = edition.placementForm == PlacementForm::EyeToWorld;
    thePlacement[3][0] = eyeToWorld ? -0.3f : 0.3f;
    thePlacement[3][2] = 0.2f;
    theFogFlag = int(state.range(2));
  }
  ~FrameScene() {
    theSkipUnseenTiles = true;
    FreeSpace();
    ResetViewerState(kOpenGLEdition);
    platform::theMainWindow = nullptr;
  }
  FrameScene(const FrameScene&) = delete;
  FrameScene& operator=(const FrameScene&) = delete;

  // False (the benchmark skipped) without a GL context.
  bool Ready(benchmark::State& state) {
    if (!gl_.Ok()) state.SkipWithError(gl_.Error().c_str());
    return gl_.Ok();
  }
  void Count(benchmark::State& state) {
    state.counters["tiles"] = double(theNumMatrices);
    state.counters["boxes"] = double(backend_->boxes.size());
    // The tiles the single view can show.
    Matrix44 view = thePlacement;
    const bool eyeToWorld = theEdition->placementForm == PlacementForm::EyeToWorld;
    if (eyeToWorld) MatrixInverse(view, thePlacement);
    const ViewVolume volume(view, theProjections[0][0],
                            eyeToWorld ? ClipDepth::ZeroToOne : ClipDepth::MinusOneToOne);
    const double radius = SceneryRadius(0.05, BeamRadius(*theDirichletDomain));
    int shown = 0;
    for (const Matrix44& tile : theMatrices) shown += volume.MayShow(tile, radius);
    state.counters["shown"] = shown;
  }

 private:
  platform::ScopedRecordingBackend backend_;
  testing::EglContext gl_;
};

void BM_DrawFrameOpenGL(benchmark::State& state) {
  FrameScene scene(kOpenGLEdition, state);
  if (!scene.Ready(state)) return;
  LoadTextures();
  theEarth = std::make_unique<SpinningEarth>();
  theEarth->CreateDisplayLists();
  glViewport(0, 0, kWindowSize, kWindowSize);

  for (auto _ : state) {
    DrawFrame();
    glFinish();  // what the buffer swap waits for
    theEarth->Update(0.035);
  }
  scene.Count(state);

  theEarth->DeleteDisplayLists();
  DeleteTextures();
  theEarth.reset();
}

void BM_DrawFrameDirect3D(benchmark::State& state) {
  namespace r = render_d3d;
  FrameScene scene(kDirect3DEdition, state);
  if (!scene.Ready(state)) return;
  d3d::D3DXInitialize();
  d3d::D3DXCreateContextOnCurrentGL(d3d::D3DX_HWLEVEL_2D, kWindowSize, kWindowSize, &r::theContext);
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

  for (auto _ : state) {
    r::DrawFrame();
    glFinish();
    r::theEarth->Update(0.035);
  }
  scene.Count(state);

  r::theEarth.reset();
  r::ShutDownGraphics();
}

// Each size for both editions and both paths in turn, so that they meet
// the same machine: arguments tiles, skip (1 skips the unseen tiles, 0
// draws them all) and fog (on or off).
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"tiles", "skip", "fog"});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
#define ORVEX_FRAME_BENCH(tiles, fog)                                   \
  BENCHMARK(BM_DrawFrameOpenGL)->Args({tiles, 1, fog})->Apply(Sizes);   \
  BENCHMARK(BM_DrawFrameOpenGL)->Args({tiles, 0, fog})->Apply(Sizes);   \
  BENCHMARK(BM_DrawFrameDirect3D)->Args({tiles, 1, fog})->Apply(Sizes); \
  BENCHMARK(BM_DrawFrameDirect3D)->Args({tiles, 0, fog})->Apply(Sizes)
ORVEX_FRAME_BENCH(100, 1);
ORVEX_FRAME_BENCH(1000, 1);
ORVEX_FRAME_BENCH(5000, 1);
ORVEX_FRAME_BENCH(20000, 1);
ORVEX_FRAME_BENCH(100, 0);
ORVEX_FRAME_BENCH(1000, 0);
ORVEX_FRAME_BENCH(5000, 0);
ORVEX_FRAME_BENCH(20000, 0);

}  // namespace
}  // namespace orvex
