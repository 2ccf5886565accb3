// Our Direct3D layer: the device, context, texture, error and matrix services
// the Direct3D editions call, in the shape they call them, drawn with OpenGL
// 1.1 (fixed function) in a GL context made through platform/ on the
// program's window, or on a GL context that is already current (tests,
// benchmarks).
//
// What carries over from Direct3D, and the programs rely on:
// - matrices act on row vectors (a point v maps to v*M) and are handed over
//   as the kernel's Matrix44; a vertex is drawn at v*world*view*projection;
// - the eye looks along +z, and depth runs from 0 (near) to 1 (far): a
//   point is drawn when 0 <= z' <= w' after projection, and its depth is z'/w';
// - D3DCULL_CCW (the device's start) culls triangles that are counter-
//   clockwise on the screen, D3DCULL_CW clockwise ones;
// - lighting off, a vertex's colour is its diffuse colour, which multiplies
//   the texture (texture stage 0); with lighting on (the device's start) the
//   vertices are lit by no light and come out black;
// - with fog on, the specular colour's alpha is the vertex's fog factor: 255
//   is the vertex's own colour, 0 the fog colour alone, in between a blend
//   of the two, interpolated across the primitive; the specular red, green
//   and blue add nothing (specular highlighting is off);
// - blending, when on, is source * SRCBLEND + target * DESTBLEND, so
//   D3DBLEND_ONE for both adds the primitive onto the picture;
// - texture coordinates beyond [0, 1] repeat; with D3DWRAP_U in
//   D3DRENDERSTATE_WRAP0 a triangle whose u values lie more than a half apart
//   is interpolated the shorter way, across the seam at u = 0 = 1 (likewise
//   v with D3DWRAP_V);
// - every drawing call lies between BeginScene and EndScene; a device whose
//   context was lost answers every call with DDERR_SURFACELOST until the
//   context is made anew.
//
// Owns the layer's started state (D3DXInitialize), every context with its
// device and DirectDraw object, and the texture surfaces.  All on the main
// thread.  Reference counting as in COM: an object made or handed out with
// a reference is freed when its last reference is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/matrix.h"
#include "platform/platform.h"

namespace orvex::d3d {

using DWORD = std::uint32_t;
// A colour as one 32-bit word: bytes alpha, red, green, blue from the top.
using D3DCOLOR = std::uint32_t;
// Result codes: 0 is success, negative is failure.
using HRESULT = std::int32_t;

// ---- Result codes ------------------------------------------------------------
// D3DXGetErrorString gives each code's name as its text.

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT DD_OK = 0;

inline constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// A null pointer where one is needed, an unknown state, value or vertex
// format, an index beyond the vertex count, a stage other than 0.
inline constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
// A texture surface made by another context's device.
inline constexpr HRESULT DDERR_INVALIDOBJECT = static_cast<HRESULT>(0x88760082u);
// The context was lost; only releasing it and making a new one helps.
inline constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
// Another program holds the display in exclusive mode (TestCooperativeLevel).
inline constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = static_cast<HRESULT>(0x88760245u);

// BeginScene inside a scene / a drawing call or EndScene outside one.
inline constexpr HRESULT D3DERR_SCENE_IN_SCENE = static_cast<HRESULT>(0x88760B0Eu);
inline constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = static_cast<HRESULT>(0x88760B0Fu);

// A D3DX call other than the matrix helpers and D3DXGetErrorString made
// before D3DXInitialize or after D3DXUninitialize.
inline constexpr HRESULT D3DXERR_NOTINITIALIZED = static_cast<HRESULT>(0x88760901u);
// The device index asks for a level this machine does not offer.
inline constexpr HRESULT D3DXERR_NODIRECT3DDEVICEAVAILABLE = static_cast<HRESULT>(0x88760902u);
// No GL context could be made on the window (or none is current), or it
// has no depth buffer.
inline constexpr HRESULT D3DXERR_CONTEXTCREATIONFAILED = static_cast<HRESULT>(0x88760903u);
// The GL implementation lacks what the layer draws with (fog coordinates,
// colour arrays in the colour's byte order).
inline constexpr HRESULT D3DXERR_CAPSNOTSUPPORTED = static_cast<HRESULT>(0x88760904u);
// D3DXCreateTextureFromFile: the file cannot be opened (missing,
// unreadable, not a regular file) / is no BMP file the reader takes.  The
// layer shows no box: the caller words the failure.
inline constexpr HRESULT D3DXERR_FILENOTFOUND = static_cast<HRESULT>(0x88760905u);
inline constexpr HRESULT D3DXERR_INVALIDFILE = static_cast<HRESULT>(0x88760906u);

// Writes the text of code, NUL-terminated and cut to at most size bytes,
// into buffer: the code's name ("DDERR_SURFACELOST"), or "Unrecognized
// error: 0x%0.8x" with a code it does not know.  S_OK with size 0 (nothing
// written); DDERR_INVALIDPARAMS for a null buffer.
HRESULT D3DXGetErrorString(HRESULT code, DWORD size, char* buffer);

// ---- Vertices, colours and states --------------------------------------------

// The pre-lit vertex: 32 bytes, vertex format D3DFVF_LVERTEX.
struct D3DLVERTEX {
  float x, y, z;
  DWORD reserved;     // 0
  D3DCOLOR diffuse;   // the vertex's colour
  D3DCOLOR specular;  // alpha: the fog factor; red, green, blue unused
  float tu, tv;       // texture coordinates; (0, 0) is the image's top-left corner
};
static_assert(sizeof(D3DLVERTEX) == 32, "D3DLVERTEX is 32 bytes");

inline constexpr DWORD D3DFVF_LVERTEX = 0x1E2;

// Matrices: the kernel's, rows acting on row vectors.
using D3DMATRIX = Matrix44;
using D3DXMATRIX = Matrix44;

enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTRANSFORMSTATE_WORLD = 1,
  D3DTRANSFORMSTATE_VIEW = 2,
  D3DTRANSFORMSTATE_PROJECTION = 3,
};

// The render states the layer keeps, with the device's value at creation.
enum D3DRENDERSTATETYPE : DWORD {
  D3DRENDERSTATE_ZENABLE = 7,            // D3DZB_TRUE: depth test (less or equal) and depth writes
  D3DRENDERSTATE_SRCBLEND = 19,          // D3DBLEND_ONE
  D3DRENDERSTATE_DESTBLEND = 20,         // D3DBLEND_ZERO
  D3DRENDERSTATE_CULLMODE = 22,          // D3DCULL_CCW
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,  // 0
  D3DRENDERSTATE_FOGENABLE = 28,         // 0
  D3DRENDERSTATE_FOGCOLOR = 34,          // 0 (the alpha byte is not used)
  D3DRENDERSTATE_WRAP0 = 128,            // 0; D3DWRAP_U, D3DWRAP_V or both
  D3DRENDERSTATE_LIGHTING = 137,         // 1
};

enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };

enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};

inline constexpr DWORD D3DWRAP_U = 1;
inline constexpr DWORD D3DWRAP_V = 2;

// What wrapping does to one coordinate of a triangle's three corners: the
// low ones shifted by 1 where they lie more than a half from the highest,
// so that the triangle takes the shorter way across the seam; true when it
// shifted any.  (The layer's own, for what draws a triangle's texture
// without drawing the triangle.)
bool ShiftTheShorterWay(float* a, float* b, float* c);

// Texture stage 0's filters, both D3DTFG_POINT / D3DTFN_POINT at creation.
// The stage always multiplies the texture by the diffuse colour.
enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
};
enum D3DTEXTUREMAGFILTER : DWORD { D3DTFG_POINT = 1, D3DTFG_LINEAR = 2 };
enum D3DTEXTUREMINFILTER : DWORD { D3DTFN_POINT = 1, D3DTFN_LINEAR = 2 };

// Points (each one pixel, never culled) and triangles.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// Clear's flags.  There is no stencil buffer.
inline constexpr DWORD D3DCLEAR_TARGET = 1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 2;

struct D3DRECT {
  long x1, y1, x2, y2;
};

// ---- The objects ---------------------------------------------------------------

class IDirectDrawSurface7;
class IDirectDrawPalette;  // never made; the palette argument must be null

// What every object has.  AddRef and Release return the new count; the
// object is freed when Release brings it to 0.
class IUnknown {
 public:
  virtual unsigned long AddRef() = 0;
  virtual unsigned long Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// The drawing device of one context.  Its state at creation is listed with
// the render states above; the transforms start as the identity and stage
// 0 has no texture.
// The rectangle of the render target a device draws into, and its depth
// range.
struct D3DVIEWPORT7 {
  DWORD dwX, dwY, dwWidth, dwHeight;
  float dvMinZ, dvMaxZ;
};

class IDirect3DDevice7 : public IUnknown {
 public:
  virtual HRESULT BeginScene() = 0;
  // The whole render target, depth 0 to 1.
  virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
  virtual HRESULT EndScene() = 0;
  // count 0 and rects null: the whole target.  Flags D3DCLEAR_TARGET (to
  // colour, alpha included) and D3DCLEAR_ZBUFFER (to z in [0, 1]); stencil
  // must be 0.  Allowed inside and outside a scene.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                        DWORD stencil) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  // Stage 0 only.
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
  // Stage 0 only; null draws untextured, in the vertex colours.  The device
  // holds a reference to the texture set until another one replaces it or
  // the device goes.  DDERR_INVALIDOBJECT for a texture of another context.
  virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
  // vertexFormat D3DFVF_LVERTEX; count vertices; flags 0.  Lists of
  // points; lists, strips and fans of triangles, each triangle culled by its
  // turn on the screen as Direct3D turns it (a strip's every second one
  // reversed).
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices, DWORD count,
                                DWORD flags) = 0;
  // indexCount indices, each below vertexCount; triangles only.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices,
                                       DWORD vertexCount, const std::uint16_t* indices, DWORD indexCount,
                                       DWORD flags) = 0;
};

// The display object of one context.
class IDirectDraw7 : public IUnknown {
 public:
  // DD_OK, or DDERR_EXCLUSIVEMODEALREADYSET while another program holds the
  // display.
  virtual HRESULT TestCooperativeLevel() = 0;
};

// A texture made by D3DXCreateTextureFromFile, for SetTexture.
class IDirectDrawSurface7 : public IUnknown {
 public:
  // Its size in texels, as chosen when it was made.
  virtual DWORD Width() const = 0;
  virtual DWORD Height() const = 0;
};

// The rendering context on a window: back buffer, depth buffer, device.
class ID3DXContext : public IUnknown {
 public:
  // The device, with a reference the caller releases.
  virtual IDirect3DDevice7* GetD3DDevice() = 0;
  // The DirectDraw object, with a reference the caller releases.
  virtual IDirectDraw7* GetDD() = 0;
  // The bits of each depth in the depth buffer (the renderer judges depth
  // resolution by it).
  virtual DWORD GetZBufferBitDepth() = 0;
  // The buffers follow a new client size (both above 0).
  virtual HRESULT Resize(DWORD width, DWORD height) = 0;
  // Draws text onto the back buffer, its top-left corner at x times the
  // buffer's width and y times its height from the top-left corner, in the
  // colour's red, green and blue (its alpha byte is not used), with a
  // transparent background.  Glyphs of ASCII 32 to 126; others show as a
  // box; '\n' starts a new line.  The device's state is left as it was.
  virtual HRESULT DrawDebugText(float x, float y, D3DCOLOR colour, const char* text) = 0;
  // Shows the back buffer (flags 0).  On a context made with
  // D3DXCreateContextOnCurrentGL nothing is swapped: the picture stays in
  // the current draw buffer.
  virtual HRESULT UpdateFrame(DWORD flags) = 0;
  // Reads the back buffer as drawn so far (before UpdateFrame shows it):
  // width * height pixels of red, green and blue bytes, the bottom row
  // first.
  virtual HRESULT ReadBackBuffer(std::vector<std::uint8_t>& rgb, DWORD& width, DWORD& height) = 0;
};

// ---- D3DX ----------------------------------------------------------------------

// Device indices: hardware levels.  Transform-and-lighting and
// rasterisation hardware are offered by a GL implementation on a graphics
// card; the software rasteriser by any GL implementation, Mesa's software
// renderers included.  No other index is offered.
inline constexpr DWORD D3DX_HWLEVEL_TL = 0xFFFFFFFA;
inline constexpr DWORD D3DX_HWLEVEL_RASTER = 0xFFFFFFFB;
inline constexpr DWORD D3DX_HWLEVEL_2D = 0xFFFFFFFC;

inline constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFF;

enum D3DX_SURFACEFORMAT : DWORD {
  D3DX_SF_UNKNOWN = 0,
  D3DX_SF_R8G8B8 = 1,  // 24-bit BMP files
  D3DX_SF_L8 = 2,      // 8-bit BMP files: the index byte as luminance
};

enum D3DX_FILTERTYPE : DWORD {
  D3DX_FT_POINT = 1,
  D3DX_FT_LINEAR = 2,            // each texel the mean of the image area it covers
  D3DX_FT_DEFAULT = 0xFFFFFFFF,  // D3DX_FT_LINEAR
};

// Starts / stops the layer; every other D3DX call but the matrix helpers
// and D3DXGetErrorString lies between the two.  Both can be repeated;
// stopping leaves existing contexts alone.
HRESULT D3DXInitialize();
HRESULT D3DXUninitialize();

// A windowed context on window, flags 0: a GL context made through the
// platform (the standard pixel format: double-buffered RGBA with a depth
// buffer), made current.  width and height D3DX_DEFAULT: the client
// area's.  D3DXERR_NODIRECT3DDEVICEAVAILABLE when this machine does not
// offer deviceIndex, D3DXERR_CONTEXTCREATIONFAILED when the platform gives
// no GL context; *context is null on failure.
HRESULT D3DXCreateContext(DWORD deviceIndex, DWORD flags, platform::WindowHandle window, DWORD width,
                          DWORD height, ID3DXContext** context);
// The same on the GL context current now (an offscreen one), whose draw
// buffer is width x height; the layer neither makes nor deletes it.
HRESULT D3DXCreateContextOnCurrentGL(DWORD deviceIndex, DWORD width, DWORD height, ID3DXContext** context);

// A texture from a BMP file (uncompressed, bottom-up, 8 or 24 bits per
// pixel) for device.  flags, palette and mipLevels null (or 0); width and
// height null or pointing at D3DX_DEFAULT or 0 (the layer's choice) or at a
// size asked for; on success they receive the size chosen: each side the
// smallest power of two not below the image's (or the size asked for), at
// most 4096 and the largest the GL takes, the image scaled to it by filter.
// format, when not null, receives the pixel format.  On failure *texture
// is null: D3DXERR_FILENOTFOUND, D3DXERR_INVALIDFILE, DDERR_INVALIDPARAMS,
// DDERR_OUTOFMEMORY or DDERR_SURFACELOST.
HRESULT D3DXCreateTextureFromFile(IDirect3DDevice7* device, DWORD* flags, DWORD* width, DWORD* height,
                                  D3DX_SURFACEFORMAT* format, IDirectDrawPalette* palette,
                                  IDirectDrawSurface7** texture, DWORD* mipLevels, const char* path,
                                  D3DX_FILTERTYPE filter);

// Matrix helpers.  Each writes out and returns it; out may be one of the
// arguments.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);  // a * b
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Null when m is singular (out unchanged).  determinant, when not null,
// receives m's determinant.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
float D3DXMatrixfDeterminant(const D3DXMATRIX* m);
// Rotations acting on row vectors: X turns y towards z, Y turns z towards
// x, Z turns x towards y.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// RotationZ(roll) * RotationX(pitch) * RotationY(yaw).
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);

}  // namespace orvex::d3d
