// orvex-space-info as a user runs it: its lines for a good file, its exit
// status and message for a bad one, and its usage errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

class SpaceInfoTest : public ::testing::Test {
 protected:
  ToolRun Tool(const std::string& arguments) {
    const std::string out = (dir_.Path() / "out.txt").string(), err = (dir_.Path() / "err.txt").string();
    const std::string command =
        std::string("'") + SPACE_INFO_TOOL + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  orvex::testing::TempDir dir_;
};

// On a terminal the load shows its phase and count on one line, rewritten
// in place and cleared before the answer; elsewhere (every other test) it
// shows nothing.
TEST_F(SpaceInfoTest, ATerminalSeesTheLoadGoOn) {
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) to make a terminal";
  const std::string out = (dir_.Path() / "terminal.txt").string();
  const std::string command = std::string("script -qec \"'") + SPACE_INFO_TOOL + "' '" + ORVEX_SOURCE_DIR +
                              "/tests/space_domain/fillings/m003_-8_1.gen'\" /dev/null >'" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string seen = Slurp(out);
  for (const char* line : {"\r\033[Kreading: 0 numbers", "\r\033[Klisting elements: ",
                           "\r\033[Kbuilding the domain: ", "\r\033[Kgeometry: hyperbolic"})
    EXPECT_NE(seen.find(line), std::string::npos) << line << " in " << seen;
}

TEST_F(SpaceInfoTest, CubeTorus) {
  const std::string gen = dir_.Write("CubeTorus.gen",
                                     "5.0\n"
                                     "1 0 0 0  0 1 0 0  0 0 1 0  2 0 0 1\n"
                                     "1 0 0 0  0 1 0 0  0 0 1 0  0 2 0 1\n"
                                     "1 0 0 0  0 1 0 0  0 0 1 0  0 0 2 1\n");
  const ToolRun run = Tool("'" + gen + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "geometry: flat\nelements: 81\nreversing: 0\n"
            "domain: polyhedron\nvertices: 8\nedges: 12\nfaces: 6\nunmated faces: 0\n");
  EXPECT_EQ(run.err, "");
}

// The domain's three cases without a polyhedron: a line of its own, and
// the box on standard error.
TEST_F(SpaceInfoTest, DomainWithoutPolyhedron) {
  struct Case {
    const char* name;
    const char* text;
    const char* domainLine;
    const char* box;
  };
  const Case cases[] = {
      {"one.mat", "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n", "domain: simply connected\n",
       "Dirichlet Domain: This space is simply connected, so the Dirichlet domain is the whole space.\n"},
      {"two.mat", "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n-1 0 0 0  0 -1 0 0  0 0 -1 0  0 0 0 -1\n",
       "domain: projective\n",
       "Dirichlet Domain: The Dirichlet domain for projective space is a ball with a spherical boundary.\n"
       "The program cannot draw it because its single spherical face has no edges.\n"},
      {"slab.gen", "5.0\n1 0 0 0  0 1 0 0  0 0 1 0  2 0 0 1\n", "domain: too big\n",
       "Dirichlet Domain Too Big: The Dirichlet domain is too big to display properly.  Either the space is "
       "infinite, or its translation distances are too long, or it is a lens space whose Dirichlet domain is "
       "a "
       "lens shaped solid with a single great circle for its edge.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool("'" + dir_.Write(c.name, c.text) + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(c.domainLine), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("vertices:"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, c.box);
  }
}

// Files of the repository: two whose domain once corrupted memory or took
// minutes (a line of their own, and the box that says why there is no
// domain); the Weeks manifold of the shipped census; and a Dehn filling
// whose elements have entries in the hundreds, from its generators and from
// its element list.
TEST_F(SpaceInfoTest, HostileAndCensusFiles) {
  const struct {
    const char* file;
    const char* out;
    const char* err;
  } cases[] = {
      {"tests/space_domain/hostile/thin_slab_inexact.mat",
       "geometry: flat\nelements: 6\nreversing: 0\ndomain: too big\n",
       "Dirichlet Domain Too Big: The Dirichlet domain is too big to display properly.  Either the space is "
       "infinite, or its translation distances are too long, or it is a lens space whose Dirichlet domain is "
       "a "
       "lens shaped solid with a single great circle for its edge.\n"},
      {"tests/space_domain/hostile/many_faces_2000.mat",
       "geometry: flat\nelements: 2001\nreversing: 0\ndomain: polyhedron\nvertices: 3996\nedges: 5994\n"
       "faces: 2000\nunmated faces: 2000\n",
       ""},
      {"data/spaces/hyperbolic/census/m003_-3_1.gen",
       "geometry: hyperbolic\nelements: 31\nreversing: 0\n"
       "domain: polyhedron\nvertices: 26\nedges: 42\nfaces: 18\nunmated faces: 0\n",
       ""},
      {"tests/space_domain/census-hard/m003_-9_1.gen",
       "geometry: hyperbolic\nelements: 2681\nreversing: 0\n"
       "domain: polyhedron\nvertices: 140\nedges: 210\nfaces: 72\nunmated faces: 0\n",
       ""},
      {"tests/space_domain/census-hard/m003_-9_1.mat",
       "geometry: hyperbolic\nelements: 2681\nreversing: 0\n"
       "domain: polyhedron\nvertices: 140\nedges: 210\nfaces: 72\nunmated faces: 0\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun run = Tool(std::string("'" ORVEX_SOURCE_DIR "/") + c.file + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// A shipped sample, as a user would first try the tool.
TEST_F(SpaceInfoTest, PoincareDodecahedralSpace) {
  const ToolRun run = Tool("'" ORVEX_SOURCE_DIR "/data/spaces/spherical/PoincareDodecahedralSpace.mat'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "geometry: spherical\nelements: 120\nreversing: 0\n"
            "domain: polyhedron\nvertices: 20\nedges: 30\nfaces: 12\nunmated faces: 0\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(SpaceInfoTest, ListsElementsAsTheOpenGLEditionReadsThem) {
  // A hyperbolic translation along z, then a reflection: the reader
  // reverses z, so the translation's z entries change sign.
  const std::string mat = dir_.Write("two.mat",
                                     "1 0 0 0  0 1 0 0  0 0 1.25 0.75  0 0 0.75 1.25\n"
                                     "-1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n");
  const ToolRun run = Tool("--elements '" + mat + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "geometry: hyperbolic\nelements: 2\nreversing: 1\ndomain: projective\n"
            "1 0 0 0 0 1 0 0 0 0 1.25 -0.75 0 0 -0.75 1.25\n"
            "-1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n");
  EXPECT_EQ(run.err.rfind("Dirichlet Domain: ", 0), 0u) << run.err;
}

TEST_F(SpaceInfoTest, FileErrorGoesToStandardError) {
  const ToolRun run = Tool("'" + dir_.Write("bad.gen", "5 1 0 0 0 zero") + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "File Error: File contains non-numeric entries.\n");
}

TEST_F(SpaceInfoTest, UsageErrors) {
  const std::string text = dir_.Write("space.txt", "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1");
  for (const std::string& arguments :
       {std::string(), "'" + text + "'", std::string("a.gen b.gen"), std::string("--elements")}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = Tool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: orvex-space-info FILE [--elements]"), std::string::npos) << run.err;
  }
  EXPECT_NE(Tool("'" + text + "'").err.find("must end in \"gen\" or \"mat\""), std::string::npos);
}

}  // namespace
