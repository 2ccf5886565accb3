#include "files/data_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/texture_files.h"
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

// The executable does not move while the program runs: read its folder once.
const fs::path& ExecutableFolder() {
  static const fs::path folder = [] {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
  }();
  return folder;
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The places a relative data path is looked for, in order.
std::vector<fs::path> DataCandidates(const std::string& relativePath) {
  std::string local = relativePath;
  std::replace(local.begin(), local.end(), '\\', '/');

  std::vector<fs::path> candidates;
  candidates.push_back(theStartDirectory[0] ? fs::path(theStartDirectory) / local : fs::path(local));
  if (const fs::path& exeFolder = ExecutableFolder(); !exeFolder.empty()) {
    candidates.push_back(exeFolder / local);
    candidates.push_back(exeFolder / ".." / "share" / "orvex" / local);
    candidates.push_back(exeFolder / "data" / local);
    candidates.push_back(exeFolder / ".." / "data" / local);
  }
#ifdef ORVEX_DATA_INSTALL_PATH
  candidates.push_back(fs::path(ORVEX_DATA_INSTALL_PATH) / local);
#endif
  return candidates;
}

}  // namespace

std::string FindDataFile(const std::string& relativePath) {
  const std::vector<fs::path> candidates = DataCandidates(relativePath);
  for (const fs::path& candidate : candidates) {
    if (IsFile(candidate)) return candidate.lexically_normal().string();
  }
  // Named where it was looked for first, so that a box can say where the
  // file is missing.
  return candidates.front().lexically_normal().string();
}

std::vector<std::string> DataFilePlaces(const std::string& relativePath) {
  std::vector<std::string> places;
  for (const fs::path& candidate : DataCandidates(relativePath)) {
    places.push_back(candidate.lexically_normal().string());
    if (IsFile(candidate)) break;
  }
  return places;
}

std::string FindDataFolder(const std::string& relativePath) {
  for (const fs::path& candidate : DataCandidates(relativePath)) {
    std::error_code error;
    if (fs::is_directory(candidate, error)) return fs::weakly_canonical(candidate, error).string();
  }
  return {};
}

void ResetFilesState() {
  theStartDirectory[0] = '\0';
  theTextureFailures.Clear();
}

}  // namespace orvex
