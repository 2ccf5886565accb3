// The D3DX matrix helpers, on the kernel's operations.
#include "d3d/d3d.h"

namespace orvex::d3d {

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  MatrixIdentity(*out);
  return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  MatrixProduct(*out, *a, *b);
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  MatrixTranspose(*out, *m);
  return out;
}

// The determinant is handed out even when there is no inverse and the result is null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  const double det = MatrixDeterminant(*m);
  if (determinant) *determinant = static_cast<float>(det);
  // Tested in double precision: a determinant of 1e-60 reaches the caller as 0 in float and still
  // passes this test.
  if (det == 0 || !MatrixInverse(*out, *m)) return nullptr;
  return out;
}

float D3DXMatrixfDeterminant(const D3DXMATRIX* m) { return static_cast<float>(MatrixDeterminant(*m)); }

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  MatrixRotation(*out, 0, angle);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  MatrixRotation(*out, 1, angle);
  return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  MatrixRotation(*out, 2, angle);
  return out;
}

// With row vectors the left factor acts first, so the product r * p * y rolls about z, then
// pitches about x, then yaws about y. Changing the order gives another rotation.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  Matrix44 r, p, y;
  MatrixRotation(r, 2, roll);
  MatrixRotation(p, 0, pitch);
  MatrixRotation(y, 1, yaw);
  // Relies on MatrixProduct allowing its output to be its first operand as well.
  MatrixProduct(r, r, p);
  MatrixProduct(*out, r, y);
  return out;
}

}  // namespace orvex::d3d
