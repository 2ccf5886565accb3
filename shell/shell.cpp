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
  const int fx = GetSystemMetrics(SystemMetric::SizingFrameWidth),
            fy = GetSystemMetrics(SystemMetric::SizingFrameHeight);
  const int c = GetSystemMetrics(SystemMetric::CaptionHeight), m = GetSystemMetrics(SystemMetric::MenuHeight);
  const int a = w - 2 * fx - 32, b = h - c - m - 2 * fy - 32;
  const int s = std::min(a, b);
  return {s, s + 2 * fx, s + c + m + 2 * fy};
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
  if (!(theDeviceContext = GetDC(theMainWindow))) {
    MessageBox("Can't get a device context to initialize OpenGL.", "GetDC() failed");
    return false;
  }
  const PixelFormatDescriptor request = StandardPixelFormat();
  const int format = ChoosePixelFormat(theDeviceContext, request);
  if (format == 0) {
    MessageBox("Can't get a pixel format to initialize OpenGL.", "ChoosePixelFormat() failed");
    return false;
  }
  if (!SetPixelFormat(theDeviceContext, format, request)) {
    MessageBox("Can't set the pixel format to initialize OpenGL.", "SetPixelFormat() failed");
    return false;
  }
  if (!(theRenderingContext = wglCreateContext(theDeviceContext))) {
    MessageBox("Can't get an OpenGL rendering context.", "wglCreateContext() failed");
    return false;
  }
  if (!wglMakeCurrent(theDeviceContext, theRenderingContext)) {
    MessageBox("Can't set the current rendering context.", "wglMakeCurrent() failed");
    return false;
  }
  LoadTextures();
  if (theEarth) theEarth->CreateDisplayLists();
  return true;
}

void ShutDownGraphics() {
  if (theEarth) theEarth->DeleteDisplayLists();
  DeleteTextures();
  wglMakeCurrent(nullptr, nullptr);
  if (theRenderingContext) {
    wglDeleteContext(theRenderingContext);
    theRenderingContext = nullptr;
  }
  if (theDeviceContext) {
    ReleaseDC(theMainWindow, theDeviceContext);
    theDeviceContext = nullptr;
  }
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
  for (;;) {
    Msg msg;
    if (PeekMessage(msg, kPmRemove)) {
      if (msg.message == Message::Quit) break;
      TranslateMessage(msg);
      DispatchMessage(msg);
    } else {
      AdvanceFrame();
      DrawFrame();
    }
  }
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
