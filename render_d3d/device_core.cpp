/*
 * Starts and stops the context, and turns failing device results into exceptions or boxes.
 * CheckResult throws, the frame's handler gives up the picture and RecoverDevice rebuilds the
 * graphics, while DrawingFailures remembers between frames which routines were already reported.
 * EndFrame has to run once per frame for that memory to be right.
 */
#include "render_d3d/device_core.h"

#include <cstdlib>
#include <utility>

#include "platform/program.h"

namespace orvex::render_d3d {

using namespace d3d;

const DWORD theHardwareLevels[3] = {D3DX_HWLEVEL_TL, D3DX_HWLEVEL_RASTER, D3DX_HWLEVEL_2D};
DrawingFailures theDrawingFailures;

namespace {
constexpr int kErrorTextSize = 256;
}  // namespace

HRESULT StartContext(ID3DXContext** context) {
  HRESULT result = D3DXInitialize();
  if (result < 0) return result;
  for (DWORD level : theHardwareLevels) {
    result = D3DXCreateContext(level, 0, platform::theMainWindow, D3DX_DEFAULT, D3DX_DEFAULT, context);
    if (result >= 0) return 0;
  }
  return result;
}

void StopContext(ID3DXContext*& context) {
  if (context) {
    context->Release();
    context = nullptr;
  }
  D3DXUninitialize();
}

void RecoverDevice(ID3DXContext* context) {
  if (context) {
    if (IDirectDraw7* dd = context->GetDD()) {
      while (dd->TestCooperativeLevel() == DDERR_EXCLUSIVEMODEALREADYSET) platform::Sleep(500);
      dd->Release();
    }
  }
  platform::ReinitGraphics();
}

void CheckResult(HRESULT code) {
  if (code >= 0) return;
  // The exception frees its text with std::free.
  char* buffer = static_cast<char*>(std::malloc(kErrorTextSize));
  if (!buffer) throw new CException("Out of memory.");
  D3DXGetErrorString(code, kErrorTextSize, buffer);
  if (code == DDERR_SURFACELOST) throw new DeviceLost(buffer, true);
  throw new CException(buffer, true);
}

bool DrawingFailures::FirstFor(const char* title) {
  // Recorded even when no box is due, since EndFrame makes this set the next frame's failing_. A
  // routine failing in frames 1, 2 and 4 gets true in 1, false in 2 and true again in 4, because
  // frame 3 dropped it.
  failedThisFrame_.insert(title);
  return failing_.insert(title).second;
}

void DrawingFailures::EndFrame() {
  failing_ = std::move(failedThisFrame_);
  failedThisFrame_.clear();
}

void ShowD3DXError(HRESULT code) {
  char buffer[kErrorTextSize];
  D3DXGetErrorString(code, kErrorTextSize, buffer);
  platform::MessageBox(buffer, "D3DX Error");
}

}  // namespace orvex::render_d3d
