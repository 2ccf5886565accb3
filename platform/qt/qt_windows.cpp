#include "platform/qt/qt_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace orvex::platform::qt {

namespace {

LParam PackPoint(int x, int y) {
  return static_cast<LParam>(MakeLong(static_cast<unsigned>(x) & 0xFFFF, static_cast<unsigned>(y) & 0xFFFF));
}

WParam KeyFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WParam flags = 0;
  if (buttons & Qt::LeftButton) flags |= kMkLButton;
  if (buttons & Qt::RightButton) flags |= kMkRButton;
  if (buttons & Qt::MiddleButton) flags |= kMkMButton;
  if (modifiers & Qt::ShiftModifier) flags |= kMkShift;
  if (modifiers & Qt::ControlModifier) flags |= kMkControl;
  return flags;
}

WParam KeyCodeOf(int key) {
  switch (key) {
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Space:
      return kKeySpace;
    case Qt::Key_Left:
      return kKeyLeft;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Right:
      return kKeyRight;
    case Qt::Key_Down:
      return kKeyDown;
    default:
      break;
  }
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<WParam>(key);  // Qt's codes are the upper-case characters
  }
  return kKeyUnknown;
}

QRect ToPixels(int x, int y, int width, int height, const QFontMetrics& metrics) {
  // The average character width as the system measures it for dialogs.
  const int average =
      (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  const DialogRect r = MapDialogRect({x, y, width, height}, average, metrics.height());
  return QRect(r.x, r.y, r.width, r.height);
}

// The wait cursor lasts until the next cursor update, which the next mouse
// move over any of the program's windows brings, a box or a dialog included
// (Qt's override cursor would stay on every window until restored).  The
// filter watches the application's events only while the cursor shows.
class WaitCursorEnd : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) EndWaitCursor();
    return false;
  }
};

QObject& TheWaitCursorEnd() {  // made once the application is there
  static WaitCursorEnd filter;
  return filter;
}

bool theWaitCursorShown = false;

// A key that comes while a menu is open, or opening, is that menu's.  Qt
// hands such keys to the menu when a widget's window receives them, but not
// when the GL area's own window does, and that window holds the focus from
// start-up until the window manager activates the frame: there a P typed
// 12 ms behind Alt+O, delivered before the menu held the keyboard, was lost.
// True when the menu took the key.
bool GiveToOpenMenu(const QKeyEvent& event) {
  QWidget* popup = QApplication::activePopupWidget();
  if (!popup) return false;
  QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(),
                 event.nativeVirtualKey(), event.nativeModifiers(), event.text(), event.isAutoRepeat(),
                 static_cast<quint16>(event.count()));
  QCoreApplication::sendEvent(popup->focusWidget() ? popup->focusWidget() : popup, &copy);
  return true;
}

// A key for the program, from whichever part of the main window has the
// keyboard.  Alt and the other modifiers alone belong to the menu bar.
void PostKeyDown(WindowObject& owner, const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Alt:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
      return;
    default:
      break;
  }
  PostMessage(&owner, Message::KeyDown, KeyCodeOf(event.key()), 1);
}

}  // namespace

void ShowWaitCursor() {
  if (theWaitCursorShown) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QCoreApplication::instance()->installEventFilter(&TheWaitCursorEnd());
  theWaitCursorShown = true;
}

void EndWaitCursor() {
  if (!theWaitCursorShown) return;
  QCoreApplication::instance()->removeEventFilter(&TheWaitCursorEnd());
  QGuiApplication::restoreOverrideCursor();
  theWaitCursorShown = false;
}

// ---- GLWindow -----------------------------------------------------------------------

GLWindow::GLWindow(WindowObject& owner) : owner_(owner) { setSurfaceType(QSurface::OpenGLSurface); }

QSize GLWindow::DeviceSize() const {
  const qreal ratio = devicePixelRatio();
  return QSize(static_cast<int>(std::lround(width() * ratio)),
               static_cast<int>(std::lround(height() * ratio)));
}

void GLWindow::UpdateCursor(bool blank) {
  if (blank) {
    setCursor(Qt::BlankCursor);
  } else {
    setCursor(classCursor_);
  }
}

void GLWindow::resizeEvent(QResizeEvent* event) {
  QWindow::resizeEvent(event);
  const QSize size = DeviceSize();
  PostMessage(&owner_, Message::Size, kSizeRestored,
              static_cast<LParam>(
                  MakeLong(static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()))));
}

void GLWindow::keyPressEvent(QKeyEvent* event) {
  if (!GiveToOpenMenu(*event)) PostKeyDown(owner_, *event);
}

void GLWindow::mouseMoveEvent(QMouseEvent* event) {
  if (TakeCursorUpdate()) UpdateCursor(false);
  const QPoint p = event->position().toPoint();
  PostMessage(&owner_, Message::MouseMove, KeyFlagsOf(event->buttons(), event->modifiers()),
              PackPoint(p.x(), p.y()));
}

void GLWindow::mousePressEvent(QMouseEvent* event) {
  Message message;
  switch (event->button()) {
    case Qt::LeftButton:
      message = Message::LButtonDown;
      break;
    case Qt::RightButton:
      message = Message::RButtonDown;
      break;
    case Qt::MiddleButton:
      message = Message::MButtonDown;
      break;
    default:
      return;
  }
  const QPoint p = event->position().toPoint();
  PostMessage(&owner_, message, KeyFlagsOf(event->buttons(), event->modifiers()), PackPoint(p.x(), p.y()));
}

void GLWindow::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  const QPoint global = event->globalPosition().toPoint();
  const WParam flags = KeyFlagsOf(event->buttons(), event->modifiers());
  PostMessage(&owner_, Message::MouseWheel,
              MakeLong(static_cast<unsigned>(flags), static_cast<unsigned>(delta) & 0xFFFF),
              PackPoint(global.x(), global.y()));
}

void GLWindow::focusOutEvent(QFocusEvent* event) {
  QWindow::focusOutEvent(event);
  if (GetCapture() == &owner_) CaptureLost();
}

void CentreOn(QWidget& window, const QWidget& owner) {
  QRect frame = window.frameGeometry();
  if (frame == window.geometry()) {
    const QRect of = owner.frameGeometry(), og = owner.geometry();
    frame.adjust(of.left() - og.left(), of.top() - og.top(), of.right() - og.right(),
                 of.bottom() - og.bottom());
  }
  frame.moveCenter(owner.frameGeometry().center());
  if (const QScreen* screen = owner.screen()) {
    const QRect room = screen->availableGeometry();
    frame.moveLeft(
        std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
    frame.moveTop(
        std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
  }
  window.move(frame.topLeft());  // a top-level's move places its frame
}

// ---- MainWindow ------------------------------------------------------------------------

MainWindow::MainWindow(WindowObject& owner, GLWindow* glWindow) : owner_(owner), glWindow_(glWindow) {
  container_ = QWidget::createWindowContainer(glWindow, this);
  container_->setFocusPolicy(Qt::StrongFocus);
  setCentralWidget(container_);
  setWindowTitle(QString::fromStdString(owner.title));
}

void MainWindow::BuildMenuBar() {
  MenuObject* bar = owner_.menu.get();
  if (!bar) return;
  bar->native = menuBar();
  for (std::size_t position = 0; position < bar->items.size(); ++position) {
    MenuObject* popup = bar->items[position].popup.get();
    QMenu* menu = menuBar()->addMenu(QString::fromStdString(bar->items[position].text));
    popup->native = menu;
    connect(menu, &QMenu::aboutToShow, this, [this, popup, position] {
      SendMessage(&owner_, Message::InitMenuPopup, reinterpret_cast<WParam>(popup),
                  static_cast<LParam>(position));
    });
    for (std::size_t index = 0; index < popup->items.size(); ++index) {
      const auto& item = popup->items[index];
      if (item.id == 0 && item.text.empty()) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromStdString(item.text));
      action->setData(QVariant::fromValue(static_cast<qulonglong>(index)));
      const unsigned id = item.id;
      connect(action, &QAction::triggered, this, [this, popup, index, id] {
        SyncCheck(*popup, index);  // the check mark is the program's, not Qt's toggle
        PostMessage(&owner_, Message::Command, MakeLong(id, 0), 0);
      });
      SyncCheck(*popup, index);
    }
  }
}

void MainWindow::SyncCheck(MenuObject& menu, std::size_t index) {
  // Only popups show check marks; the bar's native object is the QMenuBar.
  if (!menu.parent) return;
  auto* qmenu = static_cast<QMenu*>(menu.native);
  if (!qmenu || index >= menu.items.size()) return;
  for (QAction* action : qmenu->actions()) {
    if (action->isSeparator() || action->data().toULongLong() != index) continue;
    const bool checked = menu.items[index].checked;
    action->setCheckable(checked);
    action->setChecked(checked);
  }
}

void MainWindow::PostActivate() {
  const bool minimized = isMinimized();
  PostMessage(&owner_, Message::Activate,
              MakeLong(isActiveWindow() && !minimized ? kActive : kInactive, minimized), 0);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // The keyboard is the GL window's only while it holds the focus: the
  // window manager hands the focus to the main window when it activates it
  // (after a dialog or a box, or on a click on the frame), and the menu bar
  // keeps it after a menu was used from the keyboard.  Keys that no part of
  // the main window takes are the program's all the same.
  PostKeyDown(owner_, *event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing only asks: the program decides (it posts quit and destroys the
  // window after its loop).
  event->ignore();
  PostMessage(&owner_, Message::Close, 0, 0);
}

std::optional<QPoint> MainWindow::NormalFrameOffset() {
  const QPoint offset = geometry().topLeft() - frameGeometry().topLeft();
  if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
      !offset.isNull())
    normalFrameOffset_ = offset;
  return normalFrameOffset_;
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  NormalFrameOffset();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  NormalFrameOffset();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    const bool minimized = isMinimized();
    if (minimized == wasMinimized_) return;
    wasMinimized_ = minimized;
    if (minimized) {
      PostMessage(&owner_, Message::Size, kSizeMinimized, 0);
      PostActivate();
    } else {
      PostActivate();
      const QSize size = glWindow_->DeviceSize();
      PostMessage(&owner_, Message::Size, kSizeRestored,
                  static_cast<LParam>(
                      MakeLong(static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()))));
    }
  } else if (event->type() == QEvent::ActivationChange) {
    PostActivate();
  }
}

// ---- TemplateDialog -----------------------------------------------------------------------

TemplateDialog::TemplateDialog(DialogObject& dialog, QWidget* parent) : QDialog(parent), dialog_(dialog) {
  const DialogTemplate& t = *dialog.dialogTemplate;
  QFont font(QString::fromStdString(t.fontName), t.fontPoints);
  setFont(font);
  const QFontMetrics metrics(font);
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (t.style & kDialogSysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
  setWindowTitle(QString::fromStdString(t.caption));
  setFixedSize(ToPixels(0, 0, t.width, t.height, metrics).size());
  for (const auto& c : t.controls) {
    QWidget* widget = nullptr;
    const QString text = QString::fromStdString(c.text);
    switch (c.kind) {
      case ControlClass::Button:
      case ControlClass::DefaultButton: {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(false);
        button->setDefault(c.kind == ControlClass::DefaultButton);
        const int id = c.id;
        connect(button, &QPushButton::clicked, this, [this, id] { dialog_.PressButton(id); });
        widget = button;
        break;
      }
      case ControlClass::Edit: {
        auto* edit = new QLineEdit(text, this);
        edit->setAlignment((c.style & kEditRight) ? Qt::AlignRight : Qt::AlignLeft);
        const int id = c.id;  // the common layer reads the field from texts
        connect(edit, &QLineEdit::textChanged, this,
                [this, id](const QString& value) { dialog_.texts[id] = value.toStdString(); });
        widget = edit;
        break;
      }
      case ControlClass::StaticLeft:
      case ControlClass::StaticCenter:
      case ControlClass::StaticRight: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const Qt::Alignment horizontal = c.kind == ControlClass::StaticLeft     ? Qt::AlignLeft
                                         : c.kind == ControlClass::StaticCenter ? Qt::AlignHCenter
                                                                                : Qt::AlignRight;
        label->setAlignment(horizontal | Qt::AlignTop);
        widget = label;
        break;
      }
    }
    widget->setGeometry(ToPixels(c.x, c.y, c.width, c.height, metrics));
    if (c.id != kStaticId) {
      widget->setObjectName(QString::number(c.id));
      controls_[c.id] = widget;
    }
    if (!firstTabStop_ && (c.kind == ControlClass::Edit || c.kind == ControlClass::Button ||
                           c.kind == ControlClass::DefaultButton)) {
      firstTabStop_ = widget;
    }
  }
  // Placed relative to the owner's client area, as the template says.
  if (parent) {
    auto* main = qobject_cast<MainWindow*>(parent);
    const QWidget* client = main ? main->container() : parent;
    const QRect offset = ToPixels(t.x, t.y, 0, 0, metrics);
    move(client->mapToGlobal(QPoint(0, 0)) + offset.topLeft());
  }
}

void TemplateDialog::SetText(int id, const QString& text) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  if (auto* edit = qobject_cast<QLineEdit*>(it->second)) {
    edit->setText(text);
  } else if (auto* button = qobject_cast<QPushButton*>(it->second)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(it->second)) {
    label->setText(text);
  }
}

void TemplateDialog::FocusFirst() {
  if (firstTabStop_) firstTabStop_->setFocus();
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      dialog_.PressEnter();
      return;
    case Qt::Key_Escape:
      dialog_.PressEscape();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  dialog_.PressCloseBox();
}

}  // namespace orvex::platform::qt
