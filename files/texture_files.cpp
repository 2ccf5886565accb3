/*
 * Decides which texture failures are news and words them for one message box. Each failed texture
 * goes through Add, which asks the shared theTextureFailures and keeps the failure if it has not
 * been seen in this state; Show then displays what Text composes. A failure is remembered as shown
 * at Add, not at Show, so a box that is filled but not shown still silences the next report.
 */
#include "files/texture_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/data_files.h"
#include "platform/platform.h"

namespace orvex {

const char* const theTextureFiles[kTextureCount] = {
    "Textures\\EarthColor.bmp",
    "Textures\\EarthGrey.bmp",
    "Textures\\Beam.bmp",
    "Textures\\Spaceship.bmp",
};

TextureFailures theTextureFailures;

// Takes a snapshot of the file and compares it with the one remembered for the path. The same
// missing file in the same space gives true, then false; once the file appears, the snapshot
// differs and the answer is true again.
bool TextureFailures::FirstFor(const std::string& path, unsigned long space) {
  namespace fs = std::filesystem;
  Seen now;
  now.space = space;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A status that cannot be read counts as a missing file, with size and time left at 0.
  now.exists = !error && fs::exists(status);
  if (now.exists && fs::is_regular_file(status)) {
    now.size = fs::file_size(path, error);
    // On failure file_size returns the largest value of its type, so the size is set back to 0.
    if (error) now.size = 0;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (!error)
      now.modified =
          std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
  }
  // For a known path try_emplace leaves the old snapshot in place, so it can be compared below.
  const auto [place, added] = shown_.try_emplace(path, now);
  if (added) return true;
  if (place->second == now) return false;
  place->second = now;
  return true;
}

void TextureFailureBox::Add(const std::string& relativePath, const std::string& path, unsigned long space) {
  if (!theTextureFailures.FirstFor(path, space)) return;
  Failure failure{path, DataFilePlaces(relativePath)};
  std::error_code error;
  // The last place is the one the search ended at, so it alone tells whether the file was there.
  failure.found = !failure.places.empty() && std::filesystem::is_regular_file(failure.places.back(), error);
  failures_.push_back(std::move(failure));
}

std::string TextureFailureBox::Text() const {
  namespace fs = std::filesystem;
  if (failures_.empty()) return {};
  std::string text =
      failures_.size() == 1
          ? "Couldn't load texture from file " + failures_[0].path + ".  " + likelyOne_
          : "Couldn't load textures from " + std::to_string(failures_.size()) + " files.  " + likelySeveral_;
  // The files found nowhere, gathered by the folders they were looked for in.
  std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> missing;
  for (const Failure& failure : failures_) {
    if (failure.found) continue;
    std::vector<std::string> folders;
    for (const std::string& place : failure.places) {
      const std::string folder = fs::path(place).parent_path().string();
      // Two places may share a folder, which is listed once.
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    // Files looked for in the same folders, in the same order, share one group, so their folder
    // list is printed once.
    auto group =
        std::find_if(missing.begin(), missing.end(), [&](const auto& g) { return g.first == folders; });
    if (group == missing.end()) group = missing.insert(missing.end(), {folders, {}});
    group->second.push_back(fs::path(failure.path).filename().string());
  }
  for (const auto& [folders, names] : missing) {
    text += "\n";
    // A single failure is already named in the opening sentence, so just its folders follow.
    if (failures_.size() > 1) {
      text += "Not found: ";
      for (std::size_t i = 0; i < names.size(); i++) text += (i ? ", " : "") + names[i];
      text += ". ";
    }
    text += "Looked for in:";
    for (const std::string& folder : folders) text += "\n    " + folder;
  }
  if (failures_.size() > 1)
    for (const Failure& failure : failures_)
      if (failure.found) text += "\nCannot be read: " + failure.path;
  return text;
}

void TextureFailureBox::Show() const {
  if (!failures_.empty()) platform::MessageBox(Text(), "Texture Failure");
}

}  // namespace orvex
