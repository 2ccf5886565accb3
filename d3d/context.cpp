// The layer's started state, context creation at a hardware level (on the
// window through the platform's GL calls, or on the current GL), the
// context with its DirectDraw object, and the stand-ins of d3d_testing.h.
#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "d3d/d3d_testing.h"
#include "d3d/layer.h"

namespace orvex::d3d {

namespace {

// Read by the two context-creating functions here and, through detail::Started(), by the rest of
// the layer. Clearing it leaves theCores untouched, so a live context outlasts D3DXUninitialize.
bool theStarted = false;
// Empty means that GL is asked. A held 0 is a real answer, a machine offering no level at all, on
// which every creation that gets as far as the level check fails.
std::optional<unsigned> thePretendedLevels;
int theDisplayHeldTests = 0;
// Pointers without ownership: Core's constructor adds itself and its destructor takes itself out,
// so no entry dangles.
std::vector<detail::Core*> theCores;  // every core alive

// The levels the GL implementation now current offers.
unsigned OfferedLevels() {
  if (thePretendedLevels) return *thePretendedLevels;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return 0;
  std::string name(renderer);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  // Mesa's software renderers rasterise on the processor.
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (name.find(software) != std::string::npos) return testing::kLevel2D;
  return testing::kLevelTL | testing::kLevelRaster | testing::kLevel2D;
}

// An unknown index gives 0, which has no bit in common with any offered set, so Finish refuses it
// like a level the machine lacks.
unsigned LevelBit(DWORD deviceIndex) {
  switch (deviceIndex) {
    case D3DX_HWLEVEL_TL:
      return testing::kLevelTL;
    case D3DX_HWLEVEL_RASTER:
      return testing::kLevelRaster;
    case D3DX_HWLEVEL_2D:
      return testing::kLevel2D;
    default:
      return 0;
  }
}

bool HasExtension(const char* name) {
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!extensions) return false;
  const std::size_t length = std::strlen(name);
  // Accepts whole names only, bounded by a space or an end of the list: "GL_EXT_fog_coord" is not
  // found in "GL_EXT_fog_coord2". The test for the list's start comes first so that p[-1] is never
  // read before it.
  for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length)
    if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
  return false;
}

// What the layer draws with: fog coordinates (GL 1.4) and colour arrays in
// the byte order of a D3DCOLOR.
bool HasCaps() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  // A missing or unparsable version leaves 0.0, and the extensions alone then decide. With "2.1"
  // fog coordinates pass by version, but the colour order still needs one of the two extensions.
  if (version) std::sscanf(version, "%d.%d", &major, &minor);
  const bool fogCoordinates = major > 1 || (major == 1 && minor >= 4) || HasExtension("GL_EXT_fog_coord");
  const bool bgraColours = major > 3 || (major == 3 && minor >= 2) ||
                           HasExtension("GL_EXT_vertex_array_bgra") ||
                           HasExtension("GL_ARB_vertex_array_bgra");
  return fogCoordinates && bgraColours;
}

class DirectDraw final : public detail::Counted<IDirectDraw7> {
 public:
  explicit DirectDraw(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}
  HRESULT TestCooperativeLevel() override {
    // The count is shared by all DirectDraw objects and each call uses up one: after
    // HoldDisplayElsewhere(2) two calls fail and the third gives DD_OK.
    if (theDisplayHeldTests > 0) {
      theDisplayHeldTests--;
      return DDERR_EXCLUSIVEMODEALREADYSET;
    }
    return DD_OK;
  }

 private:
  // Keeps the core, and with it the GL context, alive while a caller still holds this object after
  // releasing the context.
  std::shared_ptr<detail::Core> core_;
};

class Context final : public detail::Counted<ID3DXContext> {
 public:
  explicit Context(std::shared_ptr<detail::Core> core)
      : core_(core), device_(new detail::Device(core)), directDraw_(new DirectDraw(core)) {}

  IDirect3DDevice7* GetD3DDevice() override {
    device_->AddRef();
    return device_;
  }
  IDirectDraw7* GetDD() override {
    directDraw_->AddRef();
    return directDraw_;
  }
  DWORD GetZBufferBitDepth() override { return DWORD(core_->depthBits); }
  HRESULT Resize(DWORD width, DWORD height) override {
    if (core_->lost) return DDERR_SURFACELOST;
    // 65536 is the largest side accepted, which also keeps the casts to int below in range;
    // D3DX_DEFAULT is refused here.
    if (width == 0 || height == 0 || width > 1u << 16 || height > 1u << 16) return DDERR_INVALIDPARAMS;
    // Must precede the glViewport call, so that drawing the device still holds back is not mapped
    // to the new size.
    device_->Flush();
    core_->width = int(width);
    core_->height = int(height);
    glViewport(0, 0, core_->width, core_->height);
    return D3D_OK;
  }
  HRESULT DrawDebugText(float x, float y, D3DCOLOR colour, const char* text) override {
    if (core_->lost) return DDERR_SURFACELOST;
    if (!text) return DDERR_INVALIDPARAMS;
    device_->Flush();
    // Fractions of the buffer become the nearest pixel: 0.337 of a width of 100 is 33.7, plus 0.5
    // is 34.2, cut to 34.
    detail::DrawText(core_->width, core_->height, int(x * float(core_->width) + 0.5f),
                     int(y * float(core_->height) + 0.5f), colour, text);
    return D3D_OK;
  }
  HRESULT UpdateFrame(DWORD flags) override {
    if (core_->lost) return DDERR_SURFACELOST;
    if (flags != 0) return DDERR_INVALIDPARAMS;
    device_->Flush();
    // Without an rc of its own the layer has no window to swap, so the commands are only sent on
    // their way.
    if (!core_->rc) {
      glFlush();
      return D3D_OK;
    }
    return platform::SwapBuffers(core_->dc) ? D3D_OK : DDERR_GENERIC;
  }
  HRESULT ReadBackBuffer(std::vector<std::uint8_t>& rgb, DWORD& width, DWORD& height) override {
    if (core_->lost) return DDERR_SURFACELOST;
    device_->Flush();
    // Clears errors left by earlier calls, so that the check at the end speaks for this read
    // alone. The bound keeps a GL that goes on reporting errors from hanging the loop.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    width = DWORD(core_->width);
    height = DWORD(core_->height);
    rgb.assign(std::size_t(width) * height * 3, 0);
    GLint buffer = GL_BACK;
    // Reads from wherever drawing currently goes, which on an offscreen context need not be
    // GL_BACK.
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    glReadBuffer(GLenum(buffer));
    // Rows are packed tightly to match rgb's size. With GL's default alignment of 4, a row of 5
    // pixels would take 16 bytes instead of 15 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return glGetError() == GL_NO_ERROR ? D3D_OK : DDERR_GENERIC;
  }

 private:
  ~Context() override {
    // Released rather than deleted, because callers may still hold references from GetD3DDevice or
    // GetDD.
    device_->Release();
    directDraw_->Release();
  }
  std::shared_ptr<detail::Core> core_;
  detail::Device* device_;
  DirectDraw* directDraw_;
};

// The checks both forms share, on the GL context now current; the core is
// given up (with its GL context) when one fails.
HRESULT Finish(std::unique_ptr<detail::Core> core, DWORD deviceIndex, ID3DXContext** context) {
  const auto* renderer = glGetString(GL_RENDERER);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  // Comes before the level check, because without a current context OfferedLevels finds no
  // renderer and the failure would be reported as a missing level.
  if (!renderer || depthBits <= 0) return D3DXERR_CONTEXTCREATIONFAILED;
  if (!(OfferedLevels() & LevelBit(deviceIndex))) return D3DXERR_NODIRECT3DDEVICEAVAILABLE;
  if (!HasCaps()) return D3DXERR_CAPSNOTSUPPORTED;
  core->depthBits = depthBits;
  *context = new Context(std::shared_ptr<detail::Core>(core.release()));
  return D3D_OK;
}

}  // namespace

namespace detail {

bool Started() { return theStarted; }

Core::Core(platform::WindowHandle window, platform::DeviceContext dc, platform::RenderingContext rc,
           int width, int height)
    : window(window), dc(dc), rc(rc), width(width), height(height) {
  theCores.push_back(this);
}

Core::~Core() {
  // The search relies on the constructor having registered this core, since erasing end() is
  // undefined.
  theCores.erase(std::find(theCores.begin(), theCores.end(), this));
  // The order matters: texture names go while a GL context can still take the call, then the
  // context is unbound and deleted, and the device context it was made on goes last. With null
  // handles only the textures are freed and the borrowed GL context stays current.
  for (unsigned name : textureNames) glDeleteTextures(1, &name);
  if (rc) {
    platform::wglMakeCurrent(nullptr, nullptr);
    platform::wglDeleteContext(rc);
  }
  if (dc) platform::ReleaseDC(window, dc);
}

}  // namespace detail

HRESULT D3DXInitialize() {
  theStarted = true;
  return S_OK;
}

HRESULT D3DXUninitialize() {
  theStarted = false;
  return S_OK;
}

HRESULT D3DXCreateContext(DWORD deviceIndex, DWORD flags, platform::WindowHandle window, DWORD width,
                          DWORD height, ID3DXContext** context) {
  // Cleared before any check, so every failure below leaves the caller with null.
  if (context) *context = nullptr;
  if (!theStarted) return D3DXERR_NOTINITIALIZED;
  if (!context || !window || flags != 0) return DDERR_INVALIDPARAMS;
  const platform::Rect client = platform::GetClientRect(window);
  // Each side defaults on its own: width 800 with a default height on a 1024 x 768 client area
  // gives 800 x 768.
  const int w = width == D3DX_DEFAULT ? client.Width() : int(width);
  const int h = height == D3DX_DEFAULT ? client.Height() : int(height);

  // The core owns the device context from here on and rc as soon as it is set, so each early
  // return below cleans up through its destructor.
  auto core = std::make_unique<detail::Core>(window, platform::GetDC(window), nullptr, w, h);
  if (!core->dc) return D3DXERR_CONTEXTCREATIONFAILED;
  const platform::PixelFormatDescriptor request = platform::StandardPixelFormat();
  const int format = platform::ChoosePixelFormat(core->dc, request);
  // The pixel format has to be set before wglCreateContext, which makes a context to fit the
  // format of the device context.
  if (format == 0 || !platform::SetPixelFormat(core->dc, format, request))
    return D3DXERR_CONTEXTCREATIONFAILED;
  core->rc = platform::wglCreateContext(core->dc);
  if (!core->rc || !platform::wglMakeCurrent(core->dc, core->rc)) return D3DXERR_CONTEXTCREATIONFAILED;
  return Finish(std::move(core), deviceIndex, context);
}

HRESULT D3DXCreateContextOnCurrentGL(DWORD deviceIndex, DWORD width, DWORD height, ID3DXContext** context) {
  if (context) *context = nullptr;
  if (!theStarted) return D3DXERR_NOTINITIALIZED;
  // There is no client area to measure here, so D3DX_DEFAULT is refused as too large.
  if (!context || width == 0 || height == 0 || width > 1u << 16 || height > 1u << 16)
    return DDERR_INVALIDPARAMS;
  return Finish(std::make_unique<detail::Core>(nullptr, nullptr, nullptr, int(width), int(height)),
                deviceIndex, context);
}

namespace testing {

void PretendMachineLevels(std::optional<unsigned> levels) { thePretendedLevels = levels; }

void LoseAllContexts() {
  // Reaches only the cores alive now; a context made afterwards is not affected.
  for (detail::Core* core : theCores) core->lost = true;
}

void HoldDisplayElsewhere(int tests) { theDisplayHeldTests = std::max(tests, 0); }

void ResetMachine() {
  // Live contexts are not touched, and those already marked lost stay lost.
  thePretendedLevels.reset();
  theDisplayHeldTests = 0;
  theStarted = false;
}

}  // namespace testing

}  // namespace orvex::d3d
