// Loading a space as the worker does: no box is shown while loading, a
// failure comes back as the box to show, the progress sees every phase and
// stops the work in any of them, and the loaded space installs in one step
// with its notices.
#include "space/load.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recording_backend.h"
#include "space/space.h"
#include "tests/support/temp_dir.h"

namespace orvex {
namespace {

using platform::RecordedBox;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string Sample(const std::string& name) { return std::string(ORVEX_SOURCE_DIR) + "/data/spaces/" + name; }

// Records every call; stops the work at the first call in `stopIn`.
class RecordingProgress final : public LoadProgress {
 public:
  explicit RecordingProgress(std::optional<LoadPhase> stopIn = std::nullopt) : stopIn_(stopIn) {}
  bool Proceed(LoadPhase phase, std::int64_t count) override {
    calls.push_back({phase, count});
    return phase != stopIn_;
  }
  struct Call {
    LoadPhase phase;
    std::int64_t count;
  };
  std::vector<Call> calls;

 private:
  std::optional<LoadPhase> stopIn_;
};

LoadFailure Failure(const LoadResult& result) {
  const LoadFailure* failure = std::get_if<LoadFailure>(&result);
  EXPECT_NE(failure, nullptr) << "the load succeeded";
  return failure ? *failure : LoadFailure{};
}

TEST(LoadSpace, FailuresComeBackAsTheirBoxAndNoneIsShown) {
  platform::ScopedRecordingBackend backend;
  testing::TempDir dir;
  const struct {
    std::string path;
    std::string text;
  } cases[] = {
      {dir.Write("space.txt", "5"),
       "Can't open \"space.txt\": a space file's name ends in \"gen\" (a generator file) or \"mat\" (a "
       "matrix "
       "file)."},
      {dir.Write("bad.gen", "x"), "Couldn't read cutoff radius.\nbad.gen, line 1: `x` is not a number"},
      {dir.Write("BAD.MAT", "1 2 3"), "File must contain 4x4 matrices.\nBAD.MAT"},
      {(dir.Path() / "missing.Gen").string(), "Couldn't open file.\nmissing.Gen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    NoLoadProgress progress;
    const LoadFailure failure = Failure(LoadSpace(c.path, kOpenGLReaders, BeamPrecision::Double, progress));
    EXPECT_FALSE(failure.cancelled);
    EXPECT_EQ(failure.box.text, c.text);
    EXPECT_EQ(failure.box.caption, "File Error");
  }
  EXPECT_THAT(backend->boxes, IsEmpty());
}

// A stop asked for in any phase ends the load, cancelled and without a box.
TEST(LoadSpace, TheProgressSeesEveryPhaseAndStopsTheLoadInAny) {
  platform::ScopedRecordingBackend backend;
  const std::string path = Sample("hyperbolic/SeifertWeberSpace.gen");
  RecordingProgress watching;
  const LoadResult result = LoadSpace(path, kOpenGLReaders, BeamPrecision::Double, watching);
  ASSERT_TRUE(std::holds_alternative<LoadedSpace>(result));
  for (LoadPhase phase : {LoadPhase::Reading, LoadPhase::Listing, LoadPhase::Building}) {
    SCOPED_TRACE(static_cast<int>(phase));
    bool seen = false;
    for (const auto& call : watching.calls) seen |= call.phase == phase;
    EXPECT_TRUE(seen);
    RecordingProgress stopping(phase);
    const LoadFailure failure = Failure(LoadSpace(path, kOpenGLReaders, BeamPrecision::Double, stopping));
    EXPECT_TRUE(failure.cancelled);
    EXPECT_EQ(stopping.calls.back().phase, phase) << "the work went on past the stop";
  }
  EXPECT_THAT(backend->boxes, IsEmpty());
}

// The domain's box waits for the installation, which makes the space the
// current one as the synchronous road does.
TEST(LoadSpace, ALoadedSpaceInstallsWithItsNotices) {
  platform::ScopedRecordingBackend backend;
  NoLoadProgress progress;
  LoadResult result =
      LoadSpace(Sample("spherical/ThreeSphere.mat"), kOpenGLReaders, BeamPrecision::Double, progress);
  ASSERT_TRUE(std::holds_alternative<LoadedSpace>(result));
  EXPECT_THAT(backend->boxes, IsEmpty());
  InstallLoadedSpace(std::move(std::get<LoadedSpace>(result)));
  EXPECT_EQ(theNumMatrices, 1);
  EXPECT_THAT(backend->boxes,
              ElementsAre(RecordedBox{
                  "Dirichlet Domain",
                  "This space is simply connected, so the Dirichlet domain is the whole space."}));

  backend->boxes.clear();
  result =
      LoadSpace(Sample("hyperbolic/SeifertWeberSpace.gen"), kOpenGLReaders, BeamPrecision::Double, progress);
  ASSERT_TRUE(std::holds_alternative<LoadedSpace>(result));
  const int count = std::get<LoadedSpace>(result).data.Count();
  InstallLoadedSpace(std::move(std::get<LoadedSpace>(result)));
  EXPECT_EQ(theNumMatrices, count);
  EXPECT_EQ(theGeometry, Hyperbolic);
  ASSERT_TRUE(theDirichletDomain);
  EXPECT_EQ(theDirichletDomain->Summary().faces, 12);
  EXPECT_THAT(backend->boxes, IsEmpty());
  FreeSpace();
}

}  // namespace
}  // namespace orvex
