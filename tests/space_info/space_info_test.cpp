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
                           "\r\033[Kbuilding the domain: ", "\r\033[Kfile: "})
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
  EXPECT_EQ(run.out, "file: " + gen +
                         "\ngeometry: flat\norientable: yes\nelements: 81\nreversing: 0\ncutoff: 5\n"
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
       "geometry: flat\norientable: yes\nelements: 6\nreversing: 0\ndomain: too big\n",
       "Dirichlet Domain Too Big: The Dirichlet domain is too big to display properly.  Either the space is "
       "infinite, or its translation distances are too long, or it is a lens space whose Dirichlet domain is "
       "a "
       "lens shaped solid with a single great circle for its edge.\n"},
      {"tests/space_domain/hostile/many_faces_2000.mat",
       "geometry: flat\norientable: yes\nelements: 2001\nreversing: 0\ndomain: polyhedron\nvertices: "
       "3996\nedges: 5994\n"
       "faces: 2000\nunmated faces: 2000\n",
       ""},
      {"data/spaces/hyperbolic/census/m003_-3_1.gen",
       "geometry: hyperbolic\norientable: yes\nelements: 31\nreversing: 0\ncutoff: 1.704940314\n"
       "domain: polyhedron\nvertices: 26\nedges: 42\nfaces: 18\nunmated faces: 0\n",
       ""},
      {"tests/space_domain/census-hard/m003_-9_1.gen",
       "geometry: hyperbolic\norientable: yes\nelements: 2681\nreversing: 0\ncutoff: 4.031688429\n"
       "domain: polyhedron\nvertices: 140\nedges: 210\nfaces: 72\nunmated faces: 0\n",
       ""},
      {"tests/space_domain/census-hard/m003_-9_1.mat",
       "geometry: hyperbolic\norientable: yes\nelements: 2681\nreversing: 0\n"
       "domain: polyhedron\nvertices: 140\nedges: 210\nfaces: 72\nunmated faces: 0\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(ORVEX_SOURCE_DIR "/") + c.file;
    const ToolRun run = Tool("'" + path + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "file: " + path + "\n" + c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// A shipped sample, as a user would first try the tool.
TEST_F(SpaceInfoTest, PoincareDodecahedralSpace) {
  const ToolRun run = Tool("'" ORVEX_SOURCE_DIR "/data/spaces/spherical/PoincareDodecahedralSpace.mat'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "file: " ORVEX_SOURCE_DIR
                     "/data/spaces/spherical/PoincareDodecahedralSpace.mat\n"
                     "geometry: spherical\norientable: yes\nelements: 120\nreversing: 0\n"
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
            "file: " + mat +
                "\ngeometry: hyperbolic\norientable: no\nelements: 2\nreversing: 1\ndomain: projective\n"
                "1 0 0 0 0 1 0 0 0 0 1.25 -0.75 0 0 -0.75 1.25\n"
                "-1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n");
  EXPECT_EQ(run.err.rfind("Dirichlet Domain: ", 0), 0u) << run.err;
}

TEST_F(SpaceInfoTest, FileErrorGoesToStandardError) {
  const ToolRun run = Tool("'" + dir_.Write("bad.gen", "5 1 0 0 0 zero") + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "File Error: File contains non-numeric entries.\nbad.gen, line 1: `zero` is not a number\n");
}

TEST_F(SpaceInfoTest, UsageErrors) {
  const std::string text = dir_.Write("space.txt", "1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1");
  for (const std::string& arguments :
       {std::string(), "'" + text + "'", std::string("a.gen b.gen"), std::string("--elements"),
        std::string("--census 'm003(-3,1)' a.gen"), std::string("--census")}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = Tool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: orvex-space-info [OPTION]... FILE | --census NAME"), std::string::npos)
        << run.err;
  }
  EXPECT_NE(Tool("'" + text + "'").err.find("must end in \"gen\" or \"mat\""), std::string::npos);
}

// A census manifold by name: the same facts, with its name, volume and
// homology; a name that is none (unknown, empty, hostile) says so with the
// nearest names and exits 1, printing nothing else.
TEST_F(SpaceInfoTest, CensusManifoldByName) {
  const ToolRun weeks = Tool("--census 'm003(-3,1)'");
  EXPECT_EQ(weeks.status, 0);
  EXPECT_EQ(weeks.out,
            "name: m003(-3,1)\ngeometry: hyperbolic\norientable: yes\nelements: 31\nreversing: 0\n"
            "cutoff: 1.704940314\ndomain: polyhedron\nvertices: 26\nedges: 42\nfaces: 18\n"
            "unmated faces: 0\nvolume: 0.9427073628\nhomology: Z/5 + Z/5\n");
  EXPECT_EQ(weeks.err, "");
  const ToolRun amphicosm = Tool("'--census=M018(1,0)'");  // non-orientable, any letter case
  EXPECT_EQ(amphicosm.status, 0);
  EXPECT_NE(amphicosm.out.find("name: m018(1,0)\ngeometry: hyperbolic\norientable: no\n"), std::string::npos)
      << amphicosm.out;

  const struct {
    std::string name;
    std::string err;
  } unknown[] = {
      {"'m003(-3,2)'",
       "orvex-space-info: There is no census manifold \"m003(-3,2)\".  Nearest: m003(-3,1), m003(-3,4), "
       "m006(-3,2).\n"},
      {"''",
       "orvex-space-info: No census manifold was named.  For example: m003(-3,1), m003(-2,3), m007(3,1).\n"},
      {"'" + std::string(10240, 'x') + "'",
       "orvex-space-info: There is no census manifold \"" + std::string(64, 'x') + "...\".  Nearest: "},
      {"\"$(printf 'm003\\033[2J\\a')\"", "orvex-space-info: There is no census manifold \"m003?[2J?\"."},
      {"'" ORVEX_SOURCE_DIR "/data/spaces/hyperbolic/census/m003_-3_1.gen'",
       "There is no census manifold \"/"},
  };
  for (const auto& c : unknown) {
    SCOPED_TRACE(c.name.substr(0, 40));
    const ToolRun run = Tool("--census " + c.name);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_LT(run.err.size(), 300u);
  }
}

}  // namespace
