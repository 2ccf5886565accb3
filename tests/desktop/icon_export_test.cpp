// The icon theme's pictures: an icon group's own image where it has that
// size, the next larger one scaled down, the largest scaled up; a drawing
// at any size taken as drawn; the PNG read back as written.
#include "desktop/icons/icon_export.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "tests/support/temp_dir.h"

namespace {

using orvex::platform::Icon;
using orvex::platform::IconImage;

IconImage Plain(int size, std::uint32_t colour) {
  return {size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), colour)};
}

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

TEST(IconExport, EachSizeFromTheGroupsNearestImage) {
  const Icon group{"Test", {Plain(32, kRed), Plain(16, kGreen), Plain(20, kBlue)}};
  struct Case {
    int size;
    std::uint32_t colour;
  };
  // 16 and 20 are the group's own; 18 comes down from 20, 24 from 32; 48
  // and 256 go up from 32.
  for (const Case& c : {Case{16, kGreen}, Case{18, kBlue}, Case{20, kBlue}, Case{24, kRed}, Case{32, kRed},
                        Case{48, kRed}, Case{256, kRed}}) {
    SCOPED_TRACE(c.size);
    const IconImage image = orvex::icons::FromGroup(group, c.size);
    ASSERT_EQ(image.width, c.size);
    ASSERT_EQ(image.height, c.size);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(c.size * c.size));
    EXPECT_EQ(image.pixels[image.pixels.size() / 2], c.colour);
  }
  const Icon broken{"Broken", {IconImage{8, 8, {}}}};  // no pixels
  EXPECT_EQ(orvex::icons::FromGroup(broken, 16).width, 0);
  EXPECT_EQ(orvex::icons::FromGroup(Icon{}, 16).width, 0);
}

TEST(IconExport, WritesThePictureAsPng) {
  orvex::testing::TempDir dir;
  IconImage image = Plain(4, 0x00000000u);  // transparent but for one pixel
  image.pixels[5] = kBlue;
  const auto path = dir.Path() / "hicolor" / "4x4" / "apps" / "test.png";
  ASSERT_TRUE(orvex::icons::WritePng(image, path));
  QImage back(QString::fromStdString(path.string()));
  ASSERT_EQ(back.size(), QSize(4, 4));
  EXPECT_EQ(back.pixel(1, 1), kBlue);
  EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
  EXPECT_FALSE(orvex::icons::WritePng(IconImage{4, 4, {}}, path)) << "an image without its pixels";
}

TEST(IconExport, ADrawingIsTakenAsDrawn) {
  const orvex::icons::Drawing drawing =
      orvex::icons::DrawingOf(+[](int size) { return Plain(size, kGreen); });
  EXPECT_EQ(drawing(64).width, 64);
  EXPECT_EQ(drawing(64).pixels[0], kGreen);
}

}  // namespace
