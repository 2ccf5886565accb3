#include "platform/recording_backend.h"

namespace orvex::platform {

void RecordingBackend::MessageBox(std::string_view text, std::string_view caption) {
  boxes.push_back({std::string(caption), std::string(text)});
}

void RecordingBackend::Sleep(std::uint32_t milliseconds) {
  sleeps.push_back(milliseconds);
  tick += milliseconds;
}

void RecordingBackend::SetWindowText(WindowHandle window, std::string_view text) {
  titles.emplace_back(text);
  windowTexts_[window] = std::string(text);
}

std::string RecordingBackend::GetWindowText(WindowHandle window) {
  auto it = windowTexts_.find(window);
  return it == windowTexts_.end() ? std::string() : it->second;
}

Rect RecordingBackend::GetClientRect(WindowHandle) { return clientRect; }
Rect RecordingBackend::GetWindowRect(WindowHandle) { return windowRect; }

WindowHandle RecordingBackend::FakeWindow() {
  static int token;
  return reinterpret_cast<WindowHandle>(&token);
}

ScopedRecordingBackend::ScopedRecordingBackend() : previous_(&CurrentBackend()) { SetBackend(&backend_); }
ScopedRecordingBackend::~ScopedRecordingBackend() { SetBackend(previous_); }

}  // namespace orvex::platform
