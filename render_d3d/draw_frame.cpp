#include "render_d3d/draw_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/program.h"
#include "render_d3d/beams.h"
#include "render_d3d/device.h"
#include "render_d3d/fog_specular.h"
#include "render_d3d/spinning_earth.h"
#include "render_gl/overlay_text.h"
#include "space/exception.h"
#include "space/space.h"
#include "viewer/detail.h"
#include "viewer/fog.h"
#include "viewer/frame_slices.h"
#include "viewer/navigation.h"
#include "viewer/options.h"
#include "viewer/projection.h"
#include "viewer/visibility.h"

namespace orvex::render_d3d {

using namespace d3d;

std::uint32_t theLastDrawTime = 0;
const D3DCOLOR theEyeColors[3] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FFFF};
const Matrix44 theBackdropProjection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, 1}, {0, 0, -0.1f, 0}}};
const D3DLVERTEX theBackdropQuads[2][4] = {
    {{-1, -1, 1, 0, 0xFFFFFFFF, 0x19FFFFFF, 0, 1},
     {-1, 1, 1, 0, 0xFFFFFFFF, 0x19FFFFFF, 0, 0},
     {1, 1, 1, 0, 0xFFFFFFFF, 0x19FFFFFF, 1, 0},
     {1, -1, 1, 0, 0xFFFFFFFF, 0x19FFFFFF, 1, 1}},
    {{-1, -1, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1},
     {-1, 1, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
     {1, 1, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0},
     {1, -1, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 1, 1}},
};

namespace {

constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;
constexpr D3DCOLOR kReadoutColor = 0x00FF0000;

// The beams of theDirichletDomain, taken again whenever the domain is a new one.
BeamMesh theBeamMesh;
// The tiles nearest first and their beams in world coordinates, kept
// between frames.
TileOrder theTileOrder;
BeamBatch theBeamBatch;
PrimitiveQueue theEarthQueues[2] = {{D3DCULL_CCW, {}, {}}, {D3DCULL_CW, {}, {}}};
// The tiles a pass draws whole.
std::vector<SelectedTile> theVisible;
// What the frame draws of the tiles when it draws what can reach a pixel:
// the beams in a tree, the slices of a large frame, a run's selection.
BeamTree theBeamTree;
unsigned long theBeamTreeFor = 0;
FrameSlices theSlices;
TileSelection theSelection;
// Each eye's and pass's choice, kept while the view holds still.
KeptSelection theKept[3][3];
// What covers a few pixel centres: a point at each, the beams' and the
// Earths', in world coordinates.
std::vector<D3DLVERTEX> theBeamPoints, theEarthPoints;
// The inverse of thePlacement (the identity when it has none).
D3DXMATRIX ViewMatrix() {
  D3DXMATRIX view = IdentityMatrix();
  D3DXMatrixInverse(&view, nullptr, &thePlacement);
  return view;
}

void SetFrameRenderStates(IDirect3DDevice7* device) {
  CheckResult(device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE));
  CheckResult(device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0));
  CheckResult(device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR));
  CheckResult(device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR));
  CheckResult(device->SetRenderState(D3DRENDERSTATE_FOGENABLE, DWORD(theFogFlag)));
  // In stereo the two pictures are added, so distant parts must fade to black, which adds nothing;
  // a coloured fog would be summed in twice.
  CheckResult(device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, theStereoFlag ? kOpaqueBlack : theFogColor));
  CheckResult(device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, DWORD(theStereoFlag)));
  // Source and destination both count in full: where the red 0xFF0000 and cyan 0x00FFFF pictures
  // overlap at full strength, the sum is white.
  CheckResult(device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE));
  CheckResult(device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE));
}

}  // namespace

std::string FrameRateReadout(std::uint32_t interval) {
  if (interval < 1) return "  0 ms  inf fps";
  char text[64];
  // Whole-number division: 16 ms reads 62 fps, and anything over 1000 ms reads 0 fps. An interval
  // of zero has returned above, before it could divide.
  std::snprintf(text, sizeof text, "%3d ms  %3d fps", int(interval), int(1000 / interval));
  return text;
}

namespace {

void ClearOrBackdrop(IDirect3DDevice7* device) {
  if (theGeometry != Spherical || theStereoFlag) {
    CheckResult(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                              theStereoFlag ? kOpaqueBlack : theFogColor, 1.0f, 0));
  } else {
    CheckResult(device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE));
    DrawSpaceshipBackdrop(device);
    CheckResult(device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE));
    CheckResult(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
  }
}

// One eye and pass of a frame that draws what can reach a pixel: the tiles
// at places [first, last) of theTileOrder, their Earths and the beams that
// may cover a pixel centre.
class SelectedPass {
 public:
  // every: every beam and Earth of every tile that may show, as the full
  // drawing has it.
  SelectedPass(IDirect3DDevice7* device, int eye, int pass, int width, int height, bool every = false)
      : device_(device),
        eye_(eye),
        pass_(pass),
        earth_(theEarthFlag ? theEarth.get() : nullptr),
        beams_(theBeamsFlag && theDirichletDomain && !theBeamMesh.Empty()),
        radius_(
            SceneryRadius(earth_ ? double(SpinningEarth::kRadius) : 0.0, beams_ ? theBeamMesh.radius : 0.0)),
        view_(ViewMatrix()),
        volume_(view_, theProjections[eye][pass], ClipDepth::ZeroToOne),
        test_(view_, theProjections[eye][pass], ClipDepth::ZeroToOne, width, height),
        depthBits_(theContext ? int(theContext->GetZBufferBitDepth()) : 0) {
    if (beams_ && theBeamTreeFor != theBeamMesh.builtFor) {
      theBeamTreeFor = theBeamMesh.builtFor;
      std::vector<float> corners;
      for (const D3DLVERTEX& v : theBeamMesh.corners) corners.insert(corners.end(), {v.x, v.y, v.z});
      theBeamTree.Build(corners.data(), corners.size() / 12, theGeometry);
    }
    // The tiles nearest first; where fog hides every later tile the pass
    // ends, and only then is the fog looked at per tile.
    theTileOrder.Prepare(theMatrices, theNumMatrices);
    const double fogStop =
        theSkipUnseenTiles ? FogStopDistance(radius_, eye, pass, depthBits_, FogForm::PerVertex) : HUGE_VAL;
    static constexpr float kOrigin[4] = {0, 0, 0, 1};
    float viewer = 0;
    FogFactor(thePlacement[3], kOrigin, 0, &viewer);
    count_ = theTileOrder.FogStop(viewer, fogStop);
    fogMayHide_ = fogStop < HUGE_VAL;
    // A pass of few beams costs the renderer little: drawn whole from the
    // beams kept in world coordinates, it costs less than choosing.
    every_ = every || !beams_ || double(count_) * double(theBeamTree.Beams()) <= kEveryBeamBelow;
    if (!every_) theKept[eye_][pass_].Prepare(theSlices.ViewSerial(), theTileOrder.Serial());
    // Per-vertex fog: beams wholly fogged, over what is fogged too, change
    // no pixel, whatever their tile's distance.
    // A point of a beam takes its fog from the ends within the mesh's fog
    // reach of it; one of the Earth from its tile's origin, within the
    // Earth's radius.
    if (!every_ && fogMayHide_)
      test_.SetFogHorizon(FogHorizon(
          std::max(theBeamMesh.fogReach, std::atanh(double(SpinningEarth::kRadius))), eye, pass, depthBits_));
    if (!every_ && earth_) earth_->CoarsestMesh(earthMesh_);
  }
  std::size_t Count() const { return std::size_t(count_); }
  double Work() const { return double(count_) * (1 + (beams_ ? double(theBeamTree.Beams()) : 0.0)); }
  void Begin() {
    CheckResult(device_->SetTransform(D3DTRANSFORMSTATE_VIEW, &view_));
    CheckResult(device_->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &theProjections[eye_][pass_]));
    if (every_ && beams_) theBeamBatch.Prepare(theBeamMesh, theTileOrder.Serial());
  }

  // Queues the Earths and beams of the tiles at places [first, last); a
  // tile outside the chart w > 0 is drawn on its own at once.
  void Draw(std::size_t first, std::size_t last) {
    if (every_) {
      // Every Earth and every beam of the tiles that may show.
      AcceptedTiles(
          theTileOrder.Order(), first, last, [&](SelectedTile& s) { return Accept(s); }, theVisible);
      // Every Earth before any beam, as the full drawing has them.
      for (const SelectedTile& s : theVisible) QueueEarth(s);
      for (PrimitiveQueue& queue : theEarthQueues) DrawEarths(queue);
      if (beams_)
        for (const SelectedTile& s : theVisible)
          if (!theBeamBatch.Add(device_, theTextures[kBeamSlot], theBeamMesh, s.tile, s.place, CullMode(s),
                                theEyeColors[eye_], thePlacement, pass_, theFogFlag ? FogSpecular : nullptr))
            RenderOwnBeams(s);
      return;
    }
    // Each chunk queued as soon as it is chosen, while the next are chosen.
    SelectTiles(
        theMatrices, theTileOrder.Order(), first, last, test_, beams_ ? &theBeamTree : nullptr,
        earth_ ? double(SpinningEarth::kRadius) : 0.0, [&](SelectedTile& s) { return Accept(s); },
        theSelection,
        [&](const TileSelection::Chunk& chunk) {
          for (const SelectedTile& s : chunk.tiles) {
            if (s.earth) QueueEarth(s);
            if (s.earthPoints > 0) QueueEarthPoints(s, &chunk.points[s.firstPoint + s.beamPoints]);
          }
          if (!beams_) return;
          for (const SelectedTile& s : chunk.tiles) {
            bool queued = s.beamCount == 0 ||
                          theBeamBatch.AddBeams(device_, theTextures[kBeamSlot], theBeamMesh, s.tile,
                                                &chunk.beams[s.firstBeam], s.beamCount, CullMode(s),
                                                theEyeColors[eye_], thePlacement, pass_, BeamFog());
            if (queued && s.beamPoints > 0) {
              if (theBeamPoints.size() + s.beamPoints > PrimitiveQueue::kVertices)
                DrawPoints(theBeamPoints, theTextures[kBeamSlot], "Rendering Error in RenderBeams()");
              queued =
                  theBeamBatch.AddPoints(theBeamMesh, s.tile, &chunk.points[s.firstPoint], s.beamPoints,
                                         theEyeColors[eye_], thePlacement, pass_, BeamFog(), theBeamPoints);
            }
            if (!queued) RenderOwnBeams(s);
          }
        },
        SelectionParts{true, earth_ ? &earthMesh_ : nullptr, &theKept[eye_][pass_]});
  }

  // Draws what waits: the Earths, then the beams.
  void End() {
    for (PrimitiveQueue& queue : theEarthQueues) DrawEarths(queue);
    DrawPoints(theEarthPoints, EarthTexture(), "Rendering Error in SpinningEarth");
    if (beams_) theBeamBatch.Draw(device_, theTextures[kBeamSlot]);
    DrawPoints(theBeamPoints, theTextures[kBeamSlot], "Rendering Error in RenderBeams()");
    CheckResult(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW));
  }

 private:
  static constexpr double kEveryBeamBelow = 100000;
  static DWORD CullMode(const SelectedTile& s) { return s.reversed ? D3DCULL_CW : D3DCULL_CCW; }
  static IDirectDrawSurface7* EarthTexture() {
    return theTextures[theStereoFlag ? kEarthGreySlot : kEarthColorSlot];
  }

  void DrawEarths(PrimitiveQueue& queue) {
    DrawReportingFailures("Rendering Error in SpinningEarth",
                          [&] { queue.Draw(device_, EarthTexture(), D3DWRAP_U); });
    queue.vertices.clear();
    queue.indices.clear();
  }

  void QueueEarth(const SelectedTile& s) {
    if (!earth_) return;
    PrimitiveQueue& queue = theEarthQueues[s.reversed ? 1 : 0];
    if (!queue.Fits(earth_->Level(SpinningEarth::kLevels - 1).vertices.size())) DrawEarths(queue);
    if (earth_->Queue(queue, theMatrices[s.tile], thePlacement, theEyeColors[eye_], pass_, FogSpecular))
      return;
    CheckResult(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, CullMode(s)));
    earth_->Draw(device_, theMatrices[s.tile], thePlacement, EarthTexture(), theEyeColors[eye_], pass_,
                 FogSpecular);
  }

  static FogFunction BeamFog() { return theFogFlag ? FogSpecular : nullptr; }

  // Draws the points waiting in world coordinates, textured, and empties
  // them; a failing call shows a box titled failure.
  void DrawPoints(std::vector<D3DLVERTEX>& points, IDirectDrawSurface7* texture, const char* failure) {
    if (points.empty()) return;
    DrawReportingFailures(failure, [&] {
      const D3DXMATRIX identity = IdentityMatrix();
      CheckResult(device_->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity));
      CheckResult(device_->SetTexture(0, texture));
      CheckResult(device_->SetRenderState(D3DRENDERSTATE_WRAP0, 0));
      CheckResult(
          device_->DrawPrimitive(D3DPT_POINTLIST, D3DFVF_LVERTEX, points.data(), DWORD(points.size()), 0));
    });
    points.clear();
  }

  // The points of a tile's Earth at its coarsest, as the queue would draw
  // its triangles there (the texture wrapped the shorter way round).
  void QueueEarthPoints(const SelectedTile& s, const CentrePoint* points) {
    const Matrix44& tile = theMatrices[s.tile];
    const D3DCOLOR f = FogSpecular(thePlacement[3], tile[3], pass_, nullptr);
    const EarthLevel& level = earth_->Level(0);
    if (theEarthPoints.size() + s.earthPoints > PrimitiveQueue::kVertices)
      DrawPoints(theEarthPoints, EarthTexture(), "Rendering Error in SpinningEarth");
    for (std::uint32_t n = 0; n < s.earthPoints; n++) {
      const CentrePoint& point = points[n];
      D3DLVERTEX corners[3];
      const D3DLVERTEX* at[3];
      for (int k = 0; k < 3; k++) {
        const D3DLVERTEX& v = level.vertices[point.corner[k]];
        const float* c = &earthMesh_.corners[3 * std::size_t(point.corner[k])];
        corners[k] = {c[0], c[1], c[2], 0, 0, 0, v.tu, v.tv};
        at[k] = &corners[k];
      }
      ShiftTheShorterWay(&corners[0].tu, &corners[1].tu, &corners[2].tu);
      float world[3];
      double weight[3];
      if (!PointOnTriangle(point, at, tile, world, weight)) continue;
      double tex[2] = {0, 0};
      for (int k = 0; k < 3; k++) {
        tex[0] += weight[k] * corners[k].tu;
        tex[1] += weight[k] * corners[k].tv;
      }
      theEarthPoints.push_back(
          {world[0], world[1], world[2], 0, theEyeColors[eye_], f, float(tex[0]), float(tex[1])});
    }
  }
  // The beams of a tile that the batch cannot take, drawn through its own
  // matrix.
  void RenderOwnBeams(const SelectedTile& s) {
    CheckResult(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, CullMode(s)));
    RenderBeams(device_, theBeamMesh, theMatrices[s.tile], thePlacement, theTextures[kBeamSlot],
                theEyeColors[eye_], pass_, FogSpecular);
  }

  bool Accept(SelectedTile& s) const {
    const Matrix44& tile = theMatrices[s.tile];
    if (theSkipUnseenTiles && !volume_.MayShow(tile, radius_)) return false;
    // The distance where the fog may hide the tile, or the Earth's detail
    // depends on it.
    if (fogMayHide_ || (earth_ && !every_)) {
      float distance = 0;
      FogFactor(thePlacement[3], tile[3], pass_, &distance);
      if (fogMayHide_ && HiddenByFog(distance, radius_, eye_, pass_, depthBits_, FogForm::PerVertex))
        return false;
      s.earthCoarse = SpinningEarth::LevelForDistance(distance) == 0;
    }
    s.reversed = theMatrixParities[s.tile] != theViewParity;
    // Our layer keeps the clockwise triangles where Direct3D culls the
    // counterclockwise ones.
    s.keepSign = s.reversed ? 1 : -1;
    return true;
  }

  IDirect3DDevice7* device_;
  int eye_, pass_;
  SpinningEarth* earth_;
  bool beams_;
  double radius_;
  D3DXMATRIX view_;
  ViewVolume volume_;
  PixelTest test_;
  int depthBits_;
  int count_ = 0;
  bool every_ = false, fogMayHide_ = false;
  SmallMesh earthMesh_;  // the Earth's coarsest mesh as it turns now
};

// The tiles that can reach a pixel, the frame in slices; whole: the whole
// picture at once.  True when the picture is to be shown.
bool DrawSelectedScene(IDirect3DDevice7* device, bool whole) {
  D3DVIEWPORT7 viewport{};
  CheckResult(device->GetViewport(&viewport));
  const int width = int(viewport.dwWidth), height = int(viewport.dwHeight);
  theBeamMesh.Prepare(theDirichletDomain.get());
  const FrameSlices::Start start =
      theSlices.Begin(ViewKey(width, height, theMatrices.data(), theNumMatrices, theBeamMesh.builtFor,
                              {std::uintptr_t(theFogColor)}),
                      whole);
  if (start.clear) ClearOrBackdrop(device);
  return DrawSlices(
      theSlices, start, FramePasses(theStereoFlag, theGeometry == Spherical && theBackHemisphereFlag),
      [&](EyePass at) { return SelectedPass(device, at.eye, at.pass, width, height); },
      [&] { CheckResult(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)); });
}

// The frame shown in the window, or a picture of it: the same frame without
// the hint and the read-out, read back instead of shown, and leaving the
// read-out's clock alone.
enum class FrameUse { Shown, Picture };

Picture DrawFrameFor(FrameUse use) {
  Picture picture;
  if (!platform::theMainWindow || platform::theWindowIsMinimized) return picture;

  std::uint32_t interval = 0;
  if (theFrameRateFlag && use == FrameUse::Shown) {
    const std::uint32_t now = platform::GetTickCount();
    interval = now - theLastDrawTime;
    theLastDrawTime = now;
  }

  IDirect3DDevice7* device = nullptr;
  bool shown = true;
  try {
    device = theContext ? theContext->GetD3DDevice() : nullptr;
    if (!device) throw new CException("Couldn't get D3DDevice from D3DContext.");

    SetFrameRenderStates(device);
    CheckResult(device->BeginScene());
    if (theFullDetail) {
      theSlices.Forget();
      ClearOrBackdrop(device);
      const D3DXMATRIX view = ViewMatrix();
      CheckResult(device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view));
      theBeamMesh.Prepare(theDirichletDomain.get());
      if (theStereoFlag) {
        DrawEye(device, 1);
        CheckResult(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
        DrawEye(device, 2);
      } else {
        DrawEye(device, 0);
      }
    } else {
      shown = DrawSelectedScene(device, use == FrameUse::Picture);
    }

    CheckResult(device->EndScene());
    device->Release();
    device = nullptr;

    if (use == FrameUse::Picture) {
      std::vector<std::uint8_t> rows;
      DWORD width = 0, height = 0;
      CheckResult(theContext->ReadBackBuffer(rows, width, height));
      picture = PictureFromBottomUpRows(int(width), int(height), 3, rows.data());
    } else if (shown) {
      if (theNumMatrices == 0)
        CheckResult(theContext->DrawDebugText(kHintCorner, kHintCorner, kHintColourRGB, kInstructionsHint));
      if (theFrameRateFlag)
        CheckResult(theContext->DrawDebugText(0, 0.05f, kReadoutColor, FrameRateReadout(interval).c_str()));
      CheckResult(theContext->UpdateFrame(0));
    }
  } catch (CException* e) {
    delete e;
    if (device) {
      device->EndScene();
      device->Release();
    }
    RecoverDevice(theContext);
  } catch (...) {
    platform::MessageBox("Unknown exception -- couldn't render scene.", "Rendering Error");
    if (device) {
      device->EndScene();
      device->Release();
    }
  }
  theDrawingFailures.EndFrame();
  return picture;
}

}  // namespace

void DrawFrame() { DrawFrameFor(FrameUse::Shown); }

bool FramePictureWhole() { return theFullDetail || theSlices.Whole(); }

Picture DrawPicture() { return DrawFrameFor(FrameUse::Picture); }

void DrawSpaceshipBackdrop(IDirect3DDevice7* device) {
  const Matrix44 identity = IdentityMatrix();
  CheckResult(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity));
  CheckResult(device->SetTransform(D3DTRANSFORMSTATE_VIEW, &identity));
  CheckResult(device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &theBackdropProjection));
  CheckResult(device->SetTexture(0, theTextures[kSpaceshipSlot]));
  // The Earth is drawn with D3DWRAP_U and may have left it set; wrapping would take the short way
  // between u = 0 and u = 1 and spoil the picture.
  CheckResult(device->SetRenderState(D3DRENDERSTATE_WRAP0, 0));
  CheckResult(
      device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, theBackdropQuads[theFogFlag ? 0 : 1], 4, 0));
}

void DrawEye(IDirect3DDevice7* device, int eye) {
  if (theGeometry != Spherical || !theBackHemisphereFlag) {
    DrawTiles(device, eye, 0);
  } else {
    DrawTiles(device, eye, 1);
    DrawTiles(device, eye, 2);
  }
}

void DrawTiles(IDirect3DDevice7* device, int eye, int pass) {
  D3DVIEWPORT7 viewport{};
  CheckResult(device->GetViewport(&viewport));
  SelectedPass tiles(device, eye, pass, int(viewport.dwWidth), int(viewport.dwHeight), true);
  tiles.Begin();
  tiles.Draw(0, tiles.Count());
  tiles.End();
}

void ResetFrameState() {
  theLastDrawTime = 0;
  theBeamMesh.Build(nullptr);
  theSlices.Forget();
}

}  // namespace orvex::render_d3d
