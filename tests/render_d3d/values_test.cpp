// What the Direct3D frame computes without a device: the fog packed as a
// specular colour, the frame-rate read-out, the fog colour's byte order for
// the colour dialog, and the beams taken from a domain.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/recording_backend.h"
#include "render_d3d/beams.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "render_d3d/fog_specular.h"
#include "space/beams.h"

namespace orvex::render_d3d {
namespace {

struct GeometryGuard {
  explicit GeometryGuard(GeometryKind g) { theGeometry = g; }
  ~GeometryGuard() { theGeometry = Flat; }
};

TEST(FogSpecular, PacksTheFogFactorIntoTheAlphaByte) {
  struct Case {
    GeometryKind geometry;
    float distance;
    int pass;
    d3d::D3DCOLOR expected;
  };
  const Case cases[] = {
      {Flat, 0, 0, 0xFFFFFFFF},
      {Flat, 1.5f, 0, 0xFFFFFFFF},
      {Flat, 1.75f, 0, 0x7FFFFFFF},
      {Flat, 2.0f, 0, 0x00FFFFFF},
      {Flat, 9, 0, 0x00FFFFFF},
      {Hyperbolic, 1, 0, 0xFFFFFFFF},
      {Hyperbolic, 1.5f, 0, 0x7FFFFFFF},
      {Hyperbolic, 2.5f, 0, 0x00FFFFFF},
      // Spherical: 0.8 of the way to the fog at the antipode in passes 0
      // and 1; the back hemisphere from 0.9 (at the viewer) to 0.8.
      {Spherical, 0, 0, 0xFFFFFFFF},
      {Spherical, float(M_PI / 2), 1, 0x99FFFFFF},
      {Spherical, 0, 2, 0x19FFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.geometry) << " at " << c.distance << " pass " << c.pass);
    GeometryGuard guard(c.geometry);
    const float origin[4] = {0, 0, 0, 1};
    float point[4] = {0, 0, 0, 1};
    switch (c.geometry) {
      case Flat:
        point[2] = c.distance;
        break;
      case Hyperbolic:
        point[2] = std::sinh(c.distance);
        point[3] = std::cosh(c.distance);
        break;
      case Spherical:
        point[2] = std::sin(c.distance);
        point[3] = std::cos(c.distance);
        break;
    }
    float d = -1;
    EXPECT_EQ(FogSpecular(origin, point, c.pass, &d), c.expected);
    EXPECT_NEAR(d, c.distance, 1e-5);
    EXPECT_EQ(FogSpecular(point, origin, c.pass), c.expected);
  }
}

TEST(FrameRateReadout, RightAlignsBothFiguresAndShowsInfWithinOneMillisecond) {
  EXPECT_EQ(FrameRateReadout(40), " 40 ms   25 fps");
  EXPECT_EQ(FrameRateReadout(0), "  0 ms  inf fps");
  EXPECT_EQ(FrameRateReadout(1), "  1 ms  1000 fps");
  EXPECT_EQ(FrameRateReadout(1500), "1500 ms    0 fps");
}

TEST(FogColorDialog, ExchangesRedAndBlueAndKeepsTheRest) {
  EXPECT_EQ(ColorRefOfD3DColor(0xFF000000), 0xFF000000u);
  EXPECT_EQ(ColorRefOfD3DColor(0xFFFF0000), 0xFF0000FFu);  // red
  EXPECT_EQ(ColorRefOfD3DColor(0x12345678), 0x12785634u);
  EXPECT_EQ(D3DColorOfColorRef(platform::Rgb(255, 0, 0)), 0x00FF0000u);
  EXPECT_EQ(D3DColorOfColorRef(ColorRefOfD3DColor(0xA1B2C3D4)), 0xA1B2C3D4u);
}

TEST(BeamMesh, TakesEveryEdgesCornersAndEndsFromTheDomain) {
  auto translation = [](float x, float y, float z) {
    Matrix44 m = IdentityMatrix();
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
  };
  // The cube torus of side 2: the cube domain with 8 vertices and 12 edges.
  const std::vector<Matrix44> elements{IdentityMatrix(),     translation(2, 0, 0),  translation(-2, 0, 0),
                                       translation(0, 2, 0), translation(0, -2, 0), translation(0, 0, 2),
                                       translation(0, 0, -2)};
  platform::ScopedRecordingBackend backend;
  const DirichletDomain domain(int(elements.size()), elements.data(), Flat);
  ASSERT_NE(domain.Polyhedron(), nullptr);
  BeamMesh mesh;
  mesh.Build(&domain);
  ASSERT_EQ(mesh.vertexPoints.size(), 4u * 8);
  ASSERT_EQ(mesh.edgeEnds.size(), 2u * 12);
  ASSERT_EQ(mesh.corners.size(), 4u * 12);

  const DomainPolyhedron& p = *domain.Polyhedron();
  std::size_t e = 0;
  for (const DomainEdge* edge = p.edgeListBegin.next; edge != &p.edgeListEnd; edge = edge->next, e++) {
    for (int end = 0; end < 2; end++) {
      const float* point = &mesh.vertexPoints[4 * mesh.edgeEnds[2 * e + end]];
      for (int i = 0; i < 4; i++) EXPECT_EQ(point[i], float(edge->v[end]->normalized[i]));
      EXPECT_NEAR(std::fabs(point[0]) + std::fabs(point[1]) + std::fabs(point[2]), 3, 1e-5);  // a cube corner
    }
    for (int k = 0; k < 4; k++) {
      const d3d::D3DLVERTEX& corner = mesh.corners[4 * e + k];
      EXPECT_EQ(corner.x, edge->corner[k][0]);
      EXPECT_EQ(corner.y, edge->corner[k][1]);
      EXPECT_EQ(corner.z, edge->corner[k][2]);
      EXPECT_EQ(corner.tu, theBeamTexCoords[k][0]);
      EXPECT_EQ(corner.tv, theBeamTexCoords[k][1]);
    }
  }

  mesh.Build(nullptr);
  EXPECT_TRUE(mesh.Empty());

  // Prepare builds once per domain: again for the same domain it keeps what
  // it holds; a new domain, even at the old one's address, is taken afresh.
  mesh.Prepare(&domain);
  ASSERT_EQ(mesh.corners.size(), 4u * 12);
  mesh.corners.pop_back();
  mesh.Prepare(&domain);
  EXPECT_EQ(mesh.corners.size(), 4u * 12 - 1);
  auto fresh = std::make_unique<DirichletDomain>(int(elements.size()), elements.data(), Flat);
  EXPECT_NE(fresh->Serial(), domain.Serial());
  mesh.Prepare(fresh.get());
  EXPECT_EQ(mesh.corners.size(), 4u * 12);
  mesh.Prepare(nullptr);
  EXPECT_TRUE(mesh.Empty());
}

}  // namespace
}  // namespace orvex::render_d3d
