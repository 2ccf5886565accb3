// DrawFrame offscreen at the default window size (691x691) on the software
// renderer: a flat 3-torus of side 2 (the cube domain with its 12 beams)
// drawn through its nearest 100, 1,000 and 5,000 tiles, with the Earth and
// the real textures, fog on.  Each frame ends with glFinish, as the buffer
// swap waits for the picture.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/data_files.h"
#include "platform/recording_backend.h"
#include "render_gl/beams.h"
#include "render_gl/draw_frame.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "space/space.h"
#include "tests/support/egl_context.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/viewer.h"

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
  const int r = 12;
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

void BM_DrawFrame(benchmark::State& state) {
  platform::ScopedRecordingBackend backend;
  testing::EglContext gl(kWindowSize, kWindowSize);
  if (!gl.Ok()) {
    state.SkipWithError(gl.Error().c_str());
    return;
  }
  ResetViewerState(kOpenGLEdition);
  FreeSpace();
  platform::theMainWindow = platform::RecordingBackend::FakeWindow();
  std::snprintf(theStartDirectory, sizeof theStartDirectory, "%s/data", ORVEX_BINARY_DIR);
  LoadTextures();
  theEarth = std::make_unique<SpinningEarth>();
  theEarth->CreateDisplayLists();

  const std::vector<Matrix44> generators{IdentityMatrix(),     Translation(1, 0, 0),  Translation(-1, 0, 0),
                                         Translation(0, 1, 0), Translation(0, -1, 0), Translation(0, 0, 1),
                                         Translation(0, 0, -1)};
  theDirichletDomain = std::make_unique<DirichletDomain>(int(generators.size()), generators.data(), Flat);
  theMatrices = NearestTiles(int(state.range(0)));
  theMatrixParities.assign(theMatrices.size(), 0);
  theNumMatrices = int(theMatrices.size());
  theGeometry = Flat;
  BuildProjections();
  glViewport(0, 0, kWindowSize, kWindowSize);
  // A little off-centre, so that the view is not symmetric.
  thePlacement = IdentityMatrix();
  thePlacement[3][0] = 0.3f;
  thePlacement[3][2] = 0.2f;

  for (auto _ : state) {
    DrawFrame();
    glFinish();  // what the buffer swap waits for
    theEarth->Update(0.035);
  }
  state.counters["tiles"] = double(theNumMatrices);
  state.counters["boxes"] = double(backend->boxes.size());

  theEarth->DeleteDisplayLists();
  DeleteTextures();
  theEarth.reset();
  FreeSpace();
  ResetViewerState(kOpenGLEdition);
  platform::theMainWindow = nullptr;
}
BENCHMARK(BM_DrawFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvex
