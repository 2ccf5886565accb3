// The census by name: the committed census file's catalogue, the lookup and
// the search the open dialog filters with, the answer to a name that names
// no manifold (hostile ones among them), a damaged census file, and a
// manifold loaded by name as its generator file loads.
#include "files/census.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "space/census_load.h"
#include "space/space.h"
#include "tests/support/temp_dir.h"

namespace orvex {
namespace {

const std::string kCensusFile = std::string(ORVEX_SOURCE_DIR) + "/data/census/closed_census.dat";

// Opens the census on the first call and keeps it until the program ends, so references and
// pointers to its manifolds stay valid from test to test. If opening throws, the static is not
// initialised and the next call tries again, so a test that needs the census fails with the
// reason.
const CensusCatalogue& Census() {
  static const CensusCatalogue census = [] {
    std::string error;
    std::optional<CensusCatalogue> opened = CensusCatalogue::Open(kCensusFile, error);
    if (!opened) throw std::runtime_error(error);
    return std::move(*opened);
  }();
  return census;
}

// The indices are positions in Manifolds(). Their order is kept, so comparing the names also
// checks the order of a search's results.
std::vector<std::string> Names(const std::vector<int>& indices) {
  std::vector<std::string> names;
  for (int i : indices) names.push_back(Census().Manifolds()[i].name);
  return names;
}

TEST(Census, HoldsTheWholeClosedCensusInOrder) {
  const std::vector<CensusManifold>& all = Census().Manifolds();
  // An assertion that ends the test, because the fixed positions read below would run past the end
  // of a shorter list.
  ASSERT_EQ(all.size(), 11048u);
  int orientable = 0;
  for (const CensusManifold& m : all) orientable += m.orientable;
  EXPECT_EQ(orientable, 11031);
  const CensusManifold& weeks = all.front();
  EXPECT_EQ(weeks.name, "m003(-3,1)");
  EXPECT_TRUE(weeks.orientable);
  EXPECT_EQ(weeks.index, 0);
  EXPECT_EQ(weeks.volume, "0.9427073628");
  EXPECT_EQ(weeks.homology, "Z/5 + Z/5");
  // The counts agree with Euler's formula for a polyhedron: 26 - 42 + 18 = 2.
  EXPECT_EQ(std::tie(weeks.vertices, weeks.edges, weeks.faces, weeks.elements, weeks.generators),
            std::make_tuple(26, 42, 18, 31, 4));
  // Position 11031 equals the number of orientable manifolds. The non-orientable ones, 11048 -
  // 11031 = 17 of them, have an index that starts again from 0.
  EXPECT_EQ(all[11031].name, "m018(1,0)");
  EXPECT_FALSE(all[11031].orientable);
  EXPECT_EQ(all[11031].index, 0);
  EXPECT_EQ(all.back().name, "m411(1,0)");
}

// Letter case and white space do not matter to the lookup, even inside the parentheses, but the
// rest must match in full: a bare "m003", a trailing "x" or a ".gen" ending finds nothing.
TEST(Census, FindsANameWrittenWithSpacesOrCapitals) {
  for (const char* name : {"m003(-3,1)", "M003(-3,1)", " m003( -3, 1 ) ", "m003(-3,1)\t"}) {
    const CensusManifold* found = Census().Find(name);
    // Stops here on a null result, since the next line dereferences it.
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->name, "m003(-3,1)");
  }
  ASSERT_NE(Census().Find("m003(-2,3)"), nullptr);
  EXPECT_EQ(Census().Find("m003(-2,3)")->name, "m003(-2,3)");  // the Meyerhoff manifold
  for (const char* name : {"", "m003", "m003(-3,2)", "m003(-3,1)x", "(-3,1)", "m003(-3,1).gen"})
    EXPECT_EQ(Census().Find(name), nullptr) << name;
}

// What a search lists: a name (or part of one), the start of a volume, a
// homology group or whole summands of one.
TEST(Census, SearchesListWhatTheyMatchInCensusOrder) {
  // A count of 0 switches off the size check for that row, as for "m004(", whose list is compared
  // in full further down.
  struct Case {
    std::string search;
    std::size_t count;
    std::vector<std::string> first;  // the first names listed
  };
  const Case cases[] = {
      {"", 11048, {"m003(-3,1)", "m003(-2,3)", "m007(3,1)"}},
      {"m003(-3,1)", 1, {"m003(-3,1)"}},
      {"M003(-3, 1)", 1, {"m003(-3,1)"}},
      {"m004(", 0, {}},  // filled in below: every m004 filling
      {"v3543", 0, {}},
      {"0.9427", 1, {"m003(-3,1)"}},
      {"0.98", 0, {}},
      {"no such", 0, {}},
      {std::string(100, 'm'), 0, {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> names = Names(Census().Search(c.search));
    if (c.count) {
      EXPECT_EQ(names.size(), c.count) << c.search;
    }
    // at() throws when the list is shorter than expected, which fails the test instead of reading
    // past the end.
    for (std::size_t i = 0; i < c.first.size(); i++) EXPECT_EQ(names.at(i), c.first[i]) << c.search;
  }
  // Each search lists exactly the manifolds it describes.
  const auto every = [](auto matches) {
    // Walks the catalogue from front to back, so comparing a search with this list checks its
    // order as well as its members.
    std::vector<std::string> names;
    for (const CensusManifold& m : Census().Manifolds())
      if (matches(m)) names.push_back(m.name);
    return names;
  };
  const std::vector<std::string> m004 = Names(Census().Search("m004("));
  // Two empty lists would compare equal, so the search must first be shown to find something.
  EXPECT_FALSE(m004.empty());
  EXPECT_EQ(m004, every([](const CensusManifold& m) { return m.name.starts_with("m004("); }));
  EXPECT_EQ(Names(Census().Search("v3543")),
            every([](const CensusManifold& m) { return m.name.starts_with("v3543("); }));
  // Volumes are matched as text from their first character: 2.02 and any further digits match,
  // 12.02 would not.
  const std::vector<std::string> volume = Names(Census().Search("2.02"));
  EXPECT_FALSE(volume.empty());
  EXPECT_EQ(volume, every([](const CensusManifold& m) { return m.volume.starts_with("2.02"); }));
  const std::vector<std::string> z5 = Names(Census().Search("Z/5"));
  // The four cases are the group alone, then first, last and in the middle of a sum. The " + "
  // around the summand keeps Z/50 from passing for Z/5, while "Z/5 + Z/50" still matches through
  // its first summand.
  EXPECT_EQ(z5, every([](const CensusManifold& m) {
              return m.homology == "Z/5" || m.homology.starts_with("Z/5 + ") ||
                     m.homology.ends_with(" + Z/5") || m.homology.find(" + Z/5 + ") != std::string::npos;
            }));
  EXPECT_EQ(z5.front(), "m003(-3,1)");  // Z/5 + Z/5
  EXPECT_EQ(z5.at(1), "m003(-2,3)");    // Z/5
  // Written in lower case and without spaces, this must still match "Z/5 + Z/5".
  const std::vector<std::string> z5z5 = Names(Census().Search("z/5+z/5"));
  EXPECT_EQ(z5z5.size(), 28u);
  EXPECT_EQ(z5z5.front(), "m003(-3,1)");
  EXPECT_EQ(std::find(z5z5.begin(), z5z5.end(), "s934(-1,4)"), z5z5.end()) << "Z/5 + Z/50 is not listed";
  // "0" also begins volumes such as 0.9427073628, so the list may hold more than the manifolds
  // with homology 0. The check is therefore that those are among the results, not that the lists
  // are equal.
  const std::vector<std::string> spheres = Names(Census().Search("0"));
  for (const std::string& name : every([](const CensusManifold& m) { return m.homology == "0"; }))
    EXPECT_NE(std::find(spheres.begin(), spheres.end(), name), spheres.end()) << name;
}

// A name that names nothing, an empty one and hostile ones get a clear
// answer with the nearest names; none of them is found or breaks anything.
TEST(Census, AnUnknownNameIsAnsweredWithTheNearestNames) {
  // Each name offered differs from the requested one in a single character.
  EXPECT_EQ(UnknownCensusNameText(Census(), "m003(-3,2)"),
            "There is no census manifold \"m003(-3,2)\".  Nearest: m003(-3,1), m003(-3,4), m006(-3,2).");
  // With nothing to compare against, the examples are the first three names in census order.
  EXPECT_EQ(UnknownCensusNameText(Census(), ""),
            "No census manifold was named.  For example: m003(-3,1), m003(-2,3), m007(3,1).");
  const std::string long_name(10 * 1024, 'v');
  // The explicit length 6 keeps the zero byte and the "x" after it; built from the pointer alone,
  // that string would end at "m003".
  const std::string hostile[] = {long_name,
                                 "m003\n(-3,1)\x1b[2J\x7f",
                                 "/etc/passwd",
                                 "../data/spaces/hyperbolic/census/m003_-3_1.gen",
                                 std::string("m003\0x", 6),
                                 "\xff\xfe m003"};
  for (const std::string& name : hostile) {
    EXPECT_EQ(Census().Find(name), nullptr);
    const std::string text = UnknownCensusNameText(Census(), name);
    EXPECT_TRUE(text.starts_with("There is no census manifold \"")) << text;
    EXPECT_LT(text.size(), 200u) << "a long name is cut short";
    // Where char is signed, bytes such as 0xff are negative and fail the lower bound; where it is
    // unsigned, they fail the upper one.
    for (char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "unprintable in " << text;
    EXPECT_NE(text.find("  Nearest: "), std::string::npos);
  }
}

TEST(Census, ADamagedCensusFileIsNamedAndNothingIsRead) {
  // Binary mode keeps the bytes as they are on disk, which the fixed offsets and the one-byte
  // changes of length below rely on.
  std::ifstream in(kCensusFile, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string good = bytes.str();
  testing::TempDir dir;
  std::string flipped = good;
  // Exclusive or with a nonzero value changes the byte whatever it held. Offset 40 lies beyond the
  // 24 bytes that the "header only" case keeps.
  flipped[40] = static_cast<char>(flipped[40] ^ 0x55);
  std::string count = good;
  count[8] = 0x01;  // one manifold fewer than the catalogue holds
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"magic", "ORVXCNS2" + good.substr(8)},
      {"header only", good.substr(0, 24)},
      {"truncated", good.substr(0, good.size() - 1)},
      {"longer", good + "x"},
      {"catalogue", flipped},
      {"count", count},
  };
  // The copies are written under one name in turn, and the same message is expected whatever the
  // damage.
  for (const auto& [what, contents] : damaged) {
    const std::string path = dir.Write("census.dat", contents);
    std::string error;
    EXPECT_FALSE(CensusCatalogue::Open(path, error)) << what;
    EXPECT_EQ(error, "The census file " + path + " is damaged.") << what;
  }
  // A file that is not there gets its own message, distinct from that for a damaged one.
  std::string error;
  EXPECT_FALSE(CensusCatalogue::Open((dir.Path() / "none.dat").string(), error));
  EXPECT_EQ(error, "Couldn't open the census file " + (dir.Path() / "none.dat").string() + ".");

  // A block that no longer inflates is told when its manifold is read.
  std::string block = good;
  // The byte ten from the end belongs to the last manifold's data, so opening still succeeds and
  // the trouble shows when back() is read.
  block[block.size() - 10] = static_cast<char>(block[block.size() - 10] ^ 0x55);
  const std::string path = dir.Write("block.dat", block);
  std::optional<CensusCatalogue> census = CensusCatalogue::Open(path, error);
  ASSERT_TRUE(census);
  // The message left in error here is compared with the text of the load's failure box below.
  EXPECT_FALSE(census->GeneratorText(census->Manifolds().back(), error));
  EXPECT_EQ(error, "The census file " + path + " cannot be read.");
  NoLoadProgress progress;
  // std::get throws if the load succeeded after all, which fails the test.
  LoadFailure failure = std::get<LoadFailure>(LoadCensusManifold(
      *census, census->Manifolds().back(), kOpenGLReaders, BeamPrecision::Double, progress));
  EXPECT_FALSE(failure.cancelled);
  EXPECT_EQ(failure.box.caption, "File Error");
  EXPECT_EQ(failure.box.text, error);
  EXPECT_TRUE(census->GeneratorText(census->Manifolds().front(), error)) << "the other blocks still read";
}

// The Weeks manifold by name: its generator text is the shipped sample's
// generators, and it loads as the file does, titled by its name.
TEST(Census, AManifoldLoadsByNameAsItsGeneratorFileDoes) {
  const CensusManifold& weeks = *Census().Find("m003(-3,1)");
  std::string error;
  const std::optional<std::string> text = Census().GeneratorText(weeks, error);
  ASSERT_TRUE(text) << error;
  // The text begins with the cutoff radius on a line of its own, followed by the generators'
  // entries.
  EXPECT_TRUE(text->starts_with("1.7049403140838386\n0.05787686781374965 0.9386115579448715 ")) << *text;
  EXPECT_TRUE(text->ends_with(" 1.5892625206978304\n\n"));

  NoLoadProgress progress;
  LoadResult result = LoadCensusManifold(Census(), weeks, kOpenGLReaders, BeamPrecision::Double, progress);
  // The streamed message is evaluated only when the assertion fails, so std::get<LoadFailure> does
  // not throw after a successful load.
  ASSERT_TRUE(std::holds_alternative<LoadedSpace>(result)) << std::get<LoadFailure>(result).box.text;
  const LoadedSpace& space = std::get<LoadedSpace>(result);
  EXPECT_EQ(space.data.geometry, Hyperbolic);
  EXPECT_EQ(space.data.Count(), weeks.elements);
  const DomainSummary summary = space.domain->Summary();
  EXPECT_EQ(summary.outcome, DomainOutcome::Polyhedron);
  EXPECT_EQ(std::tie(summary.vertices, summary.edges, summary.faces, summary.unmatedFaces),
            std::make_tuple(26, 42, 18, 0));
  EXPECT_TRUE(space.notices.empty());
  // SpaceTitleFromPath drops the last four characters of the file name, so the path given to a
  // census space must carry a four-character ending after the manifold's name for the title to
  // come out whole.
  EXPECT_EQ(SpaceTitleFromPath(space.path), "m003(-3,1)");
}

}  // namespace
}  // namespace orvex
