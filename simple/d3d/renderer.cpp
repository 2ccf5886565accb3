// The simple edition's frame and solids on our Direct3D layer.  The eye
// looks along +z, thePlacement maps eye to world (the view is its
// inverse), depth runs from 0 to 1.
#include "simple/d3d/renderer.h"

#include <array>
#include <cstdint>

#include "platform/platform.h"
#include "platform/program.h"
#include "render_gl/overlay_text.h"
#include "simple/projection.h"
#include "simple/scenery.h"
#include "space/exception.h"
#include "viewer/navigation.h"

namespace orvex {

using namespace d3d;

namespace {

constexpr D3DCOLOR kBackground = 0xFFC0C0C0;  // light grey
constexpr D3DCOLOR kNoFog = 0xFFFFFFFF;       // the specular colour: full picture

D3DCOLOR Colour(const float (&rgb)[3]) {
  auto byte = [](float c) { return static_cast<D3DCOLOR>(c * 255 + 0.5f); };
  return 0xFF000000u | byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2]);
}

// The cube's faces as two squares, z = -0.05 and z = +0.05, whose
// coordinates are turned round to give the faces of the other two axes.
constexpr float kSceneryCubeFaces[2][4][3] = {
    {{-0.05f, -0.05f, -0.05f}, {-0.05f, 0.05f, -0.05f}, {0.05f, 0.05f, -0.05f}, {0.05f, -0.05f, -0.05f}},
    {{-0.05f, -0.05f, 0.05f}, {0.05f, -0.05f, 0.05f}, {0.05f, 0.05f, 0.05f}, {-0.05f, 0.05f, 0.05f}},
};

// Runs draw with the device of theContext, which is released afterwards.
// A failure is shown in a box under title (once while it lasts) and ends
// this solid's drawing; the frame goes on.  A lost device, or none, ends
// the frame.
template <typename Draw>
void DrawWithDevice(const char* title, Draw&& draw) {
  render_d3d::DrawReportingFailures(title, [&] {
    IDirect3DDevice7* device = theContext ? theContext->GetD3DDevice() : nullptr;
    if (!device) throw new render_d3d::DeviceLost("Couldn't get D3DDevice from D3DContext.");
    const struct Held {
      IDirect3DDevice7* device;
      ~Held() { device->Release(); }
    } held{device};
    draw(device);
  });
}

// world = the spin about the solid's own axis, then its placement.
void SetWorld(IDirect3DDevice7* device, const Matrix44& spin, const Matrix44& placement) {
  Matrix44 world;
  D3DXMatrixMultiply(&world, &spin, &placement);
  CheckResult(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world));
}

}  // namespace

void SceneryObjectCube::Draw() {
  DrawWithDevice("Rendering Error in SceneryObjectCube", [this](IDirect3DDevice7* device) {
    Matrix44 spin;
    D3DXMatrixRotationY(&spin, static_cast<float>(spinAngle_));
    SetWorld(device, spin, placement_);
    // Axis r, square s: the face 2r + s of the cube's table, in its order.
    for (int r = 0; r < 3; r++) {
      for (int s = 0; s < 2; s++) {
        D3DLVERTEX fan[4];
        for (int b = 0; b < 4; b++) {
          const float(&q)[3] = kSceneryCubeFaces[s][b];
          fan[b] = {q[r], q[(r + 1) % 3], q[(r + 2) % 3], 0, Colour(kCubeFaces[2 * r + s].colour), kNoFog, 0,
                    0};
        }
        CheckResult(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, fan, 4, 0));
      }
    }
  });
}

void SceneryObjectOctahedron::Draw() {
  // Built once, before the first draw.
  static const auto vertices = [] {
    std::array<D3DLVERTEX, 6> v;
    for (int i = 0; i < 6; i++) {
      const float(&p)[3] = kOctahedronVertices[i];
      v[static_cast<std::size_t>(i)] = {p[0], p[1], p[2], 0, Colour(kOctahedronColours[i]), kNoFog, 0, 0};
    }
    return v;
  }();
  DrawWithDevice("Rendering Error in SceneryObjectOctahedron", [this](IDirect3DDevice7* device) {
    Matrix44 spin;
    D3DXMatrixRotationX(&spin, static_cast<float>(spinAngle_));
    SetWorld(device, spin, placement_);
    CheckResult(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, vertices.data(), 6,
                                             kOctahedronTriangles, 24, 0));
  });
}

void ResizeGraphics(int width, int height) {
  if (theContext) theContext->Resize(static_cast<DWORD>(width), static_cast<DWORD>(height));
  SetProjectionAspect(width, height);
}

namespace {

void DrawSceneryWith(IDirect3DDevice7* device, const Matrix44& projection) {
  CheckResult(device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection));
  for (auto& object : theSceneryObjects)
    if (object) object->Draw();
}

}  // namespace

void DrawFrame() {
  if (!platform::theMainWindow || platform::theWindowIsMinimized) return;
  IDirect3DDevice7* device = nullptr;
  // Ends the scene (result ignored) and lets go of the device, if held.
  auto letGo = [&device] {
    if (!device) return;
    device->EndScene();
    device->Release();
    device = nullptr;
  };
  try {
    device = theContext ? theContext->GetD3DDevice() : nullptr;
    if (!device) throw new CException("Couldn't get D3DDevice from D3DContext.");
    CheckResult(device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE));
    CheckResult(device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE));  // both sides of every face
    CheckResult(device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0));
    CheckResult(device->BeginScene());
    CheckResult(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0));

    Matrix44 view = IdentityMatrix();
    D3DXMatrixInverse(&view, nullptr, &thePlacement);
    CheckResult(device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view));
    if (theGeometry != Spherical) {
      DrawSceneryWith(device, theSimpleProjections[kWholeSpace]);
    } else {
      DrawSceneryWith(device, theSimpleProjections[kFrontHemisphere]);
      DrawSceneryWith(device, theSimpleProjections[kBackHemisphere]);
    }
    CheckResult(device->EndScene());
    device->Release();
    device = nullptr;

    CheckResult(theContext->DrawDebugText(kHintCorner, kHintCorner, kHintColourRGB, kInstructionsHint));
    CheckResult(theContext->UpdateFrame(0));
  } catch (CException* exception) {
    delete exception;
    letGo();
    RecoverDevice();
  } catch (...) {
    platform::MessageBox("Unknown exception -- couldn't render scene.", "Rendering Error");
    letGo();
  }
  render_d3d::theDrawingFailures.EndFrame();
}

}  // namespace orvex
