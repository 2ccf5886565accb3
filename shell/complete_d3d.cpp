// orvex-complete-d3d's edition: the complete edition's shell data with Fog
// Color... in the menu, and its Direct3D handlers (the device and textures,
// the context following the window's size, the frame, the fog colour), and
// the fog colour and custom colours kept between runs.
#include "shell/complete_d3d.h"

#include <memory>
#include <new>

#include "files/data_files.h"
#include "render_d3d/device.h"
#include "render_d3d/draw_frame.h"
#include "render_d3d/spinning_earth.h"
#include "shell/complete.h"
#include "shell/resources.h"
#include "viewer/frame.h"
#include "viewer/projection.h"

namespace orvex {

using namespace platform;

namespace {

bool CreateScene() {
  try {
    render_d3d::theEarth = std::make_unique<render_d3d::SpinningEarth>();
  } catch (const std::bad_alloc&) {
    render_d3d::theEarth.reset();
    return false;
  }
  SaveStartDirectory();
  SetTurningObjects({render_d3d::theEarth.get()});
  ConnectViewerToSpace();
  return true;
}

void DeleteScene() {
  SetTurningObjects({});
  render_d3d::theEarth.reset();
  DisconnectViewerFromSpace();
}

// A failing start is shown in the D3DX box at start-up; a failing rebuild
// gets the skeleton's "We're cooked." box.
bool InitGraphics(GraphicsStart start) {
  const d3d::HRESULT code = render_d3d::InitGraphics();
  if (code < 0 && start == GraphicsStart::StartUp) render_d3d::ShowD3DXError(code);
  return code >= 0;
}

void Resize(int width, int height) {
  BuildProjections();
  render_d3d::ResizeContext(width, height);
}

void Command(unsigned command, WindowHandle window) {
  if (command == kCommandFogColor) {
    render_d3d::ChooseFogColor();
  } else {
    HandleCompleteCommand(command, window);
  }
}

// The complete set-up and the fog colour with the colour dialog's custom
// colours.
void ApplySettings(const Settings& settings) {
  ApplyCompleteSettings(settings);
  // The colour's three channels; the alpha byte stays as it starts.
  if (settings.fogColor)
    render_d3d::theFogColor = (render_d3d::theFogColor & 0xFF000000u) |
                              (render_d3d::D3DColorOfColorRef(*settings.fogColor) & 0x00FFFFFFu);
  for (std::size_t i = 0; i < kCustomColorCount; i++)
    if (settings.customColors[i]) render_d3d::theCustomColors[i] = *settings.customColors[i];
}

void CollectSettings(Settings& settings) {
  CollectCompleteSettings(settings);
  settings.fogColor = render_d3d::ColorRefOfD3DColor(render_d3d::theFogColor) & 0x00FFFFFFu;
  for (std::size_t i = 0; i < kCustomColorCount; i++)
    settings.customColors[i] = render_d3d::theCustomColors[i] & 0x00FFFFFFu;
}

const MenuTemplate& D3DMenu() {
  static const MenuTemplate menu = MakeCompleteMenu(true);
  return menu;
}

}  // namespace

const Edition& CompleteD3DEdition() {
  static const Edition edition{
      kDirect3DEdition,
      CompleteWindow("Orvex (Direct3D)", D3DMenu),
      CompleteCommands(Command),
      {CreateScene, DeleteScene},
      {InitGraphics, render_d3d::ShutDownGraphics, Resize, render_d3d::DrawFrame, render_d3d::DrawPicture},
      {ApplySettings, CollectSettings}};
  return edition;
}

}  // namespace orvex
