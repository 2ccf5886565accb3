// The checks every edition's whole-run test makes alike of what the shell
// core does: the Instructions and About boxes (SimpleDialogProc: Escape and
// the close box leave a box open, Enter (OK) closes it) and the window's
// placement.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/recording_backend.h"

namespace orvex::testing {

// Runs `openBoxes`, which opens boxes with these captions in turn, each
// scripted Escape, the close box, then Enter: each box must stay open
// until Enter and end with OK.
inline void ExpectBoxesCloseOnlyWithOk(platform::RecordingBackend& backend,
                                       const std::function<void()>& openBoxes,
                                       const std::vector<std::string>& captions) {
  for (std::size_t i = 0; i < captions.size(); i++) {
    backend.dialogScripts.push_back([](platform::ScriptedDialog& d) {
      d.PressEscape();
      EXPECT_FALSE(d.Ended()) << d.Template().name;
      d.PressCloseBox();
      EXPECT_FALSE(d.Ended()) << d.Template().name;
      d.PressEnter();
      EXPECT_TRUE(d.Ended()) << d.Template().name;
    });
  }
  openBoxes();
  ASSERT_EQ(backend.dialogs.size(), captions.size());
  for (std::size_t i = 0; i < captions.size(); i++) {
    EXPECT_EQ(backend.dialogs[i].caption, captions[i]);
    EXPECT_EQ(backend.dialogs[i].result, platform::kIdOk);
  }
}

// The window was made with a client area of 400 x 400 at the platform's
// default position (platform::kClient400AtDefault).
inline void ExpectClient400AtDefault(const platform::RecordedWindow& window) {
  EXPECT_EQ(window.x, platform::kUseDefault);
  EXPECT_EQ(window.y, platform::kUseDefault);
  const platform::Point outer = platform::WindowSizeForClient(400, 400);
  EXPECT_EQ(window.width, outer.x);
  EXPECT_EQ(window.height, outer.y);
}

}  // namespace orvex::testing
