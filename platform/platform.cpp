#include "platform/platform.h"

#include <chrono>
#include <thread>

#include "platform/console_backend.h"

namespace orvex::platform {

WindowHandle theMainWindow = nullptr;

namespace {
ConsoleBackend theConsoleBackend;
Backend* theBackend = &theConsoleBackend;
}  // namespace

void SetBackend(Backend* backend) { theBackend = backend ? backend : &theConsoleBackend; }
Backend& CurrentBackend() { return *theBackend; }

std::uint32_t Backend::GetTickCount() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms);
}

void Backend::Sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Backend::SetWindowText(WindowHandle, std::string_view) {}
std::string Backend::GetWindowText(WindowHandle) { return {}; }
Rect Backend::GetClientRect(WindowHandle) { return {}; }
Rect Backend::GetWindowRect(WindowHandle) { return {}; }

void MessageBox(std::string_view text, std::string_view caption) { theBackend->MessageBox(text, caption); }
void SetWaitCursor() { theBackend->SetWaitCursor(); }
std::uint32_t GetTickCount() { return theBackend->GetTickCount(); }
void Sleep(std::uint32_t milliseconds) { theBackend->Sleep(milliseconds); }
void SetWindowText(WindowHandle window, std::string_view text) { theBackend->SetWindowText(window, text); }
std::string GetWindowText(WindowHandle window) { return theBackend->GetWindowText(window); }
Rect GetClientRect(WindowHandle window) { return theBackend->GetClientRect(window); }
Rect GetWindowRect(WindowHandle window) { return theBackend->GetWindowRect(window); }

}  // namespace orvex::platform
