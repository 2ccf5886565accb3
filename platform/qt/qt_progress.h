// The progress dialog on Qt: a modeless dialog over the main window with
// the line of text, a busy bar and Cancel, shown without taking the focus
// so that the main window keeps its keys.  Cancel, Esc and the close box
// set the object's `cancelled`; the dialog stays until it is closed.
#pragma once

#include "platform/platform.h"

class QWidget;

namespace orvex::platform::qt {

void ShowProgress(ProgressDialogObject& dialog, QWidget* parent);
void UpdateProgress(ProgressDialogObject& dialog);
// Safe when the parent has already taken the dialog with it.
void CloseProgress(ProgressDialogObject& dialog);

}  // namespace orvex::platform::qt
