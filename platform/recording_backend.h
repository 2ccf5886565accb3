// The backend of the tests: a fake clock, and a record of every box, title,
// sleep and cursor call, so that a test reads back what the user would see.
#pragma once

#include <map>
#include <vector>

#include "platform/platform.h"

namespace orvex::platform {

struct RecordedBox {
  std::string caption;
  std::string text;
  bool operator==(const RecordedBox&) const = default;
};

class RecordingBackend : public Backend {
 public:
  void MessageBox(std::string_view text, std::string_view caption) override;
  void SetWaitCursor() override { waitCursorCalls++; }
  std::uint32_t GetTickCount() override { return tick; }
  // Sleeping advances the fake clock by the time slept.
  void Sleep(std::uint32_t milliseconds) override;
  void SetWindowText(WindowHandle window, std::string_view text) override;
  std::string GetWindowText(WindowHandle window) override;
  Rect GetClientRect(WindowHandle window) override;
  Rect GetWindowRect(WindowHandle window) override;

  // A window handle for tests that need one (it is never dereferenced).
  static WindowHandle FakeWindow();

  // The record.
  std::vector<RecordedBox> boxes;
  std::vector<std::string> titles;  // every title set, in order
  std::vector<std::uint32_t> sleeps;
  int waitCursorCalls = 0;

  // The script.
  std::uint32_t tick = 0;
  Rect clientRect{0, 0, 691, 691};
  Rect windowRect{16, 16, 16 + 699, 16 + 736};

 private:
  std::map<WindowHandle, std::string> windowTexts_;
};

// Installs a fresh recording backend for the lifetime of the object and the
// console backend again afterwards.
class ScopedRecordingBackend {
 public:
  ScopedRecordingBackend();
  ~ScopedRecordingBackend();
  ScopedRecordingBackend(const ScopedRecordingBackend&) = delete;
  ScopedRecordingBackend& operator=(const ScopedRecordingBackend&) = delete;
  RecordingBackend* operator->() { return &backend_; }
  RecordingBackend& operator*() { return backend_; }

 private:
  RecordingBackend backend_;
  Backend* previous_;
};

}  // namespace orvex::platform
