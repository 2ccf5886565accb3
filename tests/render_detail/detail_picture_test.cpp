// The picture a frame draws from what can reach a pixel centre, against
// the full drawing of the same view (every triangle of every visible tile):
// fillings, a census manifold, the long view and spherical spaces, fog on
// and off, stereo, both complete editions.  A user must not tell them apart: the
// mean colours of 8x8 blocks differ by at most 2 levels on average, the
// non-black pixels number the same within 3%, and nothing that covers a 2x2
// square in the full drawing is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/render/render.h"

namespace orvex {
namespace {

struct DetailCase {
  const char* name;
  const char* file;  // under the source tree
  RenderEdition edition;
  bool fog, backHemisphere;
  Flight flight;
  bool stereo = false;
};

void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }

struct Difference {
  double blockMean = 0;      // mean over 8x8 blocks and channels of the difference of their means
  double nonBlackRatio = 0;  // non-black pixels, fast over full
  int goneSquares = 0;       // 2x2 squares lit in the full picture and black in the fast one
  int fullNonBlack = 0;
};

bool Black(const Picture& p, int x, int y) {
  const unsigned char* c = &p.pixels[(std::size_t(y) * p.width + x) * 3];
  return c[0] == 0 && c[1] == 0 && c[2] == 0;
}

Difference Compare(const Picture& full, const Picture& fast) {
  Difference d;
  int blocks = 0, fastNonBlack = 0;
  for (int by = 0; by + 8 <= full.height; by += 8)
    for (int bx = 0; bx + 8 <= full.width; bx += 8) {
      for (int channel = 0; channel < 3; channel++) {
        double a = 0, b = 0;
        for (int y = by; y < by + 8; y++)
          for (int x = bx; x < bx + 8; x++) {
            const std::size_t i = (std::size_t(y) * full.width + x) * 3 + channel;
            a += full.pixels[i];
            b += fast.pixels[i];
          }
        d.blockMean += std::fabs(a - b) / 64;
      }
      blocks += 3;
    }
  d.blockMean /= blocks;
  for (int y = 0; y < full.height; y++)
    for (int x = 0; x < full.width; x++) {
      d.fullNonBlack += !Black(full, x, y);
      fastNonBlack += !Black(fast, x, y);
    }
  d.nonBlackRatio = d.fullNonBlack ? double(fastNonBlack) / d.fullNonBlack : 1;
  for (int y = 0; y + 1 < full.height; y++)
    for (int x = 0; x + 1 < full.width; x++) {
      bool gone = true;
      for (int k = 0; k < 4 && gone; k++)
        gone = !Black(full, x + k % 2, y + k / 2) && Black(fast, x + k % 2, y + k / 2);
      d.goneSquares += gone;
    }
  return d;
}

class DetailPicture : public ::testing::TestWithParam<DetailCase> {
 protected:
  // The programs find their textures under the folder they start in.
  void SetUp() override { std::filesystem::current_path(std::string(ORVEX_BINARY_DIR) + "/data"); }
  Picture Render(bool fullDetail) {
    const DetailCase& c = GetParam();
    RenderRequest request;
    request.width = request.height = 480;
    request.edition = c.edition;
    request.spaceFile = std::string(ORVEX_SOURCE_DIR) + "/" + c.file;
    request.fog = c.fog;
    request.backHemisphere = c.backHemisphere;
    request.stereo = c.stereo;
    request.flight = c.flight;
    request.fullDetail = fullDetail;
    std::string error;
    Picture picture = RenderPicture(request, error);
    EXPECT_TRUE(error.empty()) << error;
    return picture;
  }
};

TEST_P(DetailPicture, CannotBeToldFromTheFullDrawing) {
  const Picture full = Render(true), fast = Render(false);
  ASSERT_EQ(full.width, 480);
  ASSERT_EQ(fast.width, full.width);
  ASSERT_EQ(fast.pixels.size(), full.pixels.size());
  const Difference d = Compare(full, fast);
  EXPECT_GT(d.fullNonBlack, 0) << "a black picture would match trivially";
  EXPECT_LE(d.blockMean, 2.0);
  EXPECT_NEAR(d.nonBlackRatio, 1.0, 0.03);
  EXPECT_EQ(d.goneSquares, 0);
  std::printf("%s: blocks %.3f levels, non-black %.4f of %d, gone squares %d\n", GetParam().name, d.blockMean,
              d.nonBlackRatio, d.fullNonBlack, d.goneSquares);
}

constexpr RenderEdition kGL = RenderEdition::CompleteGL, kD3D = RenderEdition::CompleteD3D;
constexpr const char* kFilling12 = "tests/space_domain/fillings/m003_-12_1.gen";
constexpr const char* kFilling24 = "tests/e2e_loading/m003_-24_1.gen";
constexpr const char* kWeeks = "data/spaces/hyperbolic/census/m003_-3_1.gen";
constexpr const char* kLongView = "data/spaces/flat/CubeTorusLongView.gen";
constexpr const char* kDodecahedral = "data/spaces/spherical/PoincareDodecahedralSpace.mat";
constexpr Flight kTurned{0.1, 20, 10, 5};

INSTANTIATE_TEST_SUITE_P(
    Views, DetailPicture,
    ::testing::Values(DetailCase{"FillingGL", kFilling12, kGL, false, false, kTurned},
                      DetailCase{"FillingGLFog", kFilling12, kGL, true, false, kTurned},
                      DetailCase{"FillingD3D", kFilling12, kD3D, false, false, kTurned},
                      DetailCase{"FillingD3DFog", kFilling12, kD3D, true, false, kTurned},
                      DetailCase{"FillingGLStereo", kFilling12, kGL, true, false, kTurned, true},
                      DetailCase{"FillingD3DStereo", kFilling12, kD3D, false, false, kTurned, true},
                      DetailCase{"LargeFillingGL", kFilling24, kGL, false, false, {}},
                      DetailCase{"LargeFillingD3D", kFilling24, kD3D, false, false, {}},
                      DetailCase{"CensusGL", kWeeks, kGL, false, false, kTurned},
                      DetailCase{"CensusD3DFog", kWeeks, kD3D, true, false, kTurned},
                      DetailCase{"LongViewGL", kLongView, kGL, false, false, kTurned},
                      DetailCase{"LongViewD3DFog", kLongView, kD3D, true, false, kTurned},
                      DetailCase{"SphereGL", kDodecahedral, kGL, true, false, kTurned},
                      DetailCase{"SphereD3DBackHemisphere", kDodecahedral, kD3D, false, true, kTurned}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvex
