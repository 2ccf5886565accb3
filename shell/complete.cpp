/*
 * Handles what a user or the command line asks of the complete editions: menu commands, the
 * dialogs behind them, the start file or census manifold, and the settings kept between runs. A
 * file or manifold, however it was named, ends in StartSpaceLoad or StartCensusLoad, which only
 * begin the load. CompleteCommands therefore hands the shell PollSpaceLoad as well. Three strings
 * carry state between uses: the chosen path, the folder kept from the last run and the last census
 * search. ConnectViewerToSpace installs the viewer's hooks and DisconnectViewerFromSpace takes
 * them out again.
 */
#include "shell/complete.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "files/census.h"
#include "files/data_files.h"
#include "shell/resources.h"
#include "shell/save_picture.h"
#include "shell/shell.h"
#include "shell/space_load.h"
#include "space/space.h"
#include "viewer/options.h"
#include "viewer/viewer.h"

namespace orvex {

using namespace platform;

std::string theSpaceFilePath;
std::string theOpenFolder;
std::string theCensusSearch;

namespace {

bool SpaceHasDomain() { return theDirichletDomain != nullptr; }
// Dereferences theDirichletDomain without a test, so it may be called only when SpaceHasDomain has
// just returned true. The two are installed together as theDomainStep for that reason.
void KeepInCurrentDomain(Matrix44& position) { theDirichletDomain->KeepInDomain(position); }

void Toggle(int& flag) { flag = flag ? 0 : 1; }

void OpenSpaceFile() {
  OpenFileName request;
  request.owner = theMainWindow;
  // Both kinds first: the sample spaces hold matrix files beside generator
  // files, and the first filter is the one shown.
  request.filters = {{"Orvex space files (*.gen *.mat)", "*.gen;*.mat"},
                     {"Generator files (*.gen)", "*.gen"},
                     {"Matrix files (*.mat)", "*.mat"}};
  request.filterIndex = 1;
  // The dialog works on theSpaceFilePath itself, so an accepted choice is already stored there
  // when the load starts and is offered again next time.
  request.path = &theSpaceFilePath;
  // Until a file has been chosen the buffer holds no path and the dialog
  // opens in the folder of the last run, or where the sample spaces are;
  // afterwards at the last file chosen.
  request.initialDir = theOpenFolder.empty() ? FindSampleSpacesFolder() : theOpenFolder;
  request.defaultExtension = "gen";
  request.flags = 0;  // the working directory follows the chosen file
  if (GetOpenFileName(request)) StartSpaceLoad(theSpaceFilePath);
}

// The search list takes a plain function and an untyped context. The context must be the
// CensusCatalogue that OpenCensusDialog sets, since the cast checks nothing.
std::vector<int> SearchCensus(std::string_view text, const void* census) {
  return static_cast<const CensusCatalogue*>(census)->Search(text);
}

void OpenCensusDialog() {
  std::string error;
  const CensusCatalogue* census = TheCensus(error);
  if (!census) {
    MessageBox(error, "File Error");
    return;
  }
  SearchListRequest request;
  request.owner = theMainWindow;
  request.caption = "Open Census Manifold";
  request.prompt = "&Search:";
  request.okText = "Open";
  request.columns = {"Name", "Volume", "Homology"};
  request.rows.reserve(census->Manifolds().size());
  // Rows go in catalogue order, because the row number the dialog returns is used directly as an
  // index into Manifolds(). Sorting or filtering here would open the wrong manifold.
  for (const CensusManifold& m : census->Manifolds()) request.rows.push_back({m.name, m.volume, m.homology});
  request.search = SearchCensus;
  request.context = census;
  request.text = theCensusSearch;
  const int chosen = SearchListDialog(request);
  // The search text is kept before the result is looked at, so it survives a cancelled dialog too.
  // A negative result means that no row was chosen.
  theCensusSearch = request.text;
  if (chosen >= 0) StartCensusLoad(*census, census->Manifolds()[static_cast<std::size_t>(chosen)]);
}

void ShowSpaceInfo() {
  const std::optional<SpaceFacts>& facts = LoadedSpaceFacts();
  MessageBox(facts ? FormatSpaceFacts(*facts) : std::string("No space is open."), "Space Info");
}

}  // namespace

void ConnectViewerToSpace() {
  theViewerReset = ResetViewerForNewSpace;
  theDomainStep = {SpaceHasDomain, KeepInCurrentDomain};
}

void DisconnectViewerFromSpace() {
  // The running load is stopped before the space is freed, and the viewer's hooks are cleared
  // last. After this SpaceHasDomain is no longer reachable through theDomainStep.
  CancelSpaceLoad();
  FreeSpace();
  theViewerReset = nullptr;
  theDomainStep = {};
}

void SetCompleteCheckMarks(MenuHandle popup) {
  // The table copies the flags' values, so it is built afresh on each call. A static table would
  // go on showing the first state.
  const std::array<std::pair<unsigned, int>, 6> marks{{{kCommandEarth, theEarthFlag},
                                                       {kCommandBeams, theBeamsFlag},
                                                       {kCommandFog, theFogFlag},
                                                       {kCommandStereo, theStereoFlag},
                                                       {kCommandBackHemisphere, theBackHemisphereFlag},
                                                       {kCommandFrameRate, theFrameRateFlag}}};
  for (const auto& [id, flag] : marks)
    CheckMenuItem(popup, id, kMfByCommand | (flag ? kMfChecked : kMfUnchecked));
}

void HandleCompleteCommand(unsigned command, WindowHandle window) {
  switch (command) {
    case kCommandOpen:
      OpenSpaceFile();
      break;
    case kCommandOpenCensus:
      OpenCensusDialog();
      break;
    case kCommandSpaceInfo:
      ShowSpaceInfo();
      break;
    case kCommandSavePicture:
      SavePicture(window);
      break;
    case kCommandEarth:
      Toggle(theEarthFlag);
      break;
    case kCommandBeams:
      Toggle(theBeamsFlag);
      break;
    case kCommandFog:
      Toggle(theFogFlag);
      break;
    case kCommandStereo:
      Toggle(theStereoFlag);
      break;
    case kCommandPerspective:
      DialogBox(EnvironmentDialog(), window, ViewingDistancesDialogProc);
      break;
    case kCommandBackHemisphere:
      Toggle(theBackHemisphereFlag);
      break;
    case kCommandFrameRate:
      Toggle(theFrameRateFlag);
      // Runs when the read-out is switched off and also when it is switched on. theShellEdition is
      // tested because its title is the fallback while no space has a name.
      if (theEdition->frameRateInTitle && theShellEdition) {
        const std::string& space = LoadedSpaceTitle();
        SetWindowText(window, space.empty() ? std::string(theShellEdition->window.title) : space);
      }
      break;
    default:
      break;
  }
}

// Returns 1 for a message it has dealt with and 0 for the rest. Cancel closes the dialog without
// storing anything.
std::intptr_t ViewingDistancesDialogProc(WindowHandle dialog, Message message, WParam wParam, LParam) {
  switch (message) {
    case Message::InitDialog:
      for (const ViewingDistanceField& field : theViewingDistanceFields)
        SetDlgItemText(dialog, field.id, FormatViewingDistance(field));
      return 1;
    case Message::Command:
      switch (LoWord(wParam)) {
        case kIdOk: {
          std::array<std::string, 4> texts;
          // Text i belongs to theViewingDistanceFields[i]. RefusedViewingDistance and
          // ConfirmViewingDistances receive the array in that order.
          for (std::size_t i = 0; i < texts.size(); ++i) {
            char text[32];  // at most 31 characters are read
            GetDlgItemText(dialog, theViewingDistanceFields[i].id, text, sizeof text);
            texts[i] = text;
          }
          // A distance that makes no picture is refused; the dialog stays.
          if (const auto refused = RefusedViewingDistance(texts)) {
            MessageBox(*refused, "Distance Error");
            return 1;
          }
          // The texts are local copies by now, so they outlive the dialog's controls and can be
          // stored after it has closed.
          EndDialog(dialog, kIdOk);
          ConfirmViewingDistances(texts);  // stores, then rebuilds the projections
          return 1;
        }
        case kIdCancel:
          EndDialog(dialog, kIdCancel);
          return 1;
        default:
          return 0;
      }
    default:
      return 0;
  }
}

void OpenStartFile(const char* path) {
  std::error_code error;
  // The path is made absolute because the working directory may change later, and
  // CollectCompleteSettings takes a folder only from an absolute path. Started in /home/me,
  // "spaces/../a.gen" becomes "/home/me/a.gen". If that fails, the dialog's path stays as it was,
  // and the load still gets the path as given.
  const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
  if (!error) theSpaceFilePath = absolute;
  StartSpaceLoad(path);
}

void OpenCensusManifold(std::string_view name) {
  std::string error;
  const CensusCatalogue* census = TheCensus(error);
  if (!census) {
    MessageBox(error, "File Error");
    return;
  }
  const CensusManifold* manifold = census->Find(name);
  if (!manifold) {
    MessageBox(UnknownCensusNameText(*census, name), "File Error");
    return;
  }
  StartCensusLoad(*census, *manifold);
}

// A null name becomes an empty one, since a string_view must not be built from a null pointer. It
// then goes through the ordinary lookup.
void OpenStartCensus(const char* name) { OpenCensusManifold(name ? name : ""); }

std::string FindSampleSpacesFolder() { return FindDataFolder("spaces"); }

EditionWindow CompleteWindow(const char* title, const MenuTemplate& (*menu)()) {
  return {title, kCsHRedraw | kCsVRedraw, kSquareAt16, OrvexCompleteIcon, menu};
}

EditionCommands CompleteCommands(void (*command)(unsigned command, WindowHandle window)) {
  // The values are matched to the members of EditionCommands by position, so a member added or
  // moved there must be followed here.
  return {kCommandExit, kCommandInstructions,  kCommandAbout,  InstructionsDialog,
          AboutDialog,  SetCompleteCheckMarks, command,        OpenStartFile,
          true,         PollSpaceLoad,         OpenStartCensus};
}

void ApplyCompleteSettings(const Settings& settings) {
  ApplyViewerSettings(settings);
  std::error_code error;
  // The error_code overload makes a folder that is gone or cannot be examined count as "not a
  // directory" instead of throwing during start-up. theOpenFolder then keeps its value.
  if (settings.openFolder && std::filesystem::is_directory(*settings.openFolder, error))
    theOpenFolder = *settings.openFolder;
}

void CollectCompleteSettings(Settings& settings) {
  CollectViewerSettings(settings);
  const std::filesystem::path file(theSpaceFilePath);
  // The chosen file's folder wins over the kept one: "/a/b.gen" gives "/a". With neither, the
  // setting is reset, so that no earlier value in settings lives on.
  if (file.is_absolute() && file.has_parent_path())
    settings.openFolder = file.parent_path().string();
  else if (!theOpenFolder.empty())
    settings.openFolder = theOpenFolder;
  else
    settings.openFolder.reset();
}

void ResetCompleteState() {
  ResetSpaceLoadState();
  theSpaceFilePath.clear();
  theOpenFolder.clear();
  theCensusSearch.clear();
}

}  // namespace orvex
