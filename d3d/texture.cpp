// Textures from BMP files: read by the program's BMP reader (which already
// reduces an image larger than the layer makes), scaled to power-of-two
// sides and handed to GL.
#include <GL/gl.h>

#include <algorithm>
#include <new>
#include <vector>

#include "d3d/layer.h"
#include "files/bmp.h"
#include "files/texture_files.h"

namespace orvex::d3d {

namespace {

// The smallest power of two not below n, at most limit.
int PowerOfTwoSide(int n, int limit) {
  int side = 1;
  while (side < n && side < limit) side *= 2;
  return side;
}

// What each target texel of one axis takes from the source: the source
// texels it covers, with the share of each.
struct Share {
  int from;
  float weight;
};
std::vector<std::vector<Share>> Shares(int source, int target, bool point) {
  std::vector<std::vector<Share>> shares(target);
  const double step = double(source) / target;
  for (int t = 0; t < target; t++) {
    if (point) {
      shares[t].push_back({std::min(int((t + 0.5) * step), source - 1), 1});
      continue;
    }
    const double begin = t * step, end = (t + 1) * step;
    for (int s = int(begin); s < source && s < end; s++) {
      const double covered = std::min(end, s + 1.0) - std::max(begin, double(s));
      if (covered > 0) shares[t].push_back({s, float(covered / step)});
    }
  }
  return shares;
}

// The image scaled to width x height, by area (or by nearest texel).
std::vector<unsigned char> Scaled(const unsigned char* pixels, int w, int h, int channels, int width,
                                  int height, bool point) {
  const auto across = Shares(w, width, point), down = Shares(h, height, point);
  const std::size_t rowLength = std::size_t(w) * channels;
  std::vector<unsigned char> out(std::size_t(width) * height * channels);
  // One target row at a time: the source rows it covers, weighted, then
  // across.  Only one row of sums is kept.
  std::vector<float> sums(rowLength);
  for (int y = 0; y < height; y++) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (const Share& row : down[y]) {
      const unsigned char* in = pixels + std::size_t(row.from) * rowLength;
      for (std::size_t i = 0; i < rowLength; i++) sums[i] += row.weight * in[i];
    }
    unsigned char* target = out.data() + std::size_t(y) * width * channels;
    for (int x = 0; x < width; x++)
      for (int c = 0; c < channels; c++) {
        float sum = 0;
        for (const Share& column : across[x])
          sum += column.weight * sums[std::size_t(column.from) * channels + c];
        target[x * channels + c] = static_cast<unsigned char>(std::min(sum + 0.5f, 255.0f));
      }
  }
  return out;
}

// The side asked for through a width or height argument, 0 for the
// layer's choice.
int Asked(const DWORD* side) { return side && *side != D3DX_DEFAULT && *side <= 1u << 16 ? int(*side) : 0; }

}  // namespace

HRESULT D3DXCreateTextureFromFile(IDirect3DDevice7* device, DWORD* flags, DWORD* width, DWORD* height,
                                  D3DX_SURFACEFORMAT* format, IDirectDrawPalette* palette,
                                  IDirectDrawSurface7** texture, DWORD* mipLevels, const char* path,
                                  D3DX_FILTERTYPE filter) {
  if (texture) *texture = nullptr;
  if (!detail::Started()) return D3DXERR_NOTINITIALIZED;
  if (!device || !texture || !path || palette || (flags && *flags != 0)) return DDERR_INVALIDPARAMS;
  if (filter != D3DX_FT_POINT && filter != D3DX_FT_LINEAR && filter != D3DX_FT_DEFAULT)
    return DDERR_INVALIDPARAMS;
  auto* ours = static_cast<detail::Device*>(device);
  const std::shared_ptr<detail::Core>& core = ours->CoreOf();
  if (core->lost) return DDERR_SURFACELOST;

  // The largest side the layer makes, whatever the file.
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  limit = std::clamp(limit, GLint(1), GLint(kLargestTextureSide));

  TextureImage image;
  switch (DecodeBMPFile(image, path, limit)) {
    case BmpResult::Ok:
      break;
    case BmpResult::CannotOpen:
      return D3DXERR_FILENOTFOUND;
    case BmpResult::Invalid:
    case BmpResult::Unsupported:
      return D3DXERR_INVALIDFILE;
    case BmpResult::NoMemory:
      return DDERR_OUTOFMEMORY;
  }

  const int asked_w = Asked(width), asked_h = Asked(height);
  const int w = PowerOfTwoSide(asked_w ? asked_w : image.width, limit);
  const int h = PowerOfTwoSide(asked_h ? asked_h : image.height, limit);
  const int channels = image.depth / 8;
  std::vector<unsigned char> scaled;
  const unsigned char* pixels = image.pixels;
  if (w != image.width || h != image.height) {
    try {
      scaled = Scaled(image.pixels, image.width, image.height, channels, w, h, filter == D3DX_FT_POINT);
    } catch (const std::bad_alloc&) {
      return DDERR_OUTOFMEMORY;
    }
    pixels = scaled.data();
  }

  ours->Flush();
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum layout = channels == 3 ? GL_RGB : GL_LUMINANCE;
  glTexImage2D(GL_TEXTURE_2D, 0, channels == 3 ? GL_RGB8 : GL_LUMINANCE8, w, h, 0, layout, GL_UNSIGNED_BYTE,
               pixels);
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    ours->RebindTexture();
    return error == GL_OUT_OF_MEMORY ? DDERR_OUTOFMEMORY : DDERR_GENERIC;
  }
  ours->RebindTexture();

  *texture = new detail::Surface(core, name, DWORD(w), DWORD(h));
  if (width) *width = DWORD(w);
  if (height) *height = DWORD(h);
  if (format) *format = channels == 3 ? D3DX_SF_R8G8B8 : D3DX_SF_L8;
  if (mipLevels) *mipLevels = 1;
  return D3D_OK;
}

}  // namespace orvex::d3d
