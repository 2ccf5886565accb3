// Inside the Direct3D layer: what a context, its device, its DirectDraw
// object and its textures share (the GL context and whether it was lost),
// and the classes behind the interfaces of d3d/d3d.h.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "d3d/d3d.h"

namespace orvex::d3d::detail {

// Whether D3DXInitialize was called (and D3DXUninitialize not since).
bool Started();

// Reference counting as the interfaces promise.
template <typename Interface>
class Counted : public Interface {
 public:
  unsigned long AddRef() override { return ++references_; }
  unsigned long Release() override {
    const unsigned long left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  unsigned long references_ = 1;
};

// The GL context one ID3DXContext draws in.  Made by the context; kept
// alive by the context, its device and its DirectDraw object.  Textures
// hold it weakly: the GL names it still lists are deleted with it.
struct Core {
  Core(platform::WindowHandle window, platform::DeviceContext dc, platform::RenderingContext rc, int width,
       int height);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Window form: the window, its device context and the rendering context
  // the layer made (all null for a context on the current GL).
  platform::WindowHandle window;
  platform::DeviceContext dc;
  platform::RenderingContext rc;
  int width, height;
  int depthBits = 0;  // of the depth buffer
  bool lost = false;
  std::set<unsigned> textureNames;  // GL names of the live textures made here
};

class Surface final : public Counted<IDirectDrawSurface7> {
 public:
  Surface(std::shared_ptr<Core> core, unsigned name, DWORD width, DWORD height);
  DWORD Width() const override { return width_; }
  DWORD Height() const override { return height_; }

  // The core this texture was made in, if it is still alive.
  std::shared_ptr<Core> Owner() const { return core_.lock(); }
  unsigned Name() const { return name_; }
  // The filters last given to GL for this texture (0: none yet).
  DWORD magFilter = 0, minFilter = 0;

 private:
  ~Surface() override;
  std::weak_ptr<Core> core_;
  unsigned name_;
  DWORD width_, height_;
};

class Device final : public Counted<IDirect3DDevice7> {
 public:
  explicit Device(std::shared_ptr<Core> core);

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                DWORD stencil) override;
  HRESULT GetViewport(D3DVIEWPORT7* viewport) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices, DWORD count,
                        DWORD flags) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices,
                               DWORD vertexCount, const std::uint16_t* indices, DWORD indexCount,
                               DWORD flags) override;

  // Draws the triangles waiting in the batch.  Every call that changes
  // the state or the picture comes here first.
  void Flush();
  const std::shared_ptr<Core>& CoreOf() const { return core_; }
  // Binds the texture set on stage 0 (or none) with the stage's filters.
  void RebindTexture() const;

 private:
  ~Device() override;
  HRESULT Draw(D3DPRIMITIVETYPE type, DWORD vertexFormat, const D3DLVERTEX* vertices, DWORD vertexCount,
               const std::uint16_t* indices, DWORD indexCount, DWORD flags);
  void LoadTransforms();
  DWORD Kept(D3DRENDERSTATETYPE state) const;
  // Draws the triangles of indices_ into vertices under the state now set.
  // Sets the vertex arrays (and the fog coordinates) for count vertices.
  void SetArrays(const D3DLVERTEX* vertices, DWORD count);
  void Submit(const D3DLVERTEX* vertices, DWORD count);

  std::shared_ptr<Core> core_;
  bool inScene_ = false;
  D3DMATRIX world_, view_, projection_;
  bool transformsChanged_ = true;
  // The render states as last set, so that setting one again changes
  // nothing and keeps the batch.
  struct RenderState {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  RenderState states_[9] = {{D3DRENDERSTATE_ZENABLE, D3DZB_TRUE},
                            {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
                            {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO},
                            {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW},
                            {D3DRENDERSTATE_ALPHABLENDENABLE, 0},
                            {D3DRENDERSTATE_FOGENABLE, 0},
                            {D3DRENDERSTATE_FOGCOLOR, 0},
                            {D3DRENDERSTATE_WRAP0, 0},
                            {D3DRENDERSTATE_LIGHTING, 1}};
  DWORD wrap_ = 0;
  bool lighting_ = true;
  bool fog_ = false;
  DWORD magFilter_ = D3DTFG_POINT, minFilter_ = D3DTFN_POINT;
  Surface* texture_ = nullptr;  // with a reference
  // Triangles drawn since the state last changed, as one indexed list
  // (with the shifted copies of those that cross the wrap seam).
  static constexpr std::size_t kBatchLimit = 1 << 16;
  std::vector<D3DLVERTEX> batch_;
  std::vector<std::uint32_t> indices_;
  std::vector<float> fogCoordinates_;
};

// Draws text as the context's DrawDebugText promises, at pixel (x, y) from
// the top-left corner of a width x height buffer.
void DrawText(int width, int height, int x, int y, D3DCOLOR colour, const char* text);

}  // namespace orvex::d3d::detail
