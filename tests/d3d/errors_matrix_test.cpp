/*
 * Checks the D3DX helpers that need no device: error names written into a caller's buffer, and
 * matrix functions on row vectors. Text wraps the error call for the cases that end in a string,
 * while the zero-size and null-buffer cases call it directly. Apply multiplies a vector by hand,
 * so the rotation checks do not rest on the library's own multiplication.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "d3d/d3d.h"

namespace orvex::d3d {
namespace {

// The size must be from 1 to 256: with 0 nothing is written, and the returned string would be read
// from a buffer without a terminator. The 'x' filling makes a missing terminator show up as extra
// characters.
std::string Text(HRESULT code, DWORD size = 256) {
  char buffer[256];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  EXPECT_EQ(D3DXGetErrorString(code, size, buffer), S_OK);
  return buffer;
}

TEST(D3DXGetErrorString, NamesKnownCodesAndFormatsUnknownOnes) {
  EXPECT_EQ(Text(DDERR_SURFACELOST), "DDERR_SURFACELOST");
  EXPECT_EQ(Text(static_cast<HRESULT>(0x88760245u)), "DDERR_EXCLUSIVEMODEALREADYSET");
  EXPECT_EQ(Text(D3DXERR_NODIRECT3DDEVICEAVAILABLE), "D3DXERR_NODIRECT3DDEVICEAVAILABLE");
  EXPECT_EQ(Text(S_OK), "S_OK");
  EXPECT_EQ(Text(static_cast<HRESULT>(0x80001234u)), "Unrecognized error: 0x80001234");
  // Small codes are padded with zeros to eight digits.
  EXPECT_EQ(Text(7), "Unrecognized error: 0x00000007");
}

TEST(D3DXGetErrorString, CutsToTheBufferAndRejectsNoBuffer) {
  // Six bytes hold five characters and the terminator; one byte holds the terminator alone.
  EXPECT_EQ(Text(DDERR_SURFACELOST, 6), "DDERR");
  EXPECT_EQ(Text(DDERR_SURFACELOST, 1), "");
  char untouched = 'x';
  EXPECT_EQ(D3DXGetErrorString(DDERR_SURFACELOST, 0, &untouched), S_OK);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(D3DXGetErrorString(DDERR_SURFACELOST, 16, nullptr), DDERR_INVALIDPARAMS);
}

// v * m for a row vector.
void Apply(const D3DXMATRIX& m, const float (&v)[4], float (&out)[4]) {
  // out must not be v itself, since every component reads all of v.
  for (int j = 0; j < 4; j++) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
}

TEST(D3DXMatrix, RotationsTurnTheNamedAxesOnRowVectors) {
  const float pi2 = 1.5707964f;
  D3DXMATRIX m;
  float out[4];
  D3DXMatrixRotationX(&m, pi2);  // y towards z
  Apply(m, {0, 1, 0, 1}, out);
  EXPECT_NEAR(out[2], 1, 1e-6);
  D3DXMatrixRotationY(&m, pi2);  // z towards x
  Apply(m, {0, 0, 1, 1}, out);
  EXPECT_NEAR(out[0], 1, 1e-6);
  D3DXMatrixRotationZ(&m, pi2);  // x towards y
  Apply(m, {1, 0, 0, 1}, out);
  EXPECT_NEAR(out[1], 1, 1e-6);

  // Yaw, pitch, roll: roll first, then pitch, then yaw.
  D3DXMATRIX r, p, y, expected;
  // The inner product is both an input and the output of the outer call, so this also relies on
  // multiplying in place. With row vectors the leftmost factor, the roll about z, acts first.
  D3DXMatrixMultiply(
      &expected, D3DXMatrixMultiply(&expected, D3DXMatrixRotationZ(&r, 0.3f), D3DXMatrixRotationX(&p, -0.2f)),
      D3DXMatrixRotationY(&y, 0.1f));
  D3DXMatrixRotationYawPitchRoll(&m, 0.1f, -0.2f, 0.3f);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_FLOAT_EQ(m[i][j], expected[i][j]) << i << j;
}

TEST(D3DXMatrix, InverseTransposeDeterminant) {
  D3DXMATRIX a, b, product, inverse;
  D3DXMatrixRotationYawPitchRoll(&a, 0.4f, 0.5f, 0.6f);
  // A translation leaves the determinant at 1 but makes the inverse differ from the plain
  // transpose.
  a[3][0] = 2;
  a[3][2] = -1;
  float det = 0;
  ASSERT_EQ(D3DXMatrixInverse(&inverse, &det, &a), &inverse);
  EXPECT_NEAR(det, 1, 1e-5);
  D3DXMatrixMultiply(&product, &a, &inverse);
  EXPECT_TRUE(MatrixIsNearIdentity(product, 1e-5));

  D3DXMatrixTranspose(&b, &a);
  EXPECT_EQ(b[0][3], 2);
  // Transposing in place must not overwrite an element before its partner is read; the 2 returns
  // to row 3.
  D3DXMatrixTranspose(&b, &b);
  EXPECT_EQ(b[3][0], 2);

  D3DXMatrixIdentity(&b);
  b[2][2] = -1;
  EXPECT_EQ(D3DXMatrixfDeterminant(&b), -1);
  // A zero on the diagonal makes the matrix singular: the call returns null and sets det to 0, but
  // leaves the output as it was. Element [0][1] is not zero here, so writing zeros or an identity
  // would be noticed.
  b[2][2] = 0;
  const D3DXMATRIX before = inverse;
  EXPECT_EQ(D3DXMatrixInverse(&inverse, &det, &b), nullptr);
  EXPECT_EQ(det, 0);
  EXPECT_EQ(inverse[0][1], before[0][1]);
}

}  // namespace
}  // namespace orvex::d3d
