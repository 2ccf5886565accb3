// Fuzz targets hand their input to readers that take a path: this keeps one
// temporary file per process, rewritten for every input and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace orvex::fuzzing {

// Writes the input to the process's temporary file (named ...suffix) and
// returns its path.
inline const char* WriteInputFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
  static const std::string path = [suffix] {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvex-fuzz-XXXXXX").string() + suffix;
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(std::string(suffix).size()));
    if (fd < 0) std::abort();
    ::close(fd);
    static std::string removeAtExit;
    removeAtExit = pattern;
    std::atexit([] { std::remove(removeAtExit.c_str()); });
    return pattern;
  }();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  return path.c_str();
}

}  // namespace orvex::fuzzing
