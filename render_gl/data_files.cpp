/*
 * Turns a relative data path into the first existing file among several folders: the start
 * directory, places around the executable, then an install path if one is compiled in.
 * SaveStartDirectory must run before the current directory changes, as FindDataFile relies on what
 * it stored.
 */
#include "render_gl/data_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/platform.h"

namespace orvex {

char theStartDirectory[255] = "";

void SaveStartDirectory() {
  // A directory that does not fit leaves the buffer empty.
  theStartDirectory[0] = '\0';
  const unsigned length = platform::GetCurrentDirectory(sizeof theStartDirectory, theStartDirectory);
  if (length == 0 || length >= sizeof theStartDirectory) theStartDirectory[0] = '\0';
}

namespace {

namespace fs = std::filesystem;

// An empty path on failure makes FindDataFile skip the folders around the executable.
fs::path ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe.parent_path();
}

bool IsFile(const fs::path& path) {
  // With an error code, a path that cannot be examined counts as no file instead of throwing.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

std::string FindDataFile(const std::string& relativePath) {
  std::string local = relativePath;
  std::replace(local.begin(), local.end(), '\\', '/');

  std::vector<fs::path> candidates;
  candidates.push_back(theStartDirectory[0] ? fs::path(theStartDirectory) / local : fs::path(local));
  if (const fs::path exeFolder = ExecutableFolder(); !exeFolder.empty()) {
    candidates.push_back(exeFolder / local);
    candidates.push_back(exeFolder / ".." / "share" / "orvex" / local);
    candidates.push_back(exeFolder / "data" / local);
    candidates.push_back(exeFolder / ".." / "data" / local);
  }
#ifdef ORVEX_DATA_INSTALL_PATH
  candidates.push_back(fs::path(ORVEX_DATA_INSTALL_PATH) / local);
#endif
  for (const fs::path& candidate : candidates) {
    if (IsFile(candidate)) return candidate.lexically_normal().string();
  }
  // Nothing was found: the caller gets its own spelling back, backslashes included.
  return relativePath;
}

}  // namespace orvex
