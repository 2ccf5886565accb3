/*
 * Saves the current frame as a PNG file under a name the user picks. The dialog is given a
 * starting folder, taken from the desktop's configuration or the home folder, and a name made from
 * the loaded space or the window title. The frame is fetched after the dialog is accepted, and a
 * drawing or writing failure ends in one message box.
 */
#include "shell/save_picture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/png_file.h"
#include "shell/shell.h"
#include "shell/space_load.h"

namespace orvex {

using namespace platform;

namespace {

std::string Environment(const char* name) {
  // getenv gives null for an unset variable, which a std::string must not be built from; unset and
  // empty thus look the same to callers.
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// XDG_PICTURES_DIR from the user-dirs file: a quoted path in which $HOME
// stands for the home folder.  Empty when the file or the line is missing.
std::string UserPicturesDir(const std::string& home) {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
  if (config.empty()) return {};
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(file, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    // The first line with the key decides: a malformed value ends the search rather than trying
    // later lines.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    // With HOME at /home/user, "$HOME/Pictures" becomes /home/user/Pictures; 5 is the length of
    // "$HOME".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value.empty() || value[0] != '/' ? std::string() : value;
  }
  return {};
}

}  // namespace

std::string PicturesFolder() {
  const std::string home = Environment("HOME");
  const std::string pictures = UserPicturesDir(home);
  // The user-dirs file names the home folder itself when pictures have no
  // folder of their own.
  if (IsFolder(pictures)) return pictures;
  return IsFolder(home) ? home : std::string();
}

std::string ProposedPictureName() {
  std::string name = LoadedSpaceTitle();
  if (name.empty() && theShellEdition) {
    name = theShellEdition->window.title;
    // Keeps the first word: "Orvex 1.8" gives "Orvex". Without a space, find returns npos and the
    // whole title stays.
    name = name.substr(0, name.find(' '));
  }
  return (name.empty() ? std::string("picture") : name) + ".png";
}

std::string SaveErrorText(const std::string& path, const std::string& reason) {
  return "Couldn't save the picture as " + path + ": " + reason + ".";
}

void SavePicture(WindowHandle window) {
  if (!theShellEdition || !theShellEdition->graphics.picture) return;
  std::string path = ProposedPictureName();
  OpenFileName request;
  request.owner = window;
  request.filters = {{"PNG pictures (*.png)", "*.png"}};
  // Carries the proposed name in and the chosen path out.
  request.path = &path;
  request.initialDir = PicturesFolder();
  request.defaultExtension = "png";
  request.flags = kOfnNoChangeDir;  // the spaces' folder stays the working directory
  if (!GetSaveFileName(request)) return;
  const Picture picture = theShellEdition->graphics.picture();
  // An empty reason means success. An empty picture is caught first, so no file is written for it.
  const std::string reason =
      picture.pixels.empty() ? "no picture could be drawn" : WritePngFile(path, picture);
  if (!reason.empty()) MessageBox(SaveErrorText(path, reason), kSaveErrorCaption);
}

}  // namespace orvex
