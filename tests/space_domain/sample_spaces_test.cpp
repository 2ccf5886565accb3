// The domains of the sample spaces that ship with the program, read as
// either edition reads them, built from the single-precision and the exact
// elements, and checked like every other domain.
#include <gtest/gtest.h>

#include <string>

#include "platform/recording_backend.h"
#include "space/readers.h"
#include "tests/space_domain/domain_check.h"

namespace orvex::testing {
namespace {

// One row of the table. The three counts are zero for an outcome other than Polyhedron, and where
// there is a polyhedron they satisfy V - E + F = 2, as in 20 - 30 + 12.
struct Sample {
  const char* file;
  DomainOutcome outcome;
  int vertices, edges, faces;
};

// Builds four domains for each sample, two editions times two precisions, and holds them all to
// the same row: neither the z reversal, nor the sorting, nor rounding the elements to float may
// change the combinatorics.
TEST(DirichletDomainSamples, EverySampleSpaceGivesItsDomain) {
  const Sample samples[] = {
      {"flat/Chimney.gen", DomainOutcome::TooBig, 0, 0, 0},
      {"flat/CubeTorus.gen", DomainOutcome::Polyhedron, 8, 12, 6},
      {"flat/FirstAmphicosm.gen", DomainOutcome::Polyhedron, 8, 12, 6},
      {"flat/HantzscheWendtSpace.gen", DomainOutcome::Polyhedron, 14, 24, 12},
      {"flat/SixthTurnSpace.gen", DomainOutcome::Polyhedron, 12, 18, 8},
      {"flat/SecondAmphidicosm.gen", DomainOutcome::Polyhedron, 12, 18, 8},
      {"hyperbolic/CoxeterTetrahedron3435.gen", DomainOutcome::Polyhedron, 4, 6, 4},
      {"hyperbolic/RightAngledDodecahedron.gen", DomainOutcome::Polyhedron, 20, 30, 12},
      {"hyperbolic/SeifertWeberSpace.gen", DomainOutcome::Polyhedron, 20, 30, 12},
      {"spherical/BinaryOctahedralSpace.mat", DomainOutcome::Polyhedron, 24, 36, 14},
      {"spherical/BinaryTetrahedralSpace.mat", DomainOutcome::Polyhedron, 6, 12, 8},
      {"spherical/PoincareDodecahedralSpace.mat", DomainOutcome::Polyhedron, 20, 30, 12},
      {"spherical/QuaternionSpace.mat", DomainOutcome::Polyhedron, 8, 12, 6},
      {"spherical/Lens5_1.gen", DomainOutcome::TooBig, 0, 0, 0},
      {"spherical/Lens10_3.gen", DomainOutcome::Polyhedron, 12, 18, 8},
      {"spherical/PrismManifold.gen", DomainOutcome::Polyhedron, 12, 18, 8},
      {"spherical/ProjectiveSpace.mat", DomainOutcome::Projective, 0, 0, 0},
      {"spherical/ThreeSphere.mat", DomainOutcome::SimplyConnected, 0, 0, 0},
  };
  for (const ReaderEdition& edition : {kOpenGLReaders, kDirect3DReaders})
    for (const Sample& sample : samples) {
      // The trace tells the editions apart by conjugateZ.
      SCOPED_TRACE(std::string(sample.file) + (edition.conjugateZ ? " (OpenGL)" : " (Direct3D)"));
      const std::string path = std::string(ORVEX_SOURCE_DIR) + "/data/spaces/" + sample.file;
      std::optional<SpaceData> space;
      {
        // Scoped to the read, so that a box raised while reading is recorded here; the backend is
        // gone before the domains are built.
        platform::ScopedRecordingBackend backend;
        space = ReadSpaceFile(path.c_str(), edition);
        // Stops the whole test, as the code below dereferences the optional.
        ASSERT_TRUE(space.has_value());
      }
      // From the single-precision elements and from the exact ones alike.
      ASSERT_EQ(space->exactElements.size(), space->elements.size());
      // Both domains are built before the first check runs, as they are elements of one braced
      // list.
      for (const BuiltDomain& built : {BuildDomain(space->elements, space->geometry),
                                       BuildDomain(space->exactElements, space->geometry)}) {
        EXPECT_EQ(built.summary.outcome, sample.outcome);
        EXPECT_EQ(built.summary.vertices, sample.vertices);
        EXPECT_EQ(built.summary.edges, sample.edges);
        EXPECT_EQ(built.summary.faces, sample.faces);
        // Expected of all outcomes, including those without a polyhedron.
        EXPECT_EQ(built.summary.unmatedFaces, 0);
      }
    }
}

}  // namespace
}  // namespace orvex::testing
