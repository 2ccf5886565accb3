/*
 * Holds the texture paths and decides whether a failed load is worth showing, by comparing the
 * file's present state with the one remembered for its path.
 */
#include "files/texture_files.h"

#include <filesystem>
#include <system_error>

namespace orvex {

const char* const theTextureFiles[kTextureCount] = {
    "Textures\\EarthColor.bmp",
    "Textures\\EarthGrey.bmp",
    "Textures\\Beam.bmp",
    "Textures\\Spaceship.bmp",
};

TextureFailures theTextureFailures;

bool TextureFailures::FirstFor(const std::string& path, unsigned long space) {
  namespace fs = std::filesystem;
  Seen now;
  now.space = space;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  now.exists = !error && fs::exists(status);
  if (now.exists && fs::is_regular_file(status)) {
    now.size = fs::file_size(path, error);
    if (error) now.size = 0;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (!error)
      now.modified =
          std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  }
  // An existing entry is left alone by try_emplace, so place still holds the state last shown; an
  // equal one stays quiet, a different one replaces it.
  const auto [place, added] = shown_.try_emplace(path, now);
  if (added) return true;
  if (place->second == now) return false;
  place->second = now;
  return true;
}

}  // namespace orvex
