#include "tests/render_gl/skip_scenes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "space/beams.h"
#include "space/space.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/detail.h"
#include "viewer/fog.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"

namespace orvex::testing {

// The names double as test name suffixes, so they must be unique and hold only letters, digits and
// underscores. Row 0 is also used by index, for the test with a spoiled beam corner.
const std::vector<SkipScene> kSkipScenes = {
    // name, file, stand, turn, fog, stereo, back hemisphere, eye separation
    {"FlatInside", "flat/CubeTorus.gen", Stand::Inside, 0.7, 1, 0, 0, 0},
    {"FlatMirroredNoFog", "flat/FirstAmphicosm.gen", Stand::Inside, 2.0, 0, 0, 0, 0},
    {"FlatNearEarth", "flat/CubeTorus.gen", Stand::NearEarth, 0.6, 1, 0, 0, 0},
    {"FlatNearCornerNoFog", "flat/QuarterTurnSpace.gen", Stand::NearCorner, 0.3, 0, 0, 0, 0},
    {"FlatWideStereo", "flat/HantzscheWendtSpace.gen", Stand::Inside, 0.4, 1, 1, 0, 150},
    {"HyperbolicInside", "hyperbolic/SeifertWeberSpace.gen", Stand::Inside, 2.5, 1, 0, 0, 0},
    {"HyperbolicManyTilesNoFog", "hyperbolic/CoxeterTetrahedron3435.gen", Stand::Inside, 1.1, 0, 0, 0, 0},
    {"HyperbolicNearEarthNoFog", "hyperbolic/census/m003_-3_1.gen", Stand::NearEarth, 0.8, 0, 0, 0, 0},
    {"HyperbolicNearCornerWideStereo", "hyperbolic/SeifertWeberSpace.gen", Stand::NearCorner, 0.5, 1, 1, 0,
     150},
    {"HyperbolicMirroredWideStereoNoFog", "hyperbolic/RightAngledDodecahedron.gen", Stand::Inside, 2.4, 0, 1,
     0, 150},
    {"SphericalSingleView", "spherical/PoincareDodecahedralSpace.mat", Stand::Inside, 0.7, 1, 0, 0, 0},
    {"SphericalSingleViewNoFog", "spherical/BinaryOctahedralSpace.mat", Stand::Inside, 1.9, 0, 0, 0, 0},
    {"SphericalNearEarthSingleViewNoFog", "spherical/QuaternionSpace.mat", Stand::NearEarth, 0.5, 0, 0, 0, 0},
    {"SphericalBackHemisphere", "spherical/PoincareDodecahedralSpace.mat", Stand::Inside, 0.7, 1, 0, 1, 0},
    {"SphericalBackHemisphereNoFog", "spherical/Lens10_3.gen", Stand::Inside, 2.8, 0, 0, 1, 0},
    // The Earth behind the eye, across the plane z = 0 where the two passes meet.
    {"SphericalBackHemisphereNearEarthBehind", "spherical/BinaryTetrahedralSpace.mat", Stand::NearEarth, 2.6,
     1, 0, 1, 0},
    {"SphericalBackHemisphereNearCorner", "spherical/PoincareDodecahedralSpace.mat", Stand::NearCorner, 0.4,
     1, 0, 1, 0},
    {"SphericalBackHemisphereWideStereo", "spherical/PoincareDodecahedralSpace.mat", Stand::Inside, 1.2, 1, 1,
     1, 150},
};

// GoogleTest prints a failing parameter through this operator, so a scene shows as its name and
// not as raw bytes.
std::ostream& operator<<(std::ostream& out, const SkipScene& scene) { return out << scene.name; }

namespace {

// A rotation taking the z axis to the unit vector u (its row 2).
Matrix44 TurnZTo(const double (&u)[3]) {
  // a: the coordinate axis least along u, made perpendicular to it.
  int k = 0;
  // The smallest component of a unit vector is at most 1/sqrt(3), so at least 0.816 of the chosen
  // axis is left once its part along u is removed, and the division by length stays far from zero.
  // For u = (1, 2, 3)/sqrt(14), k is 0, a becomes (0.929, -0.143, -0.214) and length is 0.964.
  for (int i = 1; i < 3; i++)
    if (std::fabs(u[i]) < std::fabs(u[k])) k = i;
  double a[3] = {0, 0, 0};
  a[k] = 1;
  for (int i = 0; i < 3; i++) a[i] -= u[k] * u[i];
  const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (double& c : a) c /= length;
  // b is u cross a, which makes a, b, u right-handed. With the factors swapped the matrix would be
  // a reflection, at odds with the view parity of 0 that SetUpSkipScene sets.
  const double b[3] = {u[1] * a[2] - u[2] * a[1], u[2] * a[0] - u[0] * a[2], u[0] * a[1] - u[1] * a[0]};
  Matrix44 m = IdentityMatrix();
  // Vectors are rows multiplied from the left, so (0, 0, 1) goes to row 2, which is u. The last
  // row and column stay those of the identity, so the origin does not move.
  for (int j = 0; j < 3; j++) {
    m[0][j] = float(a[j]);
    m[1][j] = float(b[j]);
    m[2][j] = float(u[j]);
  }
  return m;
}

// The first vertex of the domain in the files' coordinates: its direction
// from the origin and its distance in the geometry.
void FirstVertex(double (&u)[3], double& distance) {
  // The list starts with a sentinel whose next is the first real vertex. The domain and its
  // polyhedron must exist, which SetUpSkipScene asserts before it asks for a placement.
  const DomainVertex& v = *theDirichletDomain->Polyhedron()->vertexListBegin.next;
  // Dividing by the fourth component projects the point into a flat chart, where a distance d from
  // the origin appears as tan d in spherical space, tanh d in hyperbolic space and d itself in
  // flat space. The arctangents below undo that: a chart length of 0.5 is a distance of 0.464,
  // 0.549 or 0.5.
  double p[3] = {v.normalized[0] / v.normalized[3], v.normalized[1] / v.normalized[3],
                 v.normalized[2] / v.normalized[3]};
  // An edition with conjugateZ holds the domain with z negated. Undoing it here gives the files'
  // coordinates that EyeToWorld works in; the distance is the same either way.
  if (theEdition->conjugateZ) p[2] = -p[2];
  const double chart = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  for (int i = 0; i < 3; i++) u[i] = p[i] / chart;
  distance = theGeometry == Spherical    ? std::atan(chart)
             : theGeometry == Hyperbolic ? std::atanh(chart)
                                         : chart;
}

// Eye to world in the files' coordinates, the eye looking along +z.
Matrix44 EyeToWorld(const SkipScene& scene) {
  const Matrix44 look = Rotation(1, scene.turn);
  switch (scene.stand) {
    case Stand::Inside: {
      // 1 + 4 + 9 = 14, so u has length 1, as TurnZTo requires.
      const double n = std::sqrt(14.0), u[3] = {1 / n, 2 / n, 3 / n};
      // The leftmost factor acts first: the eye turns in place, moves 0.15 along z, and then the z
      // axis swings onto u. With a turn of 0 it would look along u, straight away from the centre.
      return Product(Product(look, Translation(2, 0.15, theGeometry)), TurnZTo(u));
    }
    case Stand::NearEarth:
      // The eye stands behind the origin on the z axis, 0.006 outside the Earth's surface, and a
      // turn of 0 would look straight at the Earth.
      return Product(look, Translation(2, -0.056, theGeometry));
    case Stand::NearCorner: {
      double u[3], distance;
      FirstVertex(u, distance);
      // Stopping 2% short keeps the eye inside the domain, just before the vertex: at a distance
      // of 1 it stands 0.02 away.
      return Product(Product(look, Translation(2, 0.98 * distance, theGeometry)), TurnZTo(u));
    }
  }
  return IdentityMatrix();
}

// The OpenGL editions' world is the files' conjugated by diag(1, 1, -1, 1).
Matrix44 ConjugatedZ(Matrix44 m) {
  // Entry (i, j) is multiplied by the signs of both its row and its column, so it flips only when
  // exactly one index is 2. The z translation m[3][2] changes sign, while m[2][2] flips twice and
  // stays.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      if ((i == 2) != (j == 2)) m[i][j] = -m[i][j];
  return m;
}

// Pixel i = y * width + x in both vectors, counted from the bottom left as glReadPixels delivers
// rows; colour holds four bytes for each pixel and depth one value.
struct Picture {
  std::vector<std::uint8_t> colour;  // RGBA
  std::vector<std::uint32_t> depth;
};

Picture Draw(const SkipEdition& edition, int width, int height) {
  edition.drawFrame();
  Picture picture{std::vector<std::uint8_t>(std::size_t(width) * height * 4),
                  std::vector<std::uint32_t>(std::size_t(width) * height)};
  // Keeps rows tightly packed whatever alignment was set before. With an alignment of 8, a row of
  // 3 RGBA pixels would take 16 bytes instead of 12 and overrun the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.colour.data());
  glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, picture.depth.data());
  return picture;
}

// Pixels whose colour differs.
int ColourDifferences(const Picture& a, const Picture& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.depth.size(); i++)
    n += !std::equal(&a.colour[4 * i], &a.colour[4 * i + 4], &b.colour[4 * i]);
  return n;
}

// With Compare::Colour the depth count stays 0, so its expectation passes whatever the depth
// buffers hold.
void ExpectSamePicture(const Picture& expected, const Picture& actual, int width, const std::string& what,
                       Compare compare = Compare::ColourAndDepth) {
  // first is the lowest index at which either colour or depth differs, and both messages use it.
  // At a width of 192, index 400 is reported as (16, 2). It stays -1 only when nothing differs,
  // and then neither message is printed.
  int colours = 0, depths = 0, first = -1;
  for (std::size_t i = 0; i < expected.depth.size(); i++) {
    const bool colour =
        !std::equal(&expected.colour[4 * i], &expected.colour[4 * i + 4], &actual.colour[4 * i]);
    const bool depth = compare == Compare::ColourAndDepth && expected.depth[i] != actual.depth[i];
    colours += colour;
    depths += depth;
    if ((colour || depth) && first < 0) first = int(i);
  }
  EXPECT_EQ(colours, 0) << what << ": pixels of another colour, the first at (" << first % width << ", "
                        << first / width << ") from the bottom left";
  EXPECT_EQ(depths, 0) << what << ": pixels of another depth, the first at (" << first % width << ", "
                       << first / width << ") from the bottom left";
}

void ViewportSize(int& width, int& height) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  width = viewport[2];
  height = viewport[3];
}

// The frame with every tile drawn, after expecting the same with the
// skipping on; both in full detail, every triangle of the tiles drawn (what
// the frame leaves out within the tiles is another test's).
Picture ExpectSkippingChangesNoPixel(const SkipEdition& edition, Compare compare = Compare::ColourAndDepth,
                                     bool fullDetail = true) {
  int width, height;
  ViewportSize(width, height);
  theFullDetail = fullDetail;
  theSkipUnseenTiles = false;
  const Picture every = Draw(edition, width, height);
  theSkipUnseenTiles = true;
  ExpectSamePicture(every, Draw(edition, width, height), width, "every tile against the tiles that may show",
                    compare);
  theFullDetail = false;
  return every;
}

// The radius the renderers give the scenery drawn now: the Earth of radius
// 0.05 and the beams, whose corners lie within BeamRadius.
double TileRadius() {
  // Scenery that is switched off counts as 0, so the result depends on the flags at the time of
  // the call.
  return SceneryRadius(theEarthFlag ? 0.05 : 0.0,
                       theBeamsFlag && theDirichletDomain ? BeamRadius(*theDirichletDomain) : 0.0);
}

}  // namespace

void SetUpSkipScene(const SkipScene& scene) {
  // Loading comes before the placement, because EyeToWorld reads theGeometry and, beside a corner,
  // the domain's first vertex.
  LoadSpaceFile((std::string(ORVEX_SOURCE_DIR) + "/data/spaces/" + scene.file).c_str());
  // A failed ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  ASSERT_TRUE(theDirichletDomain && theDirichletDomain->Polyhedron()) << scene.file;
  theEarthFlag = theBeamsFlag = 1;
  theFogFlag = scene.fog;
  theStereoFlag = scene.stereo;
  theBackHemisphereFlag = scene.backHemisphere;
  if (scene.eyeSeparation > 0) theEyeSeparation = scene.eyeSeparation;
  BuildProjections();
  const Matrix44 eyeToWorld = EyeToWorld(scene);
  // One form stores eye to world as it is; the other stores world to eye in the z-negated world.
  // Conjugating before or after inverting gives the same matrix, since diag(1, 1, -1, 1) is its
  // own inverse.
  if (theEdition->placementForm == PlacementForm::EyeToWorld) {
    thePlacement = eyeToWorld;
  } else {
    ASSERT_TRUE(MatrixInverse(thePlacement, ConjugatedZ(eyeToWorld)));
  }
  // The placements above are made of rotations and translations only, so the view is never
  // mirrored.
  theViewParity = 0;
}

void SpoilFirstBeamCorner() {
  // The domain is the test's own: its records may be changed in place.
  auto* edge = const_cast<DomainEdge*>(theDirichletDomain->Polyhedron()->edgeListBegin.next);
  edge->corner[0][0] = std::numeric_limits<float>::quiet_NaN();
  // Confirms that the bad corner reaches the radius. A maximum taken with plain comparisons can
  // drop a NaN, and the test would then exercise nothing unusual.
  ASSERT_TRUE(std::isnan(BeamRadius(*theDirichletDomain)));
}

std::vector<EyePass> DrawnPasses() {
  std::vector<EyePass> drawn;
  // Eye 0 is the single view, 1 and 2 the stereo pair; pass 0 is a lone pass, 1 and 2 the two
  // hemispheres. Stereo with the back hemisphere gives (1,1), (1,2), (2,1), (2,2). The pairs index
  // theProjections.
  for (int eye : theStereoFlag ? std::vector<int>{1, 2} : std::vector<int>{0}) {
    if (theGeometry == Spherical && theBackHemisphereFlag) {
      drawn.push_back({eye, 1});
      drawn.push_back({eye, 2});
    } else {
      drawn.push_back({eye, 0});
    }
  }
  return drawn;
}

std::vector<int> SkippedTiles(const Matrix44& view, EyePass at, ClipDepth depth) {
  const double radius = TileRadius();
  const ViewVolume volume(view, theProjections[at.eye][at.pass], depth);
  std::vector<int> skipped;
  for (int i = 0; i < theNumMatrices; i++)
    if (!volume.MayShow(theMatrices[i], radius)) skipped.push_back(i);
  return skipped;
}

// Picture is local to this source file, so the public form drops the returned frame.
void ExpectSameFrameWithAndWithoutSkipping(const SkipEdition& edition, Compare compare) {
  ExpectSkippingChangesNoPixel(edition, compare);
}

void ExpectSameChosenFrameWithAndWithoutSkipping(const SkipEdition& edition, Compare compare) {
  ExpectSkippingChangesNoPixel(edition, compare, false);
}

// Row 0 is the base for the overlapping tiles test, so it must stay flat and single view: that
// test lays out flat translations and asks for eye 0, pass 0.
const std::vector<SkipScene> kFogScenes = {
    // name, file, stand, turn, fog, stereo, back hemisphere, eye separation
    {"FlatLongViewFog", "flat/CubeTorusLongView.gen", Stand::Inside, 0.7, 1, 0, 0, 0},
    {"FlatLongViewFogNearEarth", "flat/CubeTorusLongView.gen", Stand::NearEarth, 0.6, 1, 0, 0, 0},
    {"FlatLongViewFogNearCornerWideStereo", "flat/CubeTorusLongView.gen", Stand::NearCorner, 0.3, 1, 1, 0,
     150},
};

void UseOverlappingTiles(double spacing, double reach) {
  theMatrices.clear();
  // Indices beyond n already lie outside reach on one axis alone. A spacing of 0.5 and a reach of
  // 5 give n = 10, so 21 * 21 * 21 = 9261 candidates before the cut to a ball.
  const int n = int(reach / spacing);
  for (int i = -n; i <= n; i++)
    for (int j = -n; j <= n; j++)
      for (int k = -n; k <= n; k++) {
        // A tile exactly at reach is kept: (10, 0, 0) gives 25 against 25, while (10, 1, 0) gives
        // 25.25 and is dropped.
        if (spacing * spacing * (i * i + j * j + k * k) > reach * reach) continue;
        Matrix44 tile = IdentityMatrix();
        tile[3][0] = float(spacing * i);
        tile[3][1] = float(spacing * j);
        tile[3][2] = float(spacing * k);
        theMatrices.push_back(tile);
      }
  // Parities run parallel to theMatrices and the count is kept apart, so both must be renewed with
  // the tiles.
  theMatrixParities.assign(theMatrices.size(), 0);
  theNumMatrices = int(theMatrices.size());
}

std::vector<int> FogHiddenTiles(const Matrix44& view, EyePass at, FogForm form, int depthBits) {
  const double radius = TileRadius();
  constexpr float kViewer[4] = {0, 0, 0, 1};
  std::vector<int> hidden;
  for (int i = 0; i < theNumMatrices; i++) {
    float p[4], distance;
    // Row 3 of tile times view is the image of the tile's origin in eye coordinates, so the other
    // rows need not be computed.
    MatrixProductRow(p, theMatrices[i], 3, view);
    // Called for the distance alone; the returned factor is not used.
    FogFactor(p, kViewer, at.pass, &distance);
    if (HiddenByFog(distance, radius, at.eye, at.pass, depthBits, form)) hidden.push_back(i);
  }
  return hidden;
}

void CheckSkippingChangesNoPixel(const SkipEdition& edition) {
  int width, height;
  ViewportSize(width, height);
  ::testing::Test::RecordProperty("tiles", theNumMatrices);

  const std::vector<EyePass> passes = DrawnPasses();
  std::vector<std::vector<int>> skipped;
  for (const EyePass& at : passes) {
    // Must run while the Earth and the beams are on, since the radius comes from their flags.
    skipped.push_back(SkippedTiles(edition.view(), at, edition.depth));
    const std::string key = "skipped_eye" + std::to_string(at.eye) + "_pass" + std::to_string(at.pass);
    ::testing::Test::RecordProperty(key, int(skipped.back().size()));
    // If nothing were left out, comparing the two frames would prove nothing.
    EXPECT_GT(skipped.back().size(), 0u) << key;
  }

  const Picture every = ExpectSkippingChangesNoPixel(edition);

  theEarthFlag = theBeamsFlag = 0;
  const Picture background = Draw(edition, width, height);
  theEarthFlag = theBeamsFlag = 1;
  // The scenery must change more than a twentieth of the window: at 192 by 144, more than 1382
  // pixels.
  EXPECT_GT(ColourDifferences(every, background), width * height / 20) << "hardly more than the background";

  // Each eye and pass's left-out tiles on their own, through its projection
  // everywhere, where nothing can hide them; without fog none fades into a
  // black background.
  theFogFlag = 0;
  theEarthFlag = theBeamsFlag = 0;
  const Picture clear = Draw(edition, width, height);
  theEarthFlag = theBeamsFlag = 1;
  // With skipping on, the very tiles under test would be left out again and the comparison would
  // pass trivially.
  theSkipUnseenTiles = false;
  Matrix44 projections[3][3];
  std::copy(&theProjections[0][0], &theProjections[0][0] + 9, &projections[0][0]);
  const std::vector<Matrix44> tiles = theMatrices;
  const std::vector<int> parities = theMatrixParities;
  for (std::size_t k = 0; k < passes.size(); k++) {
    // Whichever eye and pass the frame goes through, it now uses the projection whose list is
    // being tested.
    std::fill(&theProjections[0][0], &theProjections[0][0] + 9, projections[passes[k].eye][passes[k].pass]);
    theMatrices.clear();
    theMatrixParities.clear();
    for (int i : skipped[k]) {
      theMatrices.push_back(tiles[i]);
      theMatrixParities.push_back(parities[i]);
    }
    theNumMatrices = int(theMatrices.size());
    ExpectSamePicture(clear, Draw(edition, width, height), width,
                      "the tiles eye " + std::to_string(passes[k].eye) + " pass " +
                          std::to_string(passes[k].pass) + " leaves out, on their own");
  }
  // The comparisons in the loop do not return early, so this restoring is reached even after a
  // mismatch. Fog stays off until SetUpSkipScene sets it for another scene.
  std::copy(&projections[0][0], &projections[0][0] + 9, &theProjections[0][0]);
  theMatrices = tiles;
  theMatrixParities = parities;
  theNumMatrices = int(tiles.size());
  theSkipUnseenTiles = true;
}

}  // namespace orvex::testing
