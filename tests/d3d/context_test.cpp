// Making contexts: the hardware levels tried in order, the window form
// through the platform's GL calls, the started state, sizes, presenting,
// the display test and reference counts.
#include <EGL/egl.h>
#include <GL/gl.h>

#include "tests/d3d/d3d_fixture.h"

namespace orvex::d3d::testing {
namespace {

// Each test starts with a GL context current, the library initialised and a fake window ready. A
// test that releases context_ itself sets it to null afterwards, or TearDown would release it a
// second time.
class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Ok()) << gl_.Error();
    ASSERT_EQ(D3DXInitialize(), S_OK);
    // Unlike the 32 by 32 of gl_, so a viewport of 48 by 40 can only have come from the window.
    backend_->clientRect = {0, 0, 48, 40};
  }
  void TearDown() override {
    // Done here because gl_ is destroyed after TearDown returns, so the context goes while its GL
    // context still exists.
    if (context_) context_->Release();
    ResetMachine();
  }
  // InitGraphics's way: the three levels in turn, the codes of each.
  std::vector<HRESULT> TryLevels(bool window) {
    // Holds one code for each level tried, the last being the success if there was one. A machine
    // with the raster and 2D levels gives {kNone, S_OK}, and 2D is never asked for.
    std::vector<HRESULT> codes;
    for (DWORD level : {D3DX_HWLEVEL_TL, D3DX_HWLEVEL_RASTER, D3DX_HWLEVEL_2D}) {
      codes.push_back(window ? D3DXCreateContext(level, 0, platform::RecordingBackend::FakeWindow(),
                                                 D3DX_DEFAULT, D3DX_DEFAULT, &context_)
                             : D3DXCreateContextOnCurrentGL(level, 32, 32, &context_));
      // An HRESULT is negative on failure, so zero or more ends the search. A failed try must also
      // leave context_ null, which is checked before the next level.
      if (codes.back() >= 0) break;
      EXPECT_EQ(context_, nullptr);
    }
    return codes;
  }

  platform::ScopedRecordingBackend backend_;
  orvex::testing::EglContext gl_{32, 32};
  ID3DXContext* context_ = nullptr;
};

constexpr HRESULT kNone = D3DXERR_NODIRECT3DDEVICEAVAILABLE;

TEST_F(ContextTest, LevelsTriedInOrderStopAtTheFirstTheMachineOffers) {
  struct Case {
    std::optional<unsigned> machine;
    std::vector<HRESULT> codes;
  };
  // Each machine is tried both on the current GL and through the window, and must give the same
  // codes. The 0 case offers no level, so all three tries fail and no context is left to release.
  const Case cases[] = {
      // Mesa's software renderer offers the software rasteriser alone.
      {std::nullopt, {kNone, kNone, S_OK}},
      {kLevelTL | kLevelRaster | kLevel2D, {S_OK}},
      {kLevelRaster | kLevel2D, {kNone, S_OK}},
      {0, {kNone, kNone, kNone}},
  };
  for (const Case& c : cases)
    for (bool window : {false, true}) {
      PretendMachineLevels(c.machine);
      EXPECT_EQ(TryLevels(window), c.codes)
          << (window ? "window" : "current GL") << " machine " << c.machine.value_or(99);
      // Cleared between passes, since the next TryLevels expects a null context_ after a level
      // that fails.
      if (context_) context_->Release();
      context_ = nullptr;
    }
  // Other indices (the reference and null devices, plain numbers) are
  // never offered.
  for (DWORD index : {DWORD(0), DWORD(1), DWORD(0xFFFFFFFD), DWORD(0xFFFFFFFE)})
    EXPECT_EQ(D3DXCreateContextOnCurrentGL(index, 32, 32, &context_), kNone) << index;
}

TEST_F(ContextTest, TheWindowFormGoesThroughThePlatformAndGivesEverythingBack) {
  ASSERT_EQ(D3DXCreateContext(D3DX_HWLEVEL_2D, 0, platform::RecordingBackend::FakeWindow(), D3DX_DEFAULT,
                              D3DX_DEFAULT, &context_),
            S_OK);
  // The order matters: the pixel format is set on the window's DC before a GL context is made from
  // that DC.
  EXPECT_EQ(backend_->glCalls, (std::vector<std::string>{"GetDC", "ChoosePixelFormat", "SetPixelFormat",
                                                         "wglCreateContext", "wglMakeCurrent"}));
  ASSERT_EQ(backend_->pixelFormatRequests.size(), 1u);
  EXPECT_EQ(backend_->pixelFormatRequests[0], platform::StandardPixelFormat());
  // The buffers take the client area's size.
  GLint viewport[4];
  // GL_VIEWPORT gives x, y, width and height, so entries 2 and 3 are the size.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 48);
  EXPECT_EQ(viewport[3], 40);
  EXPECT_EQ(context_->UpdateFrame(0), S_OK);
  EXPECT_EQ(backend_->glCalls.back(), "SwapBuffers");
  EXPECT_EQ(context_->UpdateFrame(1), DDERR_INVALIDPARAMS);
  // Emptied so that the list checked after Release holds the teardown alone: the GL context is
  // made not current, then deleted, and the DC goes back last.
  backend_->glCalls.clear();
  EXPECT_EQ(context_->Release(), 0u);
  context_ = nullptr;
  EXPECT_EQ(backend_->glCalls,
            (std::vector<std::string>{"wglMakeCurrent none", "wglDeleteContext", "ReleaseDC"}));

  // A level the machine lacks gives back the GL context it was tried on.
  backend_->glCalls.clear();
  EXPECT_EQ(D3DXCreateContext(D3DX_HWLEVEL_TL, 0, platform::RecordingBackend::FakeWindow(), D3DX_DEFAULT,
                              D3DX_DEFAULT, &context_),
            kNone);
  EXPECT_EQ(backend_->glCalls.back(), "ReleaseDC");
}

TEST_F(ContextTest, APlatformStepFailingFailsTheContextAndReleasesWhatWasMade) {
  struct Case {
    const char* failing;
    std::vector<std::string> after;  // the calls from the failing one on
  };
  // What is undone depends on how far creation got. Until wglCreateContext succeeds there is only
  // the DC to give back; when wglMakeCurrent fails there is also a GL context to delete.
  const Case cases[] = {
      {"GetDC", {"GetDC"}},
      {"ChoosePixelFormat", {"ChoosePixelFormat", "ReleaseDC"}},
      {"SetPixelFormat", {"SetPixelFormat", "ReleaseDC"}},
      {"wglCreateContext", {"wglCreateContext", "ReleaseDC"}},
      {"wglMakeCurrent", {"wglMakeCurrent", "wglMakeCurrent none", "wglDeleteContext", "ReleaseDC"}},
  };
  for (const Case& c : cases) {
    backend_->failing = {c.failing};
    backend_->glCalls.clear();
    EXPECT_EQ(D3DXCreateContext(D3DX_HWLEVEL_2D, 0, platform::RecordingBackend::FakeWindow(), D3DX_DEFAULT,
                                D3DX_DEFAULT, &context_),
              D3DXERR_CONTEXTCREATIONFAILED)
        << c.failing;
    EXPECT_EQ(context_, nullptr);
    // Skips the calls that succeeded before the failing one, so a row lists just what follows. Had
    // the failing call never been made, the range would be empty and the comparison would fail.
    const auto from = std::find(backend_->glCalls.begin(), backend_->glCalls.end(), c.failing);
    EXPECT_EQ(std::vector<std::string>(from, backend_->glCalls.end()), c.after) << c.failing;
  }
  // A failure is told by its code alone and shows no message box.
  EXPECT_TRUE(backend_->boxes.empty());
  // With no step failing any more, the two refusals below come from the arguments: a null window,
  // then a second argument of 1 instead of 0.
  backend_->failing.clear();
  EXPECT_EQ(D3DXCreateContext(D3DX_HWLEVEL_2D, 0, nullptr, D3DX_DEFAULT, D3DX_DEFAULT, &context_),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(D3DXCreateContext(D3DX_HWLEVEL_2D, 1, platform::RecordingBackend::FakeWindow(), D3DX_DEFAULT,
                              D3DX_DEFAULT, &context_),
            DDERR_INVALIDPARAMS);
}

TEST_F(ContextTest, NoGLCurrentNoContext) {
  // Remembers what is current so that it can be put back below. The two results are kept in
  // variables and checked only after that, with gl_ current again.
  EGLDisplay display = eglGetCurrentDisplay();
  EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
  EGLContext current = eglGetCurrentContext();
  ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
  const HRESULT onCurrent = D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, 32, 32, &context_);
  // The platform makes a context, but none that draws.
  const HRESULT onWindow = D3DXCreateContext(D3DX_HWLEVEL_2D, 0, platform::RecordingBackend::FakeWindow(),
                                             D3DX_DEFAULT, D3DX_DEFAULT, &context_);
  ASSERT_TRUE(eglMakeCurrent(display, surface, surface, current));
  EXPECT_EQ(onCurrent, D3DXERR_CONTEXTCREATIONFAILED);
  EXPECT_EQ(onWindow, D3DXERR_CONTEXTCREATIONFAILED);
  EXPECT_EQ(context_, nullptr);
  // Even though the platform's own steps succeeded, the DC must be given back.
  EXPECT_EQ(backend_->glCalls.back(), "ReleaseDC");
}

TEST_F(ContextTest, NoContextOutsideInitializeAndUninitializeWhichRepeat) {
  // Undoes the initialisation SetUp made, so both creation calls meet an uninitialised library.
  ASSERT_EQ(D3DXUninitialize(), S_OK);
  EXPECT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, 32, 32, &context_), D3DXERR_NOTINITIALIZED);
  EXPECT_EQ(D3DXCreateContext(D3DX_HWLEVEL_2D, 0, platform::RecordingBackend::FakeWindow(), D3DX_DEFAULT,
                              D3DX_DEFAULT, &context_),
            D3DXERR_NOTINITIALIZED);
  EXPECT_EQ(context_, nullptr);
  // Two full rounds show that the library can be started again after it was shut down, and that a
  // context can be made each time.
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(D3DXInitialize(), S_OK);
    ASSERT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, 32, 32, &context_), S_OK);
    context_->Release();
    context_ = nullptr;
    ASSERT_EQ(D3DXUninitialize(), S_OK);
  }
}

TEST_F(ContextTest, ResizeMovesTheBuffersAndRejectsAnEmptySize) {
  ASSERT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, 32, 32, &context_), S_OK);
  EXPECT_EQ(context_->Resize(16, 8), S_OK);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 16);
  EXPECT_EQ(viewport[3], 8);
  // A zero width is refused, and the viewport read again shows that the earlier width of 16 still
  // holds.
  EXPECT_EQ(context_->Resize(0, 8), DDERR_INVALIDPARAMS);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 16);
}

TEST_F(ContextTest, TheDisplayHeldElsewhereForSoManyTests) {
  ASSERT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, 32, 32, &context_), S_OK);
  IDirectDraw7* directDraw = context_->GetDD();
  EXPECT_EQ(directDraw->TestCooperativeLevel(), DD_OK);
  // The next two tests report the display as held and the third finds it free again.
  HoldDisplayElsewhere(2);
  EXPECT_EQ(directDraw->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(directDraw->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(directDraw->TestCooperativeLevel(), DD_OK);
  // GetDD handed out a reference of its own, which the caller has to release.
  EXPECT_EQ(directDraw->Release(), 1u);  // the context keeps its own
}

TEST_F(ContextTest, ObjectsLiveUntilTheirLastReference) {
  ASSERT_EQ(D3DXCreateContextOnCurrentGL(D3DX_HWLEVEL_2D, 32, 32, &context_), S_OK);
  IDirect3DDevice7* device = context_->GetD3DDevice();
  // AddRef and Release return the count after the call: 3 here, then 2. Releasing the context
  // drops its reference and leaves 1, so the last Release returns 0.
  EXPECT_EQ(device->AddRef(), 3u);  // the context's, the one handed out, this one
  EXPECT_EQ(device->Release(), 2u);
  // This 0 is the context's own count; the reference to the device held here does not keep the
  // context alive.
  EXPECT_EQ(context_->Release(), 0u);
  context_ = nullptr;
  // The device outlives its context and still draws.
  EXPECT_EQ(device->BeginScene(), S_OK);
  // The colour is in ARGB order, so 0xFF00FF00 is opaque green and the pixel's entry 1, green,
  // must read 255.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0), S_OK);
  EXPECT_EQ(device->EndScene(), S_OK);
  EXPECT_EQ(gl_.Pixel(0, 0)[1], 255);
  EXPECT_EQ(device->Release(), 0u);
}

}  // namespace
}  // namespace orvex::d3d::testing
