// The check every edition's whole-run test makes of its Instructions and
// About boxes (the shell core's SimpleDialogProc): Escape and the close box
// leave a box open, Enter (OK) closes it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recording_backend.h"

namespace orvex::testing {

// Scripts the next `count` boxes: Escape, the close box, then Enter.
inline void ScriptOkOnlyBoxes(platform::RecordingBackend& backend, int count) {
  for (int i = 0; i < count; i++) {
    backend.dialogScripts.push_back([](platform::ScriptedDialog& d) {
      d.PressEscape();
      EXPECT_FALSE(d.Ended()) << d.Template().name;
      d.PressCloseBox();
      EXPECT_FALSE(d.Ended()) << d.Template().name;
      d.PressEnter();
      EXPECT_TRUE(d.Ended()) << d.Template().name;
    });
  }
}

// The boxes shown had these captions, in order, and each ended with OK.
inline void ExpectClosedWithOk(const platform::RecordingBackend& backend,
                               const std::vector<std::string>& captions) {
  ASSERT_EQ(backend.dialogs.size(), captions.size());
  for (std::size_t i = 0; i < captions.size(); i++) {
    EXPECT_EQ(backend.dialogs[i].caption, captions[i]);
    EXPECT_EQ(backend.dialogs[i].result, platform::kIdOk);
  }
}

}  // namespace orvex::testing
