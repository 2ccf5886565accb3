#include "render_gl/textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "files/bmp.h"
#include "files/data_files.h"
#include "files/texture_files.h"
#include "platform/platform.h"
#include "space/space.h"

namespace orvex {

void LoadTextures() {
  // The file-open dialog leaves the working directory at the chosen file's
  // folder; the relative texture paths start from the start-up directory.
  platform::SetCurrentDirectory(theStartDirectory);
  // No image is read larger than GL can take or than is worth its memory.
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  largest = std::clamp(largest, GLint(1), GLint(kLargestTextureSide));
  const unsigned long space = theDirichletDomain ? theDirichletDomain->Serial() : 0;

  TextureFailureBox failures("Most likely the file is missing or invalid.",
                             "Most likely the files are missing or invalid.");
  for (unsigned int i = 0; i < static_cast<unsigned int>(kTextureCount); i++) {
    const std::string path = FindDataFile(theTextureFiles[i]);
    TextureImage image;
    if (DecodeBMPFile(image, path.c_str(), largest) != BmpResult::Ok)
      failures.Add(theTextureFiles[i], path, space);
    if (image.pixels) {
      const bool colour = image.depth == 24;
      const int rowBytes = image.width * (colour ? 3 : 1);
      // The rows are tightly packed; GL's default alignment of 4 only fits
      // rows whose length is a multiple of 4 bytes.
      const bool packed = rowBytes % 4 != 0;
      if (packed) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glBindTexture(GL_TEXTURE_2D, i + 1);
      glTexImage2D(GL_TEXTURE_2D, 0, colour ? GL_RGBA : GL_LUMINANCE, image.width, image.height, 0,
                   colour ? GL_RGB : GL_LUMINANCE, GL_UNSIGNED_BYTE, image.pixels);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      if (packed) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    FreeTextureImage(image);
  }
  failures.Show();
}

void DeleteTextures() {
  glBindTexture(GL_TEXTURE_2D, 0);
  for (GLuint name = 1; name <= 4; name++) glDeleteTextures(1, &name);
}

}  // namespace orvex
