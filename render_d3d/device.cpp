/*
 * Fills the texture slots and holds the context and fog colour that the drawing code reads.
 * Starting up makes the context first, since the textures are created on its device. Shutting down
 * goes the other way, textures before context, and leaves every slot null. A slot that fails to
 * load is also null, so drawing can go on without that texture.
 */
#include "render_d3d/device.h"

#include <string>

#include "files/data_files.h"
#include "files/texture_files.h"
#include "space/space.h"

namespace orvex::render_d3d {

using namespace d3d;

ID3DXContext* theContext = nullptr;
IDirectDrawSurface7* theTextures[kTextureSlots] = {};
D3DCOLOR theFogColor = 0xFF000000;
platform::ColorRef theCustomColors[16] = {
    0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF,
    0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};

namespace {

// InitGraphics uses one index for both theTextureFiles and theTextures, so the two counts must
// agree.
static_assert(kTextureCount == kTextureSlots, "one slot per texture file");

}  // namespace

HRESULT InitGraphics() {
  const HRESULT result = StartContext(&theContext);
  if (result < 0) return result;

  // The device reference taken here is given back by the Release after the loop.
  IDirect3DDevice7* device = theContext ? theContext->GetD3DDevice() : nullptr;
  // The file-open dialog leaves the working directory at the chosen file's
  // folder; the relative texture paths start from the start-up directory.
  platform::SetCurrentDirectory(theStartDirectory);
  if (device) {
    TextureFailureBox failures(
        "Most likely the file is missing or your graphics card lacks sufficient memory.",
        "Most likely the files are missing or your graphics card lacks sufficient memory.");
    const unsigned long space = theDirichletDomain ? theDirichletDomain->Serial() : 0;
    // A failed slot doesn't stop the loop; failures are gathered and shown together once every
    // slot was tried.
    for (int slot = 0; slot < kTextureSlots; slot++) {
      const std::string path = FindDataFile(theTextureFiles[slot]);
      if (!LoadTextureFile(device, slot, path.c_str())) failures.Add(theTextureFiles[slot], path, space);
    }
    device->Release();
    failures.Show();
  } else {
    platform::MessageBox("Couldn't get a device context to load texture(s).", "Trouble");
    for (IDirectDrawSurface7*& texture : theTextures) texture = nullptr;
  }
  return 0;
}

// Overwrites the slot without releasing what it held, so a loaded slot must go through
// ShutDownGraphics before it is loaded again.
bool LoadTextureFile(IDirect3DDevice7* device, int slot, const char* path) {
  D3DX_SURFACEFORMAT format = D3DX_SF_UNKNOWN;
  const HRESULT result = D3DXCreateTextureFromFile(device, nullptr, nullptr, nullptr, &format, nullptr,
                                                   &theTextures[slot], nullptr, path, D3DX_FT_DEFAULT);
  if (result >= 0) return true;
  theTextures[slot] = nullptr;
  return false;
}

void ShutDownGraphics() {
  for (IDirectDrawSurface7*& texture : theTextures) {
    if (texture) {
      texture->Release();
      // Nulling the slot makes a second shutdown skip it instead of releasing it twice.
      texture = nullptr;
    }
  }
  StopContext(theContext);
}

void ChooseFogColor() {
  platform::ChooseColorRequest request;
  request.owner = platform::theMainWindow;
  // Red and blue change places: 0xFF102030 goes in as 0xFF302010, and the same swap brings the
  // result back.
  request.result = ColorRefOfD3DColor(theFogColor);
  request.customColors = theCustomColors;
  request.flags = platform::kCcRgbInit;
  if (platform::ChooseColor(request)) theFogColor = D3DColorOfColorRef(request.result);
}

void ResizeContext(int width, int height) {
  if (theContext) theContext->Resize(DWORD(width), DWORD(height));
}

void ResetDeviceState() {
  ShutDownGraphics();
  theDrawingFailures.Clear();
  theFogColor = 0xFF000000;
  for (platform::ColorRef& c : theCustomColors) c = 0x00FFFFFF;
}

}  // namespace orvex::render_d3d
