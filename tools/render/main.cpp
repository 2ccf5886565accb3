// orvex-render [OPTION]... [FILE]: see tools/render/render.h.  With --simple
// the simple edition's own program draws: orvex-render-simple-gl or -d3d,
// beside this one or in ../libexec/orvex.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/render/render.h"

#ifndef ORVEX_RENDER_SIMPLE
namespace {

// Tries this program's own folder first, then the libexec one. With neither executable the bare
// name goes back, so the caller's failure message still has something to show.
std::string SimpleProgram(orvex::RenderEdition edition) {
  const char* name =
      edition == orvex::RenderEdition::SimpleGL ? "orvex-render-simple-gl" : "orvex-render-simple-d3d";
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  for (const std::filesystem::path& path : {folder / name, folder / ".." / "libexec" / "orvex" / name})
    if (::access(path.c_str(), X_OK) == 0) return path.string();
  return name;
}

}  // namespace
#endif

int main(int argc, char** argv) {
  orvex::RenderRequest request;
  // A code here means the run ends now, so a wrong command line is reported before another program
  // is started.
  if (const auto code = orvex::ParseRenderCommandLine(argc, argv, request)) return *code;
#ifndef ORVEX_RENDER_SIMPLE
  if (request.edition == orvex::RenderEdition::SimpleGL ||
      request.edition == orvex::RenderEdition::SimpleD3D) {
    const std::string program = SimpleProgram(request.edition);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "orvex-render: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
  }
#endif
  return orvex::RenderToFile(request);
}
