// The Direct3D device handling of the simple edition: the complete
// edition's without textures.
#include <cstdlib>

#include "platform/platform.h"
#include "platform/program.h"
#include "simple/d3d/renderer.h"
#include "space/exception.h"

namespace orvex {

using namespace d3d;

ID3DXContext* theContext = nullptr;

namespace {

constexpr DWORD kHardwareLevels[3] = {D3DX_HWLEVEL_TL, D3DX_HWLEVEL_RASTER, D3DX_HWLEVEL_2D};
constexpr DWORD kErrorTextSize = 256;

}  // namespace

HRESULT InitGraphics() {
  HRESULT code = D3DXInitialize();
  if (code < 0) return code;
  for (DWORD level : kHardwareLevels) {
    code = D3DXCreateContext(level, 0, platform::theMainWindow, D3DX_DEFAULT, D3DX_DEFAULT, &theContext);
    if (code >= 0) return 0;
  }
  return code;
}

void ShutDownGraphics() {
  if (theContext) {
    theContext->Release();
    theContext = nullptr;
  }
  D3DXUninitialize();
}

void RecoverDevice() {
  if (theContext) {
    if (IDirectDraw7* display = theContext->GetDD()) {
      while (display->TestCooperativeLevel() == DDERR_EXCLUSIVEMODEALREADYSET) platform::Sleep(500);
      display->Release();
    }
  }
  platform::ReinitGraphics();
}

void CheckResult(HRESULT code) {
  if (code >= 0) return;
  // The exception frees its text with std::free.
  char* text = static_cast<char*>(std::malloc(kErrorTextSize));
  if (!text) throw new CException("Out of memory.");
  D3DXGetErrorString(code, kErrorTextSize, text);
  throw new CException(text, true);
}

void ShowD3DXError(HRESULT code) {
  char text[kErrorTextSize];
  D3DXGetErrorString(code, sizeof text, text);
  platform::MessageBox(text, "D3DX Error");
}

}  // namespace orvex
