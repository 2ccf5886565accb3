// Placeholder until the context and device are drawn with GL: every
// context creation fails.
#include "d3d/d3d.h"
#include "d3d/d3d_testing.h"

namespace orvex::d3d {

namespace {
bool theStarted = false;
}

HRESULT D3DXInitialize() {
  theStarted = true;
  return S_OK;
}

HRESULT D3DXUninitialize() {
  theStarted = false;
  return S_OK;
}

HRESULT D3DXCreateContext(DWORD, DWORD, platform::WindowHandle, DWORD, DWORD, ID3DXContext** context) {
  if (context) *context = nullptr;
  return theStarted ? D3DXERR_NODIRECT3DDEVICEAVAILABLE : D3DXERR_NOTINITIALIZED;
}

HRESULT D3DXCreateContextOnCurrentGL(DWORD, DWORD, DWORD, ID3DXContext** context) {
  if (context) *context = nullptr;
  return theStarted ? D3DXERR_NODIRECT3DDEVICEAVAILABLE : D3DXERR_NOTINITIALIZED;
}

HRESULT D3DXCreateTextureFromFile(IDirect3DDevice7*, DWORD*, DWORD*, DWORD*, D3DX_SURFACEFORMAT*,
                                  IDirectDrawPalette*, IDirectDrawSurface7** texture, DWORD*, const char*,
                                  D3DX_FILTERTYPE) {
  if (texture) *texture = nullptr;
  return DDERR_INVALIDPARAMS;
}

namespace testing {
void PretendMachineLevels(std::optional<unsigned>) {}
void LoseAllContexts() {}
void HoldDisplayElsewhere(int) {}
void ResetMachine() { theStarted = false; }
}  // namespace testing

}  // namespace orvex::d3d
