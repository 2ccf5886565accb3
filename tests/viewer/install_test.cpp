/*
 * Writes small space files to a temporary directory, loads them and checks what the load leaves in
 * the viewer's globals: window title, placement, parity, tiles and domain. Message boxes land in a
 * recording backend, so a refused file shows as a recorded box or as silence. Tests of failure
 * first install a good torus and then check that it is still in place. The last test goes beyond
 * loading and runs whole frames, to see the installed domain carry a moving viewer back inside.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/recording_backend.h"
#include "space/space.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/closed_spaces.h"
#include "tests/viewer/viewer_fixture.h"

namespace orvex::testing {
namespace {

// One 4 x 4 matrix written row by row, the smallest group a matrix file can hold.
const char kIdentityMatrixFile[] = "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n";

class InstallTest : public ViewerTest {
 protected:
  // Reads the title back from the window itself, so the tests see what the load really set there.
  std::string Title() { return platform::GetWindowText(platform::theMainWindow); }
  // The cube torus, installed from a file named Torus.gen.
  void LoadTorus() {
    const double cutoff = 4.0;
    LoadSpaceFile(dir.Write("Torus.gen", SpaceFileText(CubeTorusGenerators(2.0f), &cutoff)).c_str());
  }
  TempDir dir;
};

// The cut is by length, not at a dot: x.y.gen keeps its inner dot and becomes x.y. Both kinds of
// slash end the directory part. A name of four characters or fewer leaves an empty title instead
// of running past its start.
TEST(SpaceTitleTest, TheBaseNameLessItsLastFourCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Spaces\\Torus.gen", "Torus"},
      {"/home/u/Torus.gen", "Torus"},
      {"Torus.gen", "Torus"},
      {"/home/u\\mixed/Poincare Sphere.mat", "Poincare Sphere"},
      {"C:\\a.b\\x.y.gen", "x.y"},
      {"/spaces/.gen", ""},
      {"/spaces/gen", ""},
      {"gen", ""},
      {"", ""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(SpaceTitleFromPath(path), title) << path;
}

// Speed, placement and parity all start away from their defaults, so a value that was reset can be
// told from one that was kept.
TEST_F(InstallTest, ASuccessfulLoadResetsPlacementAndParityButNotSpeed) {
  theSpeed = 0.3f;
  thePlacement = Translation(0, 0.4, Flat);
  theViewParity = 1;
  LoadTorus();
  EXPECT_TRUE(backend->boxes.empty());
  EXPECT_EQ(Title(), "Torus");
  EXPECT_EQ(MatrixIsIdentity(thePlacement), 1);
  EXPECT_EQ(theViewParity, 0);
  EXPECT_EQ(theSpeed, 0.3f);
  EXPECT_EQ(theGeometry, Flat);
  EXPECT_EQ(theNumMatrices, static_cast<int>(theMatrices.size()));
  EXPECT_EQ(theMatrixParities.size(), theMatrices.size());
  // The identity and the six nearest translations of a cubic lattice make 7, so more than 7 shows
  // that the generators were multiplied out further.
  EXPECT_GT(theNumMatrices, 7);
  ASSERT_TRUE(theDirichletDomain);
  EXPECT_NE(theDirichletDomain->Polyhedron(), nullptr);
}

TEST_F(InstallTest, AFailedReadChangesNothing) {
  LoadTorus();
  const int tiles = theNumMatrices;
  // Only observed, never freed here. Comparing addresses at the end shows that the same domain
  // object is still installed, not an equal one built anew.
  const DirichletDomain* domain = theDirichletDomain.get();
  thePlacement = Translation(1, 0.2, Flat);
  const Matrix44 placement = thePlacement;
  // Three ways to fail: text that is no number, an empty file and a file that does not exist. Each
  // must give its own box.
  LoadSpaceFile(dir.Write("Broken.gen", "4 not numbers").c_str());
  LoadSpaceFile(dir.Write("Empty.mat", "").c_str());
  LoadSpaceFile((dir.Path() / "Missing.gen").c_str());
  ASSERT_EQ(backend->boxes.size(), 3u);
  for (const auto& box : backend->boxes) EXPECT_EQ(box.caption, "File Error");
  EXPECT_EQ(Title(), "Torus");
  EXPECT_EQ(MaxDifference(thePlacement, placement), 0.0);
  EXPECT_EQ(theNumMatrices, tiles);
  EXPECT_EQ(theDirichletDomain.get(), domain);
}

TEST_F(InstallTest, OtherExtensionsDoNothingAndShowNothing) {
  const double cutoff = 4.0;
  // The content is a valid torus, so only the file's name can be the reason that nothing is
  // loaded.
  const std::string torus = SpaceFileText(CubeTorusGenerators(2.0f), &cutoff);
  platform::SetWindowText(platform::theMainWindow, "Orvex (OpenGL)");
  for (const char* name : {"Torus.txt", "Torus", "gen.x", "Torus.ge"}) {
    LoadSpaceFile(dir.Write(name, torus).c_str());
    EXPECT_EQ(theNumMatrices, 0) << name;
  }
  LoadSpaceFile(nullptr);
  LoadSpaceFile("");
  EXPECT_TRUE(backend->boxes.empty());
  EXPECT_EQ(Title(), "Orvex (OpenGL)");
  EXPECT_FALSE(theDirichletDomain);
}

// With no other element there are no faces, so the domain object exists but its polyhedron is
// null. Code that walks the faces has to test both pointers. The user gets a box, yet the space is
// installed and named.
TEST_F(InstallTest, TheIdentityAloneIsOneTileAndStillADomainObject) {
  LoadSpaceFile(dir.Write("Identity.mat", kIdentityMatrixFile).c_str());
  EXPECT_EQ(theNumMatrices, 1);
  ASSERT_EQ(backend->boxes.size(), 1u);
  EXPECT_EQ(backend->boxes[0].caption, "Dirichlet Domain");
  ASSERT_TRUE(theDirichletDomain);
  EXPECT_EQ(theDirichletDomain->Polyhedron(), nullptr);
  EXPECT_EQ(Title(), "Identity");
}

// The projections are rebuilt for the new geometry.
TEST_F(InstallTest, InstallRebuildsTheEyesInTheNewGeometry) {
  BuildProjections();
  const Matrix44 flatEye = theProjections[1][0];
  SpaceData space;
  space.elements = {IdentityMatrix()};
  space.parities = {0};
  space.geometry = Hyperbolic;
  InstallSpace(std::move(space), "C:\\Spaces\\Torus.gen");
  EXPECT_EQ(Title(), "Torus");
  EXPECT_EQ(theGeometry, Hyperbolic);
  EXPECT_NE(theProjections[1][0][0][2], flatEye[0][2]);
  // sinh(0.00625) exceeds 0.00625 by about 6.5 parts in a million, more than this comparison
  // tolerates, so an eye offset left in flat measure would fail.
  EXPECT_FLOAT_EQ(theProjections[1][0][0][2], static_cast<float>(std::sinh(0.00625) * -0.01f));
}

// Flying across a face carries the viewer back in; a face whose element
// reverses orientation flips the parity, any other face leaves it.
TEST_F(InstallTest, CrossingAFaceCarriesTheViewerBackAndFlipsParityOnlyForAMirror) {
  // Taken by position: the test relies on the glide space being the last in the list.
  const ClosedSpace glide = ClosedSpaces().back();
  for (PlacementForm form : {PlacementForm::WorldToEye, PlacementForm::EyeToWorld}) {
    SCOPED_TRACE(form == PlacementForm::WorldToEye ? "world to eye" : "eye to world");
    const bool gl = form == PlacementForm::WorldToEye;
    Reset(gl ? kOpenGLEdition : kDirect3DEdition);
    LoadSpaceFile(dir.Write("Glide.gen", glide.generatorFile).c_str());
    ASSERT_TRUE(theDirichletDomain && theDirichletDomain->Polyhedron());
    // A frame at speed 0 fixes the previous tick without moving the viewer, so the first
    // crossing's 250 ms count as exactly 0.25 seconds.
    theSpeed = 0;
    backend->tick = 10000;
    AdvanceFrame();
    const struct {
      int axis;
      bool mirrored;  // the viewer starts mirror-reversed
      int parity;
    } crossings[] = {{0, false, 0}, {2, false, 1}, {1, false, 0}, {2, true, 0}, {0, true, 1}};
    for (const auto& crossing : crossings) {
      SCOPED_TRACE(::testing::Message() << "axis " << crossing.axis << " mirrored " << crossing.mirrored);
      // Stand 0.1 inside the face at +1 of the axis, facing it, and fly 0.25.
      const Matrix44 face = crossing.axis == 0   ? Rotation(1, gl ? -M_PI / 2 : M_PI / 2)
                            : crossing.axis == 1 ? Rotation(0, gl ? M_PI / 2 : -M_PI / 2)
                                                 : Rotation(1, gl ? M_PI : 0.0);
      // Points are row vectors, so the turn is applied first and leaves the eye at 0.9 on the
      // axis. Forward is -z in the OpenGL form and +z in the other, which is why the angles above
      // differ.
      Matrix44 eyeToWorld = Product(face, Translation(crossing.axis, 0.9, Flat));
      // Negating row 0 reverses the viewer's x axis and the sign of the determinant but leaves the
      // position in row 3 alone. The parity set below must agree with it.
      if (crossing.mirrored)
        for (float& x : eyeToWorld[0]) x = -x;
      if (gl)
        MatrixInverse(thePlacement, eyeToWorld);
      else
        thePlacement = eyeToWorld;
      theViewParity = crossing.mirrored ? 1 : 0;
      theSpeed = 1.0f;
      backend->tick += 250;
      AdvanceFrame();
      Matrix44 position = thePlacement;
      if (gl) MatrixInverse(position, thePlacement);
      // The viewer flies from 0.9 to 1.15, past the face at 1, and the face's element takes it
      // back by 2 to -0.85.
      EXPECT_NEAR(position[3][crossing.axis], -0.85, 1e-5);
      EXPECT_EQ(theViewParity, crossing.parity);
    }
  }
}

}  // namespace
}  // namespace orvex::testing
