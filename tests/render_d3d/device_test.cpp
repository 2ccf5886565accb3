// The Direct3D edition's device handling on our layer: the hardware levels
// tried in turn, the texture slots and their boxes, the result convention
// and the fog colour dialog.  The rebuilds run inside the program
// (edition_test.cpp).
#include "render_d3d/device.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "d3d/d3d_testing.h"
#include "files/data_files.h"
#include "space/exception.h"
#include "tests/render_d3d/d3d_fixture.h"

namespace orvex::render_d3d {
namespace {

using platform::RecordedBox;

// Adds texture files and call counting to the shared fixture. The files have to be written before
// InitGraphics runs, because that is when the texture slots are filled.
class D3DDevice : public testing::D3DTest {
 protected:
  void WriteAllTextures() {
    WriteTexture("EarthColor.bmp", 10, 20, 30);
    WriteGreyTexture("EarthGrey.bmp", 40);
    WriteTexture("Beam.bmp", 50, 60, 70);
    WriteTexture("Spaceship.bmp", 80, 90, 100);
  }
  // Counts exact matches of the whole recorded string; each comparison adds 0 or 1.
  int Count(const char* call) {
    int n = 0;
    for (const std::string& c : backend_->glCalls) n += c == call;
    return n;
  }
  // Named where it was looked for, with '/'.
  static std::string TextureBox(const char* file) {
    return "Couldn't load texture from file " + FindDataFile(std::string("Textures\\") + file) +
           ".  Most likely the file is missing or your graphics card lacks sufficient memory.";
  }
};

TEST_F(D3DDevice, TriesTheHardwareLevelsInTurnAndFailsWithTheThirdCode) {
  WriteAllTextures();
  struct Case {
    std::optional<unsigned> offered;
    int contextsMade;
    d3d::HRESULT result;
  };
  using namespace d3d::testing;
  // Each level tried makes one context, so the count tells how far the search went. With
  // kLevelRaster | kLevel2D the first try fails and the second succeeds, giving 2; with 0 all
  // three fail and the last code is returned.
  const Case cases[] = {
      {kLevelTL | kLevelRaster | kLevel2D, 1, 0},
      {kLevelRaster | kLevel2D, 2, 0},
      {kLevel2D, 3, 0},
      {std::nullopt, 3, 0},  // Mesa's software renderer: the software level
      {0, 3, d3d::D3DXERR_NODIRECT3DDEVICEAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered ? int(*c.offered) : -1);
    PretendMachineLevels(c.offered);
    // The recorded calls pile up across cases, so the count is only right if the list starts
    // empty.
    backend_->glCalls.clear();
    EXPECT_EQ(InitGraphics(), c.result);
    EXPECT_EQ(Count("wglCreateContext"), c.contextsMade);
    EXPECT_EQ(theContext != nullptr, c.result == 0);
    // One comparison serves both outcomes: every slot is filled on success and every slot is null
    // on failure.
    for (d3d::IDirectDrawSurface7* texture : theTextures) EXPECT_EQ(texture != nullptr, c.result == 0);
    // Runs after the failed case too, so shutting down must also work when no context or texture
    // exists.
    ShutDownGraphics();
    EXPECT_EQ(theContext, nullptr);
    for (d3d::IDirectDrawSurface7* texture : theTextures) EXPECT_EQ(texture, nullptr);
  }
  // Even the failing case shows no box: InitGraphics only returns its code, and ShowD3DXError
  // turns a code into a box.
  EXPECT_TRUE(backend_->boxes.empty());

  ShowD3DXError(d3d::D3DXERR_NODIRECT3DDEVICEAVAILABLE);
  EXPECT_EQ(backend_->boxes, (std::vector<RecordedBox>{{"D3DX Error", "D3DXERR_NODIRECT3DDEVICEAVAILABLE"}}));
}

TEST_F(D3DDevice, AMissingAndABrokenTextureAreOneBoxAndAbsentSlots) {
  WriteAllTextures();
  std::filesystem::remove(dir_.Path() / "Textures" / "Beam.bmp");
  dir_.Write("Textures/EarthGrey.bmp", "BM not a bitmap");
  // Unusable textures do not make InitGraphics fail; it still returns 0 and leaves their slots
  // null.
  StartGraphics();
  // The broken file is named where it was found, the missing one where it
  // was looked for first: in the start-up directory.
  EXPECT_EQ(TextureBox("Beam.bmp"), "Couldn't load texture from file " +
                                        (dir_.Path() / "Textures" / "Beam.bmp").string() +
                                        ".  Most likely the file is missing or your graphics card lacks "
                                        "sufficient memory.");
  ASSERT_EQ(backend_->boxes.size(), 1u) << "one box for both";
  EXPECT_EQ(backend_->boxes[0].caption, "Texture Failure");
  const std::string& text = backend_->boxes[0].text;
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the text begins with this string. What follows it is left open up to the ending checked below.
  EXPECT_EQ(
      text.rfind("Couldn't load textures from 2 files.  Most likely the files are missing or your graphics "
                 "card lacks sufficient memory.\nNot found: Beam.bmp. Looked for in:\n    " +
                     (dir_.Path() / "Textures").string() + "\n",
                 0),
      0u)
      << text;
  const std::string broken = "\nCannot be read: " + (dir_.Path() / "Textures" / "EarthGrey.bmp").string();
  // Taking the smaller length keeps the start of substr from wrapping below zero when the text is
  // shorter than the expected ending.
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), broken.size())), broken) << text;
  EXPECT_NE(theTextures[kEarthColorSlot], nullptr);
  EXPECT_EQ(theTextures[kEarthGreySlot], nullptr);
  EXPECT_EQ(theTextures[kBeamSlot], nullptr);
  EXPECT_NE(theTextures[kSpaceshipSlot], nullptr);
}

TEST_F(D3DDevice, CheckResultThrowsTheCodesTextForFailuresOnly) {
  EXPECT_NO_THROW(CheckResult(0));
  // A positive HRESULT is a success code as well, so testing for nonzero would be wrong; only
  // negative values throw.
  EXPECT_NO_THROW(CheckResult(1));
  try {
    CheckResult(d3d::DDERR_SURFACELOST);
    ADD_FAILURE() << "no exception";
  } catch (CException* e) {
    EXPECT_STREQ(e->GetErrorText(), "DDERR_SURFACELOST");
    delete e;  // frees the owned text (the leak checker would tell)
  }
  try {
    // The top bit makes this value negative, hence a failure, but it has no known name, so the
    // text falls back to the number in hexadecimal.
    CheckResult(static_cast<d3d::HRESULT>(0x80001234u));
    ADD_FAILURE() << "no exception";
  } catch (CException* e) {
    EXPECT_STREQ(e->GetErrorText(), "Unrecognized error: 0x80001234");
    delete e;
  }
}

TEST_F(D3DDevice, TheFogColourDialogStartsFromTheFogColourAndKeepsTheCustomColours) {
  theFogColor = 0xFF123456;
  backend_->colorAnswers.push_back({std::nullopt, std::nullopt});  // cancel
  ChooseFogColor();
  ASSERT_EQ(backend_->colorDialogs.size(), 1u);
  EXPECT_EQ(backend_->colorDialogs[0].owner, platform::theMainWindow);
  // The fog colour keeps red in bits 16 to 23 while a ColorRef keeps it in the lowest byte, so 12
  // and 56 change places. The top byte FF passes through unchanged.
  EXPECT_EQ(backend_->colorDialogs[0].initial, 0xFF563412u);
  for (platform::ColorRef c : backend_->colorDialogs[0].customColors) EXPECT_EQ(c, 0x00FFFFFFu);
  EXPECT_EQ(theFogColor, 0xFF123456u);

  std::array<platform::ColorRef, 16> edited;
  edited.fill(0x00FFFFFF);
  edited[3] = platform::Rgb(1, 2, 3);
  backend_->colorAnswers.push_back({platform::Rgb(255, 0, 0), edited});
  ChooseFogColor();
  // The chosen red is 0x000000FF as a ColorRef and becomes 0x00FF0000 after the swap. The top byte
  // now comes from the dialog's answer, so the earlier FF is gone.
  EXPECT_EQ(theFogColor, 0x00FF0000u);  // pure red
  EXPECT_EQ(theCustomColors[3], platform::Rgb(1, 2, 3));

  // Opening the dialog a third time shows that both the chosen colour and the edited custom colour
  // were kept, and cancelling leaves them alone.
  backend_->colorAnswers.push_back({std::nullopt, std::nullopt});
  ChooseFogColor();
  ASSERT_EQ(backend_->colorDialogs.size(), 3u);
  EXPECT_EQ(backend_->colorDialogs[2].initial, platform::Rgb(255, 0, 0));
  EXPECT_EQ(backend_->colorDialogs[2].customColors[3], platform::Rgb(1, 2, 3));
  EXPECT_EQ(theFogColor, 0x00FF0000u);
}

}  // namespace
}  // namespace orvex::render_d3d
