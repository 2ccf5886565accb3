// The device: Direct3D's states and drawing calls carried over to the GL
// fixed-function pipeline.
//
// How the conventions map:
// - the view is loaded as GL's modelview after the world (v * world * view),
//   the projection after a matrix that maps z to 2z - w, so that Direct3D's
//   clip range 0 <= z <= w becomes GL's -w <= z <= w and depths 0 to 1 stay
//   0 to 1;
// - GL reads window orientation as it shows on the screen, so culling
//   counter-clockwise triangles keeps clockwise ones as the front;
// - the fog factor f = specular alpha / 255 becomes GL's fog coordinate
//   1 - f under linear fog from 0 to 1;
// - under wrapping a triangle's texture coordinates lying more than a half
//   apart are shifted by 1 where they are low, and drawn with repeat.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "d3d/layer.h"

namespace orvex::d3d {

bool ShiftTheShorterWay(float* a, float* b, float* c) {
  // Taken before the loop, so that a corner already raised does not become the measure for the
  // others.
  const float high = std::max({*a, *b, *c});
  bool shifted = false;
  for (float* t : {a, b, c})
    if (high - *t > 0.5f) {
      *t += 1;
      shifted = true;
    }
  return shifted;
}

}  // namespace orvex::d3d

namespace orvex::d3d::detail {

namespace {

// GL_INVALID_ENUM marks a factor that has no mapping. SetRenderState tests for it before it keeps
// a value, so glBlendFunc is not handed the mark.
GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    default:
      return GL_INVALID_ENUM;
  }
}

void SetCullMode(DWORD mode) {
  if (mode == D3DCULL_NONE) {
    glDisable(GL_CULL_FACE);
    return;
  }
  // The front face is the orientation that is kept.
  glFrontFace(mode == D3DCULL_CCW ? GL_CW : GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
}

// A D3DCOLOR holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00FF8000 gives
// about (1, 0.5, 0). Its alpha is ignored.
void SetFogColour(D3DCOLOR colour) {
  const GLfloat rgba[4] = {float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                           float(colour & 0xFF) / 255, 1};
  glFogfv(GL_FOG_COLOR, rgba);
}

// Appends the triangles of a primitive as index triples (into the vertex
// array, through indices when there are any, plus base), turning the same
// way on the screen as Direct3D draws them.
void AppendTriangles(std::vector<std::uint32_t>& out, D3DPRIMITIVETYPE type, const std::uint16_t* indices,
                     DWORD count, std::uint32_t base) {
  // With base 100, the index 2 gives 102; without indices, position i itself is offset by base.
  auto at = [&](DWORD i) -> std::uint32_t { return base + (indices ? indices[i] : i); };
  if (count < 3) return;
  switch (type) {
    case D3DPT_TRIANGLELIST:
      // One or two vertices left over at the end make no triangle: a count of 7 gives (0, 1, 2)
      // and (3, 4, 5). Adding to i, rather than taking 2 from the unsigned count, avoids wrapping
      // below zero.
      for (DWORD i = 0; i + 2 < count; i += 3) out.insert(out.end(), {at(i), at(i + 1), at(i + 2)});
      break;
    case D3DPT_TRIANGLESTRIP:
      // Each odd triangle swaps its first two corners, or culling would drop every second one. A
      // count of 5 gives (0, 1, 2), (2, 1, 3), (2, 3, 4).
      for (DWORD i = 0; i + 2 < count; i++)
        if (i % 2 == 0)
          out.insert(out.end(), {at(i), at(i + 1), at(i + 2)});
        else
          out.insert(out.end(), {at(i + 1), at(i), at(i + 2)});
      break;
    case D3DPT_TRIANGLEFAN:
      // The first vertex is shared by the whole fan: a count of 5 gives (0, 1, 2), (0, 2, 3), (0,
      // 3, 4).
      for (DWORD i = 1; i + 1 < count; i++) out.insert(out.end(), {at(0), at(i), at(i + 1)});
      break;
    case D3DPT_POINTLIST:
      break;
  }
}

}  // namespace

// The name is listed in the core so that it can be deleted with the core if this surface outlives
// it.
Surface::Surface(std::shared_ptr<Core> core, unsigned name, DWORD width, DWORD height)
    : core_(core), name_(name), width_(width), height_(height) {
  core->textureNames.insert(name);
}

// When the core is already gone, so is the name, and GL must not be called. Otherwise the name
// leaves the list before it is deleted, so that the core does not delete it a second time.
Surface::~Surface() {
  if (auto core = core_.lock()) {
    core->textureNames.erase(name_);
    glDeleteTextures(1, &name_);
  }
}

// The GL state set here must agree with the starting values of states_ and the other members in
// layer.h. SetRenderState returns early when a value is already kept, so a difference between the
// two would stay until the program set some other value.
Device::Device(std::shared_ptr<Core> core) : core_(std::move(core)) {
  MatrixIdentity(world_);
  MatrixIdentity(view_);
  MatrixIdentity(projection_);
  // Direct3D's device as it starts.
  glViewport(0, 0, core_->width, core_->height);
  glDepthRange(0, 1);
  // GL's own lighting stays off even though lighting_ starts true; SetArrays produces the lit
  // colour itself.
  glDisable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  SetCullMode(D3DCULL_CCW);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, 0);
  glFogf(GL_FOG_END, 1);
  // Fog is taken from the coordinate SetArrays supplies for each vertex, not from the depth of the
  // fragment.
  glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
  SetFogColour(0);
  glDisable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The waiting triangles may use texture_, so they are drawn before the reference is given up,
// which may delete the texture.
Device::~Device() {
  Flush();
  if (texture_) texture_->Release();
}

HRESULT Device::BeginScene() {
  if (core_->lost) return DDERR_SURFACELOST;
  if (inScene_) return D3DERR_SCENE_IN_SCENE;
  inScene_ = true;
  return D3D_OK;
}

// The batch is submitted before the error is read, so that running out of memory while drawing it
// is noticed. The scene is closed even then, and BeginScene can follow.
HRESULT Device::EndScene() {
  if (core_->lost) return DDERR_SURFACELOST;
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  Flush();
  inScene_ = false;
  if (glGetError() == GL_OUT_OF_MEMORY) return DDERR_OUTOFMEMORY;
  return D3D_OK;
}

// Clears the whole buffer only; rectangles and stencil are refused. The triangles waiting are
// drawn first, as they were asked for before the clear and must not appear on top of it.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                      DWORD stencil) {
  if (core_->lost) return DDERR_SURFACELOST;
  if (count != 0 || rects || stencil != 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) != 0)
    return DDERR_INVALIDPARAMS;
  Flush();
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    glClearColor(float((colour >> 16) & 0xFF) / 255, float((colour >> 8) & 0xFF) / 255,
                 float(colour & 0xFF) / 255, float(colour >> 24) / 255);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (mask) glClear(mask);
  return D3D_OK;
}

// Answers from the size kept in the core without calling GL, so it works on a lost context too.
HRESULT Device::GetViewport(D3DVIEWPORT7* viewport) {
  if (!viewport) return DDERR_INVALIDPARAMS;
  *viewport = {0, 0, DWORD(core_->width), DWORD(core_->height), 0, 1};
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (core_->lost) return DDERR_SURFACELOST;
  if (!matrix) return DDERR_INVALIDPARAMS;
  D3DMATRIX* kept = state == D3DTRANSFORMSTATE_WORLD        ? &world_
                    : state == D3DTRANSFORMSTATE_VIEW       ? &view_
                    : state == D3DTRANSFORMSTATE_PROJECTION ? &projection_
                                                            : nullptr;
  if (!kept) return DDERR_INVALIDPARAMS;
  // Setting the same matrix again keeps the batch together. The comparison is by bytes, so 0 and
  // -0 count as different, which costs no more than a flush.
  if (std::memcmp(kept, matrix, sizeof *kept) == 0) return D3D_OK;
  // Must come before the matrix is stored: LoadTransforms reads the members when the batch is
  // submitted, and the waiting triangles belong to the old matrix.
  Flush();
  *kept = *matrix;
  transformsChanged_ = true;
  return D3D_OK;
}

// Gives 0 for a state that is not in the table; the blend factors it is asked for are both listed.
DWORD Device::Kept(D3DRENDERSTATETYPE state) const {
  for (const RenderState& r : states_)
    if (r.state == state) return r.value;
  return 0;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (core_->lost) return DDERR_SURFACELOST;
  RenderState* kept = std::find_if(std::begin(states_), std::end(states_),
                                   [state](const RenderState& r) { return r.state == state; });
  if (kept == std::end(states_)) return DDERR_INVALIDPARAMS;
  if (kept->value == value) return D3D_OK;
  // The on/off states and the fog colour take any value. A refused value returns before the flush,
  // leaving the table, GL and the batch as they were.
  const bool valid = (state == D3DRENDERSTATE_ZENABLE && value <= D3DZB_TRUE) ||
                     ((state == D3DRENDERSTATE_SRCBLEND || state == D3DRENDERSTATE_DESTBLEND) &&
                      BlendFactor(value) != GL_INVALID_ENUM) ||
                     (state == D3DRENDERSTATE_CULLMODE && value >= D3DCULL_NONE && value <= D3DCULL_CCW) ||
                     (state == D3DRENDERSTATE_WRAP0 && (value & ~(D3DWRAP_U | D3DWRAP_V)) == 0) ||
                     state == D3DRENDERSTATE_ALPHABLENDENABLE || state == D3DRENDERSTATE_FOGENABLE ||
                     state == D3DRENDERSTATE_FOGCOLOR || state == D3DRENDERSTATE_LIGHTING;
  if (!valid) return DDERR_INVALIDPARAMS;
  // The waiting triangles were drawn under the old state. SetArrays reads fog_ and lighting_ only
  // at submission, so this must precede the changes below.
  Flush();
  kept->value = value;
  switch (state) {
    case D3DRENDERSTATE_ZENABLE:
      value ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
      break;
    case D3DRENDERSTATE_SRCBLEND:
    case D3DRENDERSTATE_DESTBLEND:
      // GL takes both factors in one call. The new value is already in the table, so Kept gives it
      // together with the other factor as last set.
      glBlendFunc(BlendFactor(Kept(D3DRENDERSTATE_SRCBLEND)), BlendFactor(Kept(D3DRENDERSTATE_DESTBLEND)));
      break;
    case D3DRENDERSTATE_CULLMODE:
      SetCullMode(value);
      break;
    case D3DRENDERSTATE_ALPHABLENDENABLE:
      value ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
      break;
    case D3DRENDERSTATE_FOGENABLE:
      fog_ = value != 0;
      fog_ ? glEnable(GL_FOG) : glDisable(GL_FOG);
      break;
    case D3DRENDERSTATE_FOGCOLOR:
      SetFogColour(value);
      break;
    case D3DRENDERSTATE_WRAP0:
      // No GL state changes here: Draw reads wrap_ as it adds triangles.
      wrap_ = value;
      break;
    case D3DRENDERSTATE_LIGHTING:
      lighting_ = value != 0;
      break;
  }
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (core_->lost) return DDERR_SURFACELOST;
  if (stage != 0 || (value != 1 && value != 2)) return DDERR_INVALIDPARAMS;
  DWORD* kept = state == D3DTSS_MAGFILTER ? &magFilter_ : state == D3DTSS_MINFILTER ? &minFilter_ : nullptr;
  if (!kept) return DDERR_INVALIDPARAMS;
  if (*kept == value) return D3D_OK;
  Flush();
  *kept = value;
  // Gives the new filter to the texture now set. With none set, the filter waits in the member
  // until SetTexture binds one.
  RebindTexture();
  return D3D_OK;
}

// Direct3D keeps filters with the stage, GL with each texture object. Each surface therefore
// remembers what GL was last given, and only differences are sent; a new surface remembers 0, so
// its first binding sends both. Creating a texture also ends here, to restore the binding it
// disturbed.
void Device::RebindTexture() const {
  glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->Name() : 0);
  if (!texture_) return;
  if (texture_->magFilter != magFilter_) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    magFilter_ == D3DTFG_LINEAR ? GL_LINEAR : GL_NEAREST);
    texture_->magFilter = magFilter_;
  }
  if (texture_->minFilter != minFilter_) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    minFilter_ == D3DTFN_LINEAR ? GL_LINEAR : GL_NEAREST);
    texture_->minFilter = minFilter_;
  }
}

HRESULT Device::SetTexture(DWORD stage, IDirectDrawSurface7* texture) {
  if (core_->lost) return DDERR_SURFACELOST;
  if (stage != 0) return DDERR_INVALIDPARAMS;
  // The cast relies on the interface being one of this layer's Surface objects.
  auto* surface = static_cast<Surface*>(texture);
  // GL names have meaning only in their own context, so a texture from another core, or from one
  // that is gone, is refused.
  if (surface && surface->Owner() != core_) return DDERR_INVALIDOBJECT;
  if (surface == texture_) return D3D_OK;
  Flush();
  if (surface) surface->AddRef();
  // This may delete the old surface and its GL name, which is why the batch was flushed above.
  if (texture_) texture_->Release();
  texture_ = surface;
  RebindTexture();
  surface ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices, DWORD count,
                              DWORD flags) {
  // Without indices, the vertex count serves as the index count too, and the vertices are taken in
  // order.
  return Draw(type, vertexFormat, static_cast<const D3DLVERTEX*>(vertices), count, nullptr, count, flags);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices,
                                     DWORD vertexCount, const std::uint16_t* indices, DWORD indexCount,
                                     DWORD flags) {
  if ((!indices && indexCount > 0) || type == D3DPT_POINTLIST) return DDERR_INVALIDPARAMS;
  // Checked before anything is added, because in the shared batch an index past this call's
  // vertices would reach those of another. With 10 vertices, 9 passes and 10 is refused.
  for (DWORD i = 0; i < indexCount; i++)
    if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
  return Draw(type, vertexFormat, static_cast<const D3DLVERTEX*>(vertices), vertexCount, indices, indexCount,
              flags);
}

void Device::LoadTransforms() {
  if (!transformsChanged_) return;
  // Row-vector matrices are GL's arrays as they stand; GL multiplies new
  // matrices on the side that applies them first.
  static const GLfloat kDepthToGL[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
  glMatrixMode(GL_PROJECTION);
  // This matrix acts last, on the projected position: with w = 10, a z of 0, 5 or 10 becomes -10,
  // 0 or 10.
  glLoadMatrixf(kDepthToGL);
  glMultMatrixf(projection_.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view_.data());
  glMultMatrixf(world_.data());
  transformsChanged_ = false;
}

// Common end of both drawing calls. Points go to GL at once; triangles of each kind are copied
// into batch_ and indices_ as one list, so the caller's arrays are not needed after the return.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, DWORD vertexFormat, const D3DLVERTEX* vertices, DWORD vertexCount,
                     const std::uint16_t* indices, DWORD indexCount, DWORD flags) {
  if (core_->lost) return DDERR_SURFACELOST;
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  if (vertexFormat != D3DFVF_LVERTEX || flags != 0 ||
      (type != D3DPT_POINTLIST && (type < D3DPT_TRIANGLELIST || type > D3DPT_TRIANGLEFAN)) ||
      (!vertices && vertexCount > 0))
    return DDERR_INVALIDPARAMS;
  if (indexCount == 0) return D3D_OK;
  if (type == D3DPT_POINTLIST) {
    // After the triangles waiting, at once.
    Flush();
    if (core_->lost) return D3D_OK;
    SetArrays(vertices, vertexCount);
    glDrawArrays(GL_POINTS, 0, GLsizei(vertexCount));
    return D3D_OK;
  }

  // Triangles wait in the batch until the state changes.  Under wrapping
  // those that cross the seam get vertices of their own, shifted.
  if (batch_.size() + vertexCount > kBatchLimit) Flush();
  // Taken after the possible flush, which empties the batch and makes this 0. The limit does not
  // bound the batch strictly: one large call goes in whole, and wrapping may add copies. The
  // 32-bit indices leave room for that.
  const std::uint32_t base = std::uint32_t(batch_.size());
  batch_.insert(batch_.end(), vertices, vertices + vertexCount);
  // Marks where this call's triangles begin, so that earlier ones are not examined for wrapping
  // again.
  const std::size_t first = indices_.size();
  AppendTriangles(indices_, type, indices, indexCount, base);
  if (wrap_ != 0 && texture_) {
    for (std::size_t t = first; t < indices_.size(); t += 3) {
      // Copies, not references: push_back below may move the batch's storage.
      D3DLVERTEX corner[3] = {batch_[indices_[t]], batch_[indices_[t + 1]], batch_[indices_[t + 2]]};
      bool shifted = false;
      if (wrap_ & D3DWRAP_U) shifted |= ShiftTheShorterWay(&corner[0].tu, &corner[1].tu, &corner[2].tu);
      if (wrap_ & D3DWRAP_V) shifted |= ShiftTheShorterWay(&corner[0].tv, &corner[1].tv, &corner[2].tv);
      if (!shifted) continue;
      // The original vertices may be shared with neighbours that do not cross the seam, so they
      // stay unchanged and the triangle is pointed at new ones. The size before each push is the
      // index of the vertex pushed.
      for (int k = 0; k < 3; k++) {
        indices_[t + k] = std::uint32_t(batch_.size());
        batch_.push_back(corner[k]);
      }
    }
  }
  return D3D_OK;
}

// On a lost context the triangles are dropped without a GL call. The batch is emptied either way,
// so none are drawn twice.
void Device::Flush() {
  if (!indices_.empty() && !core_->lost) Submit(batch_.data(), DWORD(batch_.size()));
  batch_.clear();
  indices_.clear();
}

void Device::Submit(const D3DLVERTEX* vertices, DWORD count) {
  SetArrays(vertices, count);
  // GL reads the arrays from the program's memory during this call, so Flush may clear them as
  // soon as it returns.
  glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_INT, indices_.data());
}

// Points the GL arrays at vertices, which must stay in place until the draw call that follows.
// Arrays not wanted are disabled each time, since one left on from an earlier draw would make GL
// read through an old pointer.
void Device::SetArrays(const D3DLVERTEX* vertices, DWORD count) {
  LoadTransforms();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(D3DLVERTEX), &vertices->x);
  if (lighting_) {
    // Lit by no light: black.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(0, 0, 0, 255);
  } else {
    glEnableClientState(GL_COLOR_ARRAY);
    // A D3DCOLOR lies in little-endian memory as blue, green, red, alpha, which is the order
    // GL_BGRA names.
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(D3DLVERTEX), &vertices->diffuse);
  }
  if (texture_) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(D3DLVERTEX), &vertices->tu);
  } else {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  if (fog_) {
    // A member rather than a local, because GL keeps the pointer and reads it only when the draw
    // call comes.
    fogCoordinates_.resize(count);
    // A specular alpha of 255 gives 0, no fog; 51 gives 0.8; 0 gives 1, the fog colour alone.
    for (DWORD i = 0; i < count; i++) fogCoordinates_[i] = 1 - float(vertices[i].specular >> 24) / 255;
    glEnableClientState(GL_FOG_COORD_ARRAY);
    glFogCoordPointer(GL_FLOAT, 0, fogCoordinates_.data());
  } else {
    glDisableClientState(GL_FOG_COORD_ARRAY);
  }
}

}  // namespace orvex::d3d::detail
