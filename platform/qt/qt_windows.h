// The Qt objects behind a platform window and a dialog: the main window
// (menu bar from the template, the GL area in a window container) and the
// dialog built from a template.  They turn Qt's events into messages.
#pragma once

#include <QCursor>
#include <QDialog>
#include <QMainWindow>
#include <QWindow>
#include <map>
#include <optional>

#include "platform/backend_objects.h"

class QMenu;
class QAction;
class QWidget;

namespace orvex::platform::qt {

// The system's wait cursor, until the next mouse move over any of the
// program's windows.
void ShowWaitCursor();
void EndWaitCursor();

// Moves a top-level window (a dialog, a box) so that its frame is centred
// on owner's frame, kept within owner's screen.  Before the window has a
// frame of its own, owner's frame margins stand for it.
void CentreOn(QWidget& window, const QWidget& owner);

// The client area: an OpenGL window, drawn and swapped by the program.
class GLWindow : public QWindow {
  Q_OBJECT
 public:
  explicit GLWindow(WindowObject& owner);
  QSize DeviceSize() const;
  void SetClassCursor(const QCursor& cursor) { classCursor_ = cursor; }
  // Shows the class cursor, or a blank one while hidden.
  void UpdateCursor(bool blank);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  WindowObject& owner_;
  QCursor classCursor_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(WindowObject& owner, GLWindow* glWindow);
  GLWindow* glWindow() const { return glWindow_; }
  QWidget* container() const { return container_; }
  // Builds the menu bar from the window's menu object.
  void BuildMenuBar();
  void SyncCheck(MenuObject& menu, std::size_t index);
  void PostActivate();
  // From the frame's corner to the widget's, as it was when the window was
  // last shown normally with a frame (the window manager draws none, or
  // another, around a maximized or full-screen window); nothing before.
  std::optional<QPoint> NormalFrameOffset();
  // The outer rectangle the window was made with, when it was given.
  std::optional<QRect> madeAs;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  WindowObject& owner_;
  GLWindow* glWindow_;
  QWidget* container_;
  bool wasMinimized_ = false;
  std::optional<QPoint> normalFrameOffset_;
};

// A modal dialog laid out from its template in dialog units.
class TemplateDialog : public QDialog {
  Q_OBJECT
 public:
  TemplateDialog(DialogObject& dialog, QWidget* parent);
  void SetText(int id, const QString& text);
  void FocusFirst();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}  // Esc and the close box follow the template's rules instead

 private:
  DialogObject& dialog_;
  std::map<int, QWidget*> controls_;
  QWidget* firstTabStop_ = nullptr;
};

}  // namespace orvex::platform::qt
