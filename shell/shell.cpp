#include "shell/shell.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "render_gl/data_files.h"
#include "render_gl/draw_frame.h"
#include "render_gl/gl_dirichlet_domain.h"
#include "render_gl/spinning_earth.h"
#include "render_gl/textures.h"
#include "shell/resources.h"
#include "viewer/frame.h"

namespace orvex {

using namespace platform;

platform::DeviceContext theDeviceContext = nullptr;
platform::RenderingContext theRenderingContext = nullptr;
char theSpaceFilePath[platform::kMaxPath] = "";
const ShellEdition* theShellEdition = nullptr;

const ShellEdition& CompleteGLEdition() {
  static const ShellEdition edition{"Orvex (OpenGL)", kOpenGLReaders, MakeGLDirichletDomain, kOpenGLViewer};
  return edition;
}

void ApplyEdition(const ShellEdition& edition) {
  theShellEdition = &edition;
  theSpaceEdition.readers = edition.readers;
  theSpaceEdition.makeDomain = edition.makeDomain;
  SetViewerEdition(edition.viewer);
  ConnectViewerToSpace();
}

// ---- The window --------------------------------------------------------------------

MainWindowSize ComputeMainWindowSize() {
  const int w = GetSystemMetrics(SystemMetric::ScreenWidth), h = GetSystemMetrics(SystemMetric::ScreenHeight);
  const Point frame = WindowSizeForClient(0, 0);  // 2·FX wide, C + M + 2·FY high
  const int s = std::min(w - frame.x - 32, h - frame.y - 32);
  return {s, s + frame.x, s + frame.y};
}

void CreateMainWindow() {
  WindowClass windowClass;
  windowClass.style = kCsHRedraw | kCsVRedraw;
  windowClass.proc = MainWindowProc;
  windowClass.icon = &OrvexCompleteIcon();
  windowClass.cursor = &OrvexCursor();
  windowClass.background = Background::Black;
  windowClass.menu = &OrvexMenu();
  windowClass.className = kWindowClassName;
  // Registered once: a second registration fails and the first stands.
  RegisterClass(windowClass);

  const MainWindowSize size = ComputeMainWindowSize();
  const char* title = theShellEdition ? theShellEdition->windowTitle : CompleteGLEdition().windowTitle;
  theMainWindow = CreateWindow(kWindowClassName, title, kWsOverlappedWindow | kWsVisible, 16, 16,
                               size.outerWidth, size.outerHeight);
}

// ---- Graphics ---------------------------------------------------------------------

namespace {

void SwapMainWindowBuffers() { SwapBuffers(theDeviceContext); }

}  // namespace

bool InitGraphics() {
  if (!InitWindowGL(theMainWindow, theDeviceContext, theRenderingContext)) return false;
  LoadTextures();
  if (theEarth) theEarth->CreateDisplayLists();
  return true;
}

void ShutDownGraphics() {
  if (theEarth) theEarth->DeleteDisplayLists();
  DeleteTextures();
  ReleaseWindowGL(theMainWindow, theDeviceContext, theRenderingContext);
}

void ReinitGraphics() {
  if (theWindowIsMinimized) return;
  ShutDownGraphics();
  if (!InitGraphics()) {
    MessageBox("Can't reinitialize graphics.  Bye.", "We're cooked.");
    PostQuitMessage(0);
  }
}

// ---- The loop and the run ---------------------------------------------------------

void RunMainLoop() {
  RunMessageLoop([] {
    AdvanceFrame();
    DrawFrame();
  });
}

namespace {

// A file given on the command line is what the open dialog offers first,
// as if it had been chosen there.
void OfferStartFile(const char* startFile) {
  std::error_code error;
  const std::string path = std::filesystem::absolute(startFile, error).lexically_normal().string();
  if (!error && path.size() < sizeof theSpaceFilePath)
    std::memcpy(theSpaceFilePath, path.c_str(), path.size() + 1);
}

}  // namespace

std::string FindSampleSpacesFolder() { return FindDataFolder("spaces"); }

int RunOrvex(const ShellEdition& edition, const char* startFile) {
  ApplyEdition(edition);

  // Start-up.  Without the Earth no window is made and nothing is shown.
  try {
    theEarth = std::make_unique<SpinningEarth>();
  } catch (const std::bad_alloc&) {
    theEarth.reset();
  }
  if (theEarth) {
    SaveStartDirectory();
    SetTurningObjects({theEarth.get()});
    theSwapBuffers = SwapMainWindowBuffers;
    CreateMainWindow();
    if (InitGraphics()) {
      if (startFile && *startFile) {
        OfferStartFile(startFile);
        LoadSpaceFile(startFile);
      }
      RunMainLoop();
    }
  }

  // Shut-down.
  ShutDownGraphics();
  if (theMainWindow) DestroyWindow(theMainWindow);
  theSwapBuffers = nullptr;
  SetTurningObjects({});
  theEarth.reset();
  FreeSpace();
  return 0;
}

void ResetShellState() {
  theDeviceContext = nullptr;
  theRenderingContext = nullptr;
  theSpaceFilePath[0] = '\0';
  theShellEdition = nullptr;
  theWindowIsMinimized = 0;
  theSwapBuffers = nullptr;
}

}  // namespace orvex
