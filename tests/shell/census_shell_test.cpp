// The census by name in the complete editions, through the recording
// backend: File > Open Census Manifold... (a table of searches and what
// they list, the manifold chosen opening in the background, titled by its
// name; Cancel; the last search offered again), --census NAME at start-up
// (unknown, empty and hostile names: one box with the nearest names, and
// the program starts without a space), Cancel on a census manifold's
// progress dialog, and View > Space Info....
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/census.h"
#include "shell/complete.h"
#include "shell/complete_d3d.h"
#include "shell/complete_gl.h"
#include "shell/resources.h"
#include "shell/space_load.h"
#include "space/space.h"
#include "tests/shell/shell_fixture.h"

namespace orvex::testing {
namespace {

using namespace platform;
using ::testing::ElementsAre;

class CensusShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseCensusFile(std::string(ORVEX_SOURCE_DIR) + "/data/census/closed_census.dat");
  }
  void TearDown() override {
    ShellTest::TearDown();
    UseCensusFile("");
  }
  // The user opens the dialog, types each text in turn and chooses the
  // listed row at `choose` (nullopt: cancels).
  std::function<void()> OpenCensus(std::vector<std::string> typed, std::optional<std::size_t> choose) {
    return [this, typed, choose] {
      backend_->searchListAnswers.push_back({typed, choose});
      Choose(kCommandOpenCensus);
    };
  }
  std::vector<std::string> ListedNames(const std::vector<int>& rows, std::size_t most = 3) {
    std::string error;
    const CensusCatalogue& census = *TheCensus(error);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < std::min(most, rows.size()); i++)
      names.push_back(census.Manifolds()[std::size_t(rows[i])].name);
    return names;
  }
  std::vector<RecordedBox> Boxes(const char* caption) {
    std::vector<RecordedBox> boxes;
    for (const RecordedBox& box : backend_->boxes)
      if (box.caption == caption) boxes.push_back(box);
    return boxes;
  }
};

TEST_F(CensusShellTest, TheDialogListsWhatIsTypedAndOpensTheChoiceTitledByItsName) {
  std::string title;
  int count = 0;
  Run({OpenCensus({"m004(", "v3543", "2.02", "Z/5", "m003(-2", "no such", "m003(-3, 1)"}, 0), [&] {
         title = GetWindowText(theMainWindow);
         count = theNumMatrices;
       }});
  ASSERT_EQ(backend_->searchListDialogs.size(), 1u);
  const RecordedSearchList& dialog = backend_->searchListDialogs[0];
  EXPECT_NE(dialog.owner, nullptr);
  EXPECT_EQ(dialog.caption, "Open Census Manifold");
  EXPECT_EQ(dialog.okText, "Open");
  EXPECT_THAT(dialog.columns, ElementsAre("Name", "Volume", "Homology"));
  EXPECT_EQ(dialog.rows, 11048u);
  EXPECT_EQ(dialog.initialText, "");
  struct Listing {
    const char* text;
    std::size_t count;
    std::vector<std::string> first;
  };
  const Listing expected[] = {
      {"", 11048, {"m003(-3,1)", "m003(-2,3)", "m007(3,1)"}},
      {"m004(", 0, {"m004(6,1)", "m004(1,2)", "m004(3,2)"}},
      {"v3543", 0, {}},
      {"2.02", 0, {}},
      {"Z/5", 0, {"m003(-3,1)", "m003(-2,3)", "m003(-4,3)"}},
      {"m003(-2", 0, {"m003(-2,3)"}},
      {"no such", 0, {}},
      {"m003(-3, 1)", 1, {"m003(-3,1)"}},
  };
  ASSERT_EQ(dialog.listings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); i++) {
    const auto& [text, rows] = dialog.listings[i];
    SCOPED_TRACE(text);
    EXPECT_EQ(text, expected[i].text);
    if (expected[i].count) {
      EXPECT_EQ(rows.size(), expected[i].count);
    }
    if (!expected[i].first.empty()) {
      EXPECT_EQ(ListedNames(rows, expected[i].first.size()), expected[i].first);
    }
    EXPECT_EQ(rows.empty(), std::string(text) == "no such");
  }
  EXPECT_EQ(dialog.chosen, 0);
  EXPECT_EQ(title, "m003(-3,1)");
  EXPECT_EQ(count, 31);
  EXPECT_EQ(theCensusSearch, "m003(-3, 1)");
  EXPECT_TRUE(backend_->boxes.empty());
}

// Cancel changes nothing but the search, which the next opening offers;
// a search that lists nothing opens nothing.
TEST_F(CensusShellTest, CancelKeepsTheSpaceAndTheSearchIsOfferedAgain) {
  std::string titleAfterCancel;
  int countBefore = 0, countAfterCancel = 0;
  Run({[this] {
         backend_->openFileAnswers.push_back(SamplePath("flat/CubeTorus.gen"));
         Choose(kCommandOpen);
       },
       [&] { countBefore = theNumMatrices; }, OpenCensus({"m003(-2,3)"}, std::nullopt),
       OpenCensus({"nothing at all"}, 0),
       [&] {
         titleAfterCancel = GetWindowText(theMainWindow);
         countAfterCancel = theNumMatrices;
       },
       OpenCensus({}, 0)});
  ASSERT_EQ(backend_->searchListDialogs.size(), 3u);
  EXPECT_EQ(backend_->searchListDialogs[0].chosen, std::nullopt);
  EXPECT_EQ(backend_->searchListDialogs[1].initialText, "m003(-2,3)");
  EXPECT_EQ(backend_->searchListDialogs[1].chosen, std::nullopt) << "nothing listed to choose";
  EXPECT_EQ(titleAfterCancel, "CubeTorus");
  EXPECT_EQ(countAfterCancel, countBefore);
  EXPECT_GT(countBefore, 1);
  // The third opening offers "nothing at all": Enter chooses nothing.
  EXPECT_EQ(backend_->searchListDialogs[2].initialText, "nothing at all");
  EXPECT_EQ(backend_->searchListDialogs[2].chosen, std::nullopt);
  EXPECT_TRUE(backend_->boxes.empty());
}

// --census NAME at start-up: a manifold opens as from the dialog; a name
// the census does not hold is one box, and the program starts without a
// space, as with a file that cannot be read.
TEST_F(CensusShellTest, ACensusNameOnTheCommandLineOpensOrIsAnsweredInABox) {
  std::string title;
  Run({[&] { title = GetWindowText(theMainWindow); }}, nullptr, nullptr, "M003(-2,3)");
  EXPECT_EQ(title, "m003(-2,3)");
  EXPECT_TRUE(backend_->boxes.empty());

  const std::string hostile[] = {"m003(-3,2)",
                                 "",
                                 std::string(10240, 'x'),
                                 "m003\x1b[2J\a",
                                 "/etc/passwd",
                                 SamplePath("hyperbolic/census/m003_-3_1.gen")};
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name.substr(0, 40));
    ResetForNextRun();
    UseCensusFile(std::string(ORVEX_SOURCE_DIR) + "/data/census/closed_census.dat");
    backend_->boxes.clear();
    int count = -1;
    Run({[&] {
          title = GetWindowText(theMainWindow);
          count = theNumMatrices;
        }},
        nullptr, nullptr, name.c_str());
    EXPECT_EQ(title, "Orvex (OpenGL)");
    EXPECT_EQ(count, 0);
    ASSERT_EQ(backend_->boxes.size(), 1u);
    EXPECT_EQ(backend_->boxes[0].caption, "File Error");
    std::string error;
    EXPECT_EQ(backend_->boxes[0].text, UnknownCensusNameText(*TheCensus(error), name));
  }
  EXPECT_EQ(backend_->boxes[0].text.rfind("There is no census manifold \"/", 0), 0u);
}

TEST_F(CensusShellTest, WithoutACensusFileTheDialogAndTheNameSayWhy) {
  UseCensusFile(std::string(ORVEX_SOURCE_DIR) + "/data/census/none.dat");
  Run({OpenCensus({"m003(-3,1)"}, 0)}, nullptr, nullptr, "m003(-3,1)");
  EXPECT_TRUE(backend_->searchListDialogs.empty());
  ASSERT_EQ(backend_->boxes.size(), 2u);
  for (const RecordedBox& box : backend_->boxes)
    EXPECT_EQ(box, (RecordedBox{"File Error", "Couldn't open the census file " +
                                                  std::string(ORVEX_SOURCE_DIR) + "/data/census/none.dat."}));
}

// A manifold whose part of the census file cannot be read is a failed
// load: one box, and the current space stays.
TEST_F(CensusShellTest, AManifoldThatCannotBeReadIsABoxAndTheSpaceStays) {
  std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/data/census/closed_census.dat", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  bytes[bytes.size() - 10] = static_cast<char>(bytes[bytes.size() - 10] ^ 0x55);  // the last block
  const std::string damaged = startDirectory_.Write("damaged.dat", bytes);
  UseCensusFile(damaged);
  std::string title;
  Run({[this] {
         backend_->openFileAnswers.push_back(SamplePath("flat/CubeTorus.gen"));
         Choose(kCommandOpen);
       },
       OpenCensus({"m411(1,0)"}, 0), [&] { title = GetWindowText(theMainWindow); }});
  EXPECT_EQ(title, "CubeTorus");
  EXPECT_THAT(backend_->boxes,
              ElementsAre(RecordedBox{"File Error", "The census file " + damaged + " cannot be read."}));
}

// A census manifold's load shows its progress past the delay, named by the
// manifold, and Cancel keeps the current space.
TEST_F(CensusShellTest, CancelOnACensusManifoldsProgressKeepsTheSpace) {
  settleLoads_ = false;
  std::atomic<bool> stopped{false};
  std::string path;
  SetSpaceLoadWork([&](const std::string& loaded, LoadProgress& progress) -> LoadResult {
    path = loaded;
    while (progress.Proceed(LoadPhase::Listing, 7)) std::this_thread::yield();
    stopped = true;
    return LoadFailure{true, {}};
  });
  bool cancelled = false;
  std::vector<std::function<void()>> steps{OpenCensus({"m003(-3,1)"}, 0)};
  for (int i = 0; i < 30; i++) steps.push_back([] {});
  steps.push_back([&] { cancelled = backend_->CancelProgress(); });
  steps.push_back([] { WaitForSpaceLoadWork(); });
  steps.push_back([] {});
  std::string title;
  steps.push_back([&] { title = GetWindowText(theMainWindow); });
  Run(steps);
  EXPECT_EQ(path, "m003(-3,1).gen");
  ASSERT_EQ(backend_->progressDialogs.size(), 1u);
  EXPECT_EQ(backend_->progressDialogs[0].caption, "Opening m003(-3,1)");
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(SpaceLoadRunning());
  EXPECT_EQ(title, "Orvex (OpenGL)");
  EXPECT_TRUE(backend_->boxes.empty());
}

// View > Space Info...: the facts orvex-space-info prints, for nothing, a
// file and a census manifold, in both complete editions.
TEST_F(CensusShellTest, SpaceInfoShowsTheCurrentSpacesFacts) {
  const std::string torus = SamplePath("flat/CubeTorus.gen");
  for (const Edition* edition : {&CompleteGLEdition(), &CompleteD3DEdition()}) {
    ResetForNextRun();
    UseCensusFile(std::string(ORVEX_SOURCE_DIR) + "/data/census/closed_census.dat");
    backend_->boxes.clear();
    Run({[this] { Choose(kCommandSpaceInfo); },
         [&] {
           backend_->openFileAnswers.push_back(torus);
           Choose(kCommandOpen);
         },
         [this] { Choose(kCommandSpaceInfo); }, OpenCensus({"m018(1,0)"}, 0),
         [this] { Choose(kCommandSpaceInfo); }},
        nullptr, edition);
    const std::vector<RecordedBox> boxes = Boxes("Space Info");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "No space is open.");
    EXPECT_EQ(boxes[1].text.rfind("file: " + torus + "\ngeometry: flat\norientable: yes\n", 0), 0u)
        << boxes[1].text;
    EXPECT_NE(
        boxes[1].text.find("\ndomain: polyhedron\nvertices: 8\nedges: 12\nfaces: 6\nunmated faces: 0\n"),
        std::string::npos)
        << boxes[1].text;
    EXPECT_EQ(boxes[2].text.rfind("name: m018(1,0)\ngeometry: hyperbolic\norientable: no\n", 0), 0u)
        << boxes[2].text;
    EXPECT_NE(boxes[2].text.find("\nunmated faces: 0\nvolume: "), std::string::npos) << boxes[2].text;
  }
}

}  // namespace
}  // namespace orvex::testing
