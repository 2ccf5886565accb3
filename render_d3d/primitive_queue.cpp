/*
 * Sends the waiting triangles in one indexed call after setting the states they depend on; with
 * nothing waiting it touches no device state.
 */
#include "render_d3d/primitive_queue.h"

#include "render_d3d/device_core.h"

namespace orvex::render_d3d {

using namespace d3d;

void PrimitiveQueue::Draw(IDirect3DDevice7* device, IDirectDrawSurface7* texture, DWORD wrap) {
  if (vertices.empty()) return;
  const D3DXMATRIX identity = IdentityMatrix();
  CheckResult(device->SetRenderState(D3DRENDERSTATE_CULLMODE, cullMode));
  CheckResult(device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity));
  CheckResult(device->SetTexture(0, texture));
  CheckResult(device->SetRenderState(D3DRENDERSTATE_WRAP0, wrap));
  CheckResult(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, vertices.data(),
                                           DWORD(vertices.size()), indices.data(), DWORD(indices.size()), 0));
  // Reached only when the calls above succeeded; after a throw both lists are still filled and the
  // caller has to empty them.
  vertices.clear();
  indices.clear();
}

}  // namespace orvex::render_d3d
