// The texts of the layer's result codes.
#include <cstdio>
#include <cstring>

#include "d3d/d3d.h"

namespace orvex::d3d {

namespace {

struct CodeName {
  HRESULT code;
  const char* name;
};

// Searched from the top, so the first entry with a matching code gives the name.
constexpr CodeName kNames[] = {
    {S_OK, "S_OK"},
    {DDERR_GENERIC, "DDERR_GENERIC"},
    {DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY"},
    {DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
    {DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT"},
    {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
    {DDERR_EXCLUSIVEMODEALREADYSET, "DDERR_EXCLUSIVEMODEALREADYSET"},
    {D3DERR_SCENE_IN_SCENE, "D3DERR_SCENE_IN_SCENE"},
    {D3DERR_SCENE_NOT_IN_SCENE, "D3DERR_SCENE_NOT_IN_SCENE"},
    {D3DXERR_NOTINITIALIZED, "D3DXERR_NOTINITIALIZED"},
    {D3DXERR_NODIRECT3DDEVICEAVAILABLE, "D3DXERR_NODIRECT3DDEVICEAVAILABLE"},
    {D3DXERR_CONTEXTCREATIONFAILED, "D3DXERR_CONTEXTCREATIONFAILED"},
    {D3DXERR_CAPSNOTSUPPORTED, "D3DXERR_CAPSNOTSUPPORTED"},
    {D3DXERR_FILENOTFOUND, "D3DXERR_FILENOTFOUND"},
    {D3DXERR_INVALIDFILE, "D3DXERR_INVALIDFILE"},
};

}  // namespace

// A size of 0 succeeds before the buffer is looked at, so null is allowed then. Longer texts are
// cut to fit with their end mark: size 5 holds "S_OK" whole but turns "DDERR_GENERIC" into "DDER".
HRESULT D3DXGetErrorString(HRESULT code, DWORD size, char* buffer) {
  if (size == 0) return S_OK;
  if (!buffer) return DDERR_INVALIDPARAMS;
  for (const CodeName& entry : kNames) {
    if (entry.code == code) {
      std::snprintf(buffer, size, "%s", entry.name);
      return S_OK;
    }
  }
  // An unknown code still counts as success. It is padded to eight hex digits, so 0x1234 reads
  // 0x00001234.
  std::snprintf(buffer, size, "Unrecognized error: 0x%.8x", static_cast<unsigned>(code));
  return S_OK;
}

}  // namespace orvex::d3d
