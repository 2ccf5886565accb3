// The Qt 6 backend: QApplication, the main window with its GL area, menus,
// dialogs, boxes, the common dialogs, capture and cursor, and the GL context
// (QOpenGLContext on the GL window).
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QBitmap>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QSurfaceFormat>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/qt_progress.h"
#include "platform/qt/qt_search_list.h"
#include "platform/qt/qt_windows.h"

namespace orvex::platform {

namespace {

using qt::GLWindow;
using qt::MainWindow;
using qt::TemplateDialog;

// Must run before the QApplication is constructed, because that is when Qt picks its platform
// plugin from QT_QPA_PLATFORM.
void PrepareApplication() {
  // The pointer is warped back while steering, which Wayland does not allow:
  // use X11 (XWayland) whenever it is there and nobody chose otherwise.
  if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  // Set as the default, this reaches surfaces made later without a format of their own.
  // CreateContext takes its format from the GL window, so the context and its window agree.
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  // 24 bits keep far tiles apart for fog hiding; 16 is taken where that is
  // all there is.
  format.setDepthBufferSize(24);
  format.setSwapInterval(0);
  QSurfaceFormat::setDefaultFormat(format);
}

// Qt aborts the process, after a few lines about its platform plugins,
// when it cannot open the display.  While the application object is made,
// Qt's messages are held back: if it cannot start, the program says so in
// one line of its own and exits with status 1; otherwise they are passed
// on as they came.
struct HeldMessage {
  QtMsgType type;
  // Copied, since the context's category pointer need not stay valid after the handler returns.
  std::string category;
  QString text;
};
// Points at a local vector of MakeApplication. It is set before HoldMessage is installed and
// cleared after the handler is removed, so the handler does not meet a null here.
std::vector<HeldMessage>* theHeldMessages = nullptr;
const char* theProgramName = "orvex";

[[noreturn]] void CannotOpenTheDisplay() {
  const char* display = std::getenv("DISPLAY");
  const std::string where = display && *display ? "\"" + std::string(display) + "\"" : "(DISPLAY is not set)";
  std::fprintf(stderr, "%s: cannot open the display %s; set DISPLAY or run under a desktop session\n",
               theProgramName, where.c_str());
  std::fflush(stderr);
  // Qt is half made: leave without running its destructors.
  std::_Exit(1);
}

// A fatal message must not return from here, because Qt aborts the process as soon as its handler
// does. Messages held before it are dropped, and the program's one line stands in their place.
void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) CannotOpenTheDisplay();
  theHeldMessages->push_back({type, context.category ? context.category : "", text});
}

// QApplication keeps the reference to argc for its whole life, so the caller's variable must
// outlive the object returned.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
  if (argc > 0 && argv[0] && *argv[0]) {
    const char* slash = std::strrchr(argv[0], '/');
    theProgramName = slash ? slash + 1 : argv[0];
  }
  std::vector<HeldMessage> held;
  theHeldMessages = &held;
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  auto app = std::make_unique<QApplication>(argc, argv);
  // The old handler goes back before the vector is let go, so nothing is added to it during the
  // replay and the held messages reach the handler they were meant for.
  qInstallMessageHandler(previous);
  theHeldMessages = nullptr;
  for (const HeldMessage& m : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
    if (previous) {
      previous(m.type, context, m.text);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
    }
  }
  return app;
}

// Turns a pair of Win32 masks into Qt's bitmap and mask, pixel by pixel. AND 0 with XOR 0 gives
// bitmap 1, mask 1 (black); 0 with 1 gives 0, 1 (white); 1 with 0 gives 0, 0 (transparent); 1 with
// 1 gives 1, 0, which Qt draws inverted where the platform can.
QCursor MakeCursor(const CursorImage& image) {
  QImage bitmap(image.width, image.height, QImage::Format_Mono);
  QImage mask(image.width, image.height, QImage::Format_Mono);
  for (QImage* i : {&bitmap, &mask}) {
    // The colour table decides which index becomes a set bit in the QBitmap. With black at index 1
    // the bits written below pass through unchanged.
    i->setColor(0, qRgb(255, 255, 255));
    i->setColor(1, qRgb(0, 0, 0));
  }
  // Rows are padded to whole bytes, 4 for 32 pixels and 5 for 33, and the leftmost pixel is the
  // top bit: x = 10 is bit 5 of the row's second byte.
  const int stride = (image.width + 7) / 8;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t byte = static_cast<std::size_t>(y * stride + x / 8);
      const int bit = 7 - x % 8;
      // A byte past the end of a short mask reads as 0. Missing from both masks, it gives opaque
      // black pixels.
      const bool andBit = byte < image.andMask.size() && ((image.andMask[byte] >> bit) & 1);
      const bool xorBit = byte < image.xorMask.size() && ((image.xorMask[byte] >> bit) & 1);
      bitmap.setPixel(x, y, !(andBit ^ xorBit) ? 1 : 0);  // 1: black
      mask.setPixel(x, y, !andBit ? 1 : 0);               // 1: opaque
    }
  }
  return QCursor(QBitmap::fromImage(bitmap), QBitmap::fromImage(mask), image.hotX, image.hotY);
}

// Gathers the images into one QIcon, which picks a fitting size when drawn. An image with no area
// or with fewer pixels than width × height is passed over, which keeps the indexing below in
// range.
QIcon MakeIcon(const Icon& icon) {
  QIcon result;
  for (const auto& image : icon.images) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() <
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
      continue;
    }
    QImage q(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) q.setPixel(x, y, image.pixels[y * image.width + x]);
    }
    result.addPixmap(QPixmap::fromImage(q));
  }
  return result;
}

// The width a title bar needs to show a title whole.  The window manager's
// font is not known here: the application's font in bold and a quarter
// wider, with room for the window menu's icon and three buttons.
int TitleBarWidth(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  const int bar =
      std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), QFontMetrics(font).height());
  // A title 200 pixels wide with a 30-pixel bar needs 250 + 120 = 370. Multiplying before dividing
  // keeps the rounding loss under a pixel.
  return QFontMetrics(font).horizontalAdvance(title) * 5 / 4 + 4 * bar;
}

// Qt's file dialog first opens so small that its columns cut the names,
// types and dates short: a size that shows them whole (within the screen),
// the names taking what the other columns leave.
void GiveRoom(QFileDialog& dialog) {
  const QFontMetrics metrics(dialog.font());
  QSize size(std::max(760, 64 * metrics.averageCharWidth()), std::max(480, 26 * metrics.height()));
  if (const QScreen* screen = dialog.screen())
    size = size.boundedTo(screen->availableGeometry().size() * 0.9);
  dialog.resize(size);
  if (auto* view = dialog.findChild<QTreeView*>()) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    // This sets all columns at once, so the call for column 0 must follow it. In the other order
    // the names would shrink to their contents too.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

// The file dialog's type column and icons for the request's own file
// types, named as its filters name them: the desktop's database may know
// the suffix as another program's (or not know it at all, for a program
// run from its build tree).
class FilterTypes : public QFileIconProvider {
 public:
  explicit FilterTypes(const std::vector<FileFilter>& filters) : filters_(filters) {}
  QString type(const QFileInfo& info) const override {
    // A folder is given an empty name, so it keeps Qt's own type even if it is called something a
    // filter would match.
    const std::string name = info.isDir() ? "" : FilterTypeName(filters_, info.fileName().toStdString());
    return name.empty() ? QFileIconProvider::type(info) : QString::fromStdString(name);
  }
  QIcon icon(const QFileInfo& info) const override {
    if (!info.isDir() && !FilterTypeName(filters_, info.fileName().toStdString()).empty())
      return QFileIconProvider::icon(QAbstractFileIconProvider::File);
    return QFileIconProvider::icon(info);
  }
  using QFileIconProvider::icon;

 private:
  const std::vector<FileFilter>& filters_;
};

// Only a window that is not a dialog holds a MainWindow in native, so the cast is limited to
// those. A window whose native part is gone gives null as well, which callers test for or pass on
// as "no parent".
MainWindow* MainOf(WindowHandle window) {
  return window && !window->dialog ? static_cast<MainWindow*>(window->native) : nullptr;
}

// Carries out the platform's calls with Qt widgets. The handles from GetDC and CreateContext are
// bare pointers to objects held in dcs_ and rcs_, valid until ReleaseDC and DeleteContext. The GL
// calls need their order: GetDC, SetPixelFormat, CreateContext, MakeCurrent, SwapBuffers; a step
// taken too early fails with null or false.
class QtBackend : public Backend {
 public:
  QtBackend(int& argc, char** argv) {
    PrepareApplication();
    app_ = MakeApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto displayChanged = [] {
      QScreen* screen = QGuiApplication::primaryScreen();
      const QRect g = screen ? screen->geometry() : QRect();
      const WParam depth = screen ? static_cast<WParam>(screen->depth()) : 0;
      if (theMainWindow) {
        // Posted, not sent, so the graphics are rebuilt from the message loop and not in the
        // middle of Qt's signal. wParam carries the colour depth and lParam the size, width in the
        // low word: MakeLong(1920, 1080).
        PostMessage(theMainWindow, Message::DisplayChange, depth,
                    static_cast<LParam>(
                        MakeLong(static_cast<unsigned>(g.width()), static_cast<unsigned>(g.height()))));
      }
    };
    QObject::connect(app_.get(), &QGuiApplication::screenAdded, displayChanged);
    QObject::connect(app_.get(), &QGuiApplication::screenRemoved, displayChanged);
    QObject::connect(app_.get(), &QGuiApplication::primaryScreenChanged, displayChanged);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QObject::connect(screen, &QScreen::geometryChanged, displayChanged);
    }
  }

  ~QtBackend() override {
    // The contexts go first, while the application is still alive, because a QOpenGLContext needs
    // Qt's platform part to release itself.
    for (const auto& rc : rcs_) delete static_cast<QOpenGLContext*>(rc->native);
    rcs_.clear();
    app_.reset();
  }

  void MessageBox(std::string_view text, std::string_view caption) override {
    const QString title = QString::fromUtf8(caption.data(), static_cast<int>(caption.size()));
    // Over the program's window, centred on it, where there is one.
    QMessageBox box(QMessageBox::NoIcon, title, QString::fromUtf8(text.data(), static_cast<int>(text.size())),
                    QMessageBox::Ok, theMainWindow ? MainOf(theMainWindow) : nullptr);
    // Qt sizes a box by its text alone, and the window manager then cuts a
    // longer title short ("Fil…ror" above "File is empty."): a row across
    // the whole box holds it at least as wide as its title bar needs.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid) {
      // The layout takes ownership of the spacer. Row rowCount() is one past the last, and
      // spanning all columns makes the width hold for the box as a whole.
      grid->addItem(new QSpacerItem(TitleBarWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (const QWidget* owner = box.parentWidget()) {
      box.adjustSize();
      qt::CentreOn(box, *owner);
    }
    box.exec();
  }

  void SetWaitCursor() override {
    qt::ShowWaitCursor();
    // Lets Qt put the cursor up before the caller's long work begins. Clicks and keys are left
    // waiting, so they cannot start a command from inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

  void SetWindowText(WindowHandle window, std::string_view text) override {
    // The base call comes first: the next line reads window->title, which must hold the new text
    // by then.
    Backend::SetWindowText(window, text);
    if (MainWindow* main = MainOf(window)) main->setWindowTitle(QString::fromStdString(window->title));
  }

  Rect GetClientRect(WindowHandle window) override {
    MainWindow* main = MainOf(window);
    if (!main) return {};
    const QSize size = main->glWindow()->DeviceSize();
    return {0, 0, size.width(), size.height()};
  }

  Rect GetWindowRect(WindowHandle window) override {
    MainWindow* main = MainOf(window);
    if (!main) return {};
    const QRect r = main->frameGeometry();
    // Right and bottom are one past the last pixel. QRect::right() would give 109, not 110, for
    // left 10 and width 100.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }

  // CreateNativeWindow's sizes undone: the widget's restored geometry back
  // to the outer size it was made from, at the frame's corner.
  Rect GetNormalWindowRect(WindowHandle window) override {
    MainWindow* main = MainOf(window);
    if (!main) return {};
    const bool restored =
        !(main->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const std::optional<QPoint> seen = main->NormalFrameOffset();
    // Made maximized or full screen and never shown otherwise: as made.
    if (!restored && !seen && main->madeAs) {
      const QRect r = *main->madeAs;
      return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    const QRect normal = restored ? main->geometry() : main->normalGeometry();
    // A window with no frame (no window manager) has its corner where the frame's would be.
    const QPoint frameOffset = seen.value_or(QPoint());
    const bool menu = window->windowClass.menu != nullptr;
    // With a caption of 30 and menu bars of 25, CreateNativeWindow turns an outer 408 × 463 into a
    // 400 × 400 client. Here the real menu bar comes off the widget, leaving 400, and 30 + 25 + 8
    // go back on, giving 463. Change one side alone and a window remade from this result would
    // drift in size.
    const int clientHeight = normal.height() - (menu ? main->menuBar()->sizeHint().height() : 0);
    const int outerWidth = normal.width() + 2 * kFrame;
    const int outerHeight = clientHeight + GetSystemMetrics(SystemMetric::CaptionHeight) +
                            (menu ? MenuBarHeight() : 0) + 2 * kFrame;
    // The normal geometry starts inside the frame, while move() in CreateNativeWindow places the
    // frame's corner, so the offset between them comes off.
    const QPoint corner = normal.topLeft() - frameOffset;
    return {corner.x(), corner.y(), corner.x() + outerWidth, corner.y() + outerHeight};
  }

  WindowState GetWindowState(WindowHandle window) override {
    MainWindow* main = MainOf(window);
    if (!main) return WindowState::Normal;
    const Qt::WindowStates state = main->windowState();
    // Full screen is tested first, since both flags can be set together. A minimized window
    // reports the state it would return to.
    if (state & Qt::WindowFullScreen) return WindowState::FullScreen;
    return state & Qt::WindowMaximized ? WindowState::Maximized : WindowState::Normal;
  }

  void SetWindowState(WindowHandle window, WindowState state) override {
    MainWindow* main = MainOf(window);
    if (!main) return;
    main->setWindowState(state == WindowState::FullScreen  ? Qt::WindowFullScreen
                         : state == WindowState::Maximized ? Qt::WindowMaximized
                                                           : Qt::WindowNoState);
  }

  std::vector<Rect> GetScreenRects() override {
    std::vector<Rect> rects;
    for (const QScreen* screen : QGuiApplication::screens()) {
      const QRect g = screen->geometry();
      rects.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    return rects;
  }

  int GetSystemMetrics(SystemMetric metric) override {
    QScreen* screen = QGuiApplication::primaryScreen();
    switch (metric) {
      case SystemMetric::ScreenWidth:
        return screen ? screen->geometry().width() : 0;
      case SystemMetric::ScreenHeight:
        return screen ? screen->geometry().height() : 0;
      case SystemMetric::SizingFrameWidth:
      case SystemMetric::SizingFrameHeight:
        return kFrame;
      case SystemMetric::CaptionHeight:
        return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
      case SystemMetric::MenuHeight:
        return MenuBarHeight();
    }
    return 0;
  }

  // window.native is set before the first message goes out, so a handler that calls back into the
  // backend finds its widget.
  bool CreateNativeWindow(WindowObject& window, int x, int y, int width, int height) override {
    auto* gl = new GLWindow(window);
    auto* main = new MainWindow(window, gl);
    window.native = main;
    main->BuildMenuBar();
    if (window.windowClass.cursor) gl->SetClassCursor(MakeCursor(*window.windowClass.cursor));
    gl->UpdateCursor(false);
    if (window.windowClass.icon) {
      const QIcon icon = MakeIcon(*window.windowClass.icon);
      main->setWindowIcon(icon);
      QApplication::setWindowIcon(icon);
    }
    if (window.windowClass.background == Background::Black) {
      main->container()->setStyleSheet("background: black");
    }
    // Outer size to client size with the same metrics the program used.
    const int extraX = 2 * kFrame;
    const int extraY =
        GetSystemMetrics(SystemMetric::CaptionHeight) + (window.menu ? MenuBarHeight() : 0) + 2 * kFrame;
    // The program answers in outer sizes, so the frame, caption and menu come off again before the
    // limits reach the container: a client minimum of 192 is answered as 200 wide and comes back
    // as 192.
    MinMaxInfo info;
    SendMessage(&window, Message::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    // The handler may have destroyed the window, and then main and gl must not be touched again.
    if (!IsWindow(&window)) return false;
    main->container()->setMinimumSize(std::max(0, info.minTrackSize.x - extraX),
                                      std::max(0, info.minTrackSize.y - extraY));
    if (info.maxTrackSize.x > 0 && info.maxTrackSize.y > 0)
      main->container()->setMaximumSize(std::max(1, info.maxTrackSize.x - extraX),
                                        std::max(1, info.maxTrackSize.y - extraY));
    // A default size is a client of 640 × 480, taken as it is; a given size is an outer one and
    // loses the extras, but stays at least 1.
    const int clientWidth = width == kUseDefault ? 640 : std::max(1, width - extraX);
    const int clientHeight = height == kUseDefault ? 480 : std::max(1, height - extraY);
    main->resize(clientWidth, clientHeight + (window.menu ? main->menuBar()->sizeHint().height() : 0));
    if (x != kUseDefault && y != kUseDefault) {
      main->move(x, y);
      // Kept only when both place and size were given. GetNormalWindowRect hands it back for a
      // window that has not yet been seen in its normal state.
      if (width != kUseDefault && height != kUseDefault) main->madeAs = QRect(x, y, width, height);
    }
    if (window.style & kWsVisible) {
      main->show();
      main->container()->setFocus();
      main->activateWindow();
      gl->requestActivate();
    }
    gl->create();
    if (!gl->handle()) {
      DestroyNativeWindow(window);
      return false;
    }
    // As CreateWindow does: the size (and activation) before it returns.
    const qreal ratio = gl->devicePixelRatio();
    SendMessage(&window, Message::Activate, MakeLong(kActive, 0), 0);
    // The message counts device pixels: at a ratio of 1.5 a client 400 wide is reported as 600.
    // The activation before it carries 0 in its minimized word, so the program starts out as not
    // minimized.
    SendMessage(&window, Message::Size, kSizeRestored,
                static_cast<LParam>(MakeLong(static_cast<unsigned>(std::lround(clientWidth * ratio)),
                                             static_cast<unsigned>(std::lround(clientHeight * ratio)))));
    return true;
  }

  void DestroyNativeWindow(WindowObject& window) override {
    MainWindow* main = MainOf(&window);
    if (!main) return;
    // Device contexts can outlive their window. With native cleared, setting a format, creating a
    // context, making it current and swapping all fail instead of using the deleted GL window.
    for (auto& dc : dcs_) {
      if (dc && dc->window == &window) dc->native = nullptr;
    }
    // Cleared before the delete, so MainOf gives null to any call that comes while the widgets are
    // torn down.
    window.native = nullptr;
    delete main;
  }

  void PumpEvents() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Menus are not modal in Qt; Win32 runs no frame while one is open.
    while (QApplication::activePopupWidget() && !MessagesPending()) {
      // Sleeps until an event comes instead of spinning. The loop ends when the menu closes or a
      // message is waiting, so the caller can handle it.
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
  }

  bool IsModalLoopActive() override {
    return QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr;
  }

  void MenuCheckChanged(MenuObject& menu, std::size_t index) override {
    if (theMainWindow) {
      if (MainWindow* main = MainOf(theMainWindow)) main->SyncCheck(menu, index);
    }
  }

  bool RunDialog(DialogObject& dialog) override {
    TemplateDialog window(dialog, MainOf(dialog.owner));
    dialog.native = &window;
    // dialog.native is already set, so the handler can fill in items through SetDialogItemText. As
    // in Win32, a non-zero answer leaves the focus to the dialog, and 0 means the handler has
    // placed it.
    const bool focusByDialog = dialog.Send(Message::InitDialog, 0, 0) != 0;
    if (focusByDialog) window.FocusFirst();
    // The handler may have ended the dialog already. exec() would open it all the same and wait
    // for an end that has passed.
    if (!dialog.ended) window.exec();
    dialog.native = nullptr;
    return true;
  }

  void EndNativeDialog(DialogObject& dialog) override {
    if (auto* window = static_cast<TemplateDialog*>(dialog.native)) window->done(QDialog::Accepted);
  }

  void SetDialogItemText(DialogObject& dialog, int id, std::string_view text) override {
    if (auto* window = static_cast<TemplateDialog*>(dialog.native)) {
      window->SetText(id, QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    }
  }

  std::optional<std::string> ShowOpenFileDialog(const OpenFileName& request, std::string_view initialName,
                                                std::string_view initialFolder) override {
    return ShowFileDialog(request, initialName, initialFolder, QFileDialog::AcceptOpen);
  }
  std::optional<std::string> ShowSaveFileDialog(const OpenFileName& request, std::string_view initialName,
                                                std::string_view initialFolder) override {
    return ShowFileDialog(request, initialName, initialFolder, QFileDialog::AcceptSave);
  }
  std::optional<std::string> ShowFileDialog(const OpenFileName& request, std::string_view initialName,
                                            std::string_view initialFolder, QFileDialog::AcceptMode mode) {
    // Declared before the dialog so that it is destroyed after it: the dialog holds only a pointer
    // to the provider.
    FilterTypes types(request.filters);
    QFileDialog dialog(MainOf(request.owner));
    // GiveRoom and the icon provider work on Qt's own dialog; the desktop's native one would take
    // neither.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&types);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist, as without "must exist"
    QStringList filters;
    for (const auto& filter : request.filters) {
      QString description = QString::fromStdString(filter.description);
      // Several patterns are separated by ";", as Win32 has them; Qt takes
      // them, separated by spaces, from the brackets of the description.
      const QString pattern = QString::fromStdString(filter.pattern).replace(';', ' ');
      // "Charts" with the pattern "*.a;*.b" becomes "Charts (*.a *.b)". A description that already
      // has that exact bracket is left alone.
      if (!description.contains("(" + pattern + ")")) description += " (" + pattern + ")";
      filters << description;
    }
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      // filterIndex counts from 1, and a number out of range is pulled in: with 3 filters, 0
      // selects the first and 7 the third. The list must not be empty here, or clamp's bounds
      // would cross.
      const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size())) - 1;
      dialog.selectNameFilter(filters[index]);
    }
    if (!initialFolder.empty())
      dialog.setDirectory(QString::fromUtf8(initialFolder.data(), static_cast<int>(initialFolder.size())));
    if (!initialName.empty())
      dialog.selectFile(QString::fromUtf8(initialName.data(), static_cast<int>(initialName.size())));
    GiveRoom(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front().toStdString();
  }

  std::optional<ColorRef> ShowColorDialog(WindowHandle owner, ColorRef initial,
                                          std::array<ColorRef, 16>& customColors) override {
    // Ours run along the rows of the 2 × 8 grid, Qt's down its columns.
    auto qtIndex = [](int i) { return (i % 8) * 2 + i / 8; };
    auto toQColor = [](ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    // Index 1 goes to 2, 7 to 14, 8 to 1 and 15 to 15, so each colour has a place of its own. The
    // custom colours are static in QColorDialog and are set before the dialog that shows them is
    // made.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(qtIndex(i), toQColor(customColors[i]));
    QColorDialog dialog(toQColor(initial), MainOf(owner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Read back before the result is looked at, so custom colours the user changed are kept even
    // when the dialog is cancelled.
    for (int i = 0; i < 16; ++i) {
      const QColor c = QColorDialog::customColor(qtIndex(i));
      customColors[i] = Rgb(c.red(), c.green(), c.blue());
    }
    if (!accepted) return std::nullopt;
    const QColor c = dialog.selectedColor();
    return Rgb(c.red(), c.green(), c.blue());
  }

  std::optional<int> ShowSearchListDialog(SearchListRequest& request) override {
    return qt::RunSearchList(request, MainOf(request.owner));
  }

  bool ShowProgressDialog(ProgressDialogObject& dialog) override {
    qt::ShowProgress(dialog, MainOf(dialog.owner));
    return true;
  }
  void SetProgressDialogText(ProgressDialogObject& dialog) override { qt::UpdateProgress(dialog); }
  void CloseProgressDialog(ProgressDialogObject& dialog) override { qt::CloseProgress(dialog); }

  bool GrabMouse(WindowHandle window) override {
    MainWindow* main = MainOf(window);
    return main && main->glWindow()->setMouseGrabEnabled(true);
  }

  void UngrabMouse(WindowHandle window) override {
    if (MainWindow* main = MainOf(window)) main->glWindow()->setMouseGrabEnabled(false);
  }

  void SetCursorVisible(bool visible) override {
    cursorVisible_ = visible;
    ApplyCursor();
  }

  void HideCursorUntilUpdate() override { ApplyCursor(); }

  bool GetCursorPos(Point& point) override {
    const QPoint p = QCursor::pos();
    point = {p.x(), p.y()};
    return true;
  }

  bool SetCursorPos(int x, int y) override {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (MainWindow* main = theMainWindow ? MainOf(theMainWindow) : nullptr)
      screen = main->glWindow()->screen();
    if (!screen) return false;
    QCursor::setPos(screen, x, y);
    return true;
  }

  DeviceContext GetDC(WindowHandle window) override {
    MainWindow* main = MainOf(window);
    if (!main) return nullptr;
    // Each call makes a new object. It is held by unique_ptr, so the handle stays valid when the
    // vector grows.
    auto dc = std::make_unique<DeviceContextObject>();
    dc->window = window;
    dc->native = main->glWindow();
    dcs_.push_back(std::move(dc));
    return dcs_.back().get();
  }

  int ReleaseDC(WindowHandle window, DeviceContext dc) override {
    auto it = std::find_if(dcs_.begin(), dcs_.end(), [dc](const auto& p) { return p.get() == dc; });
    if (it == dcs_.end() || (*it)->window != window) return 0;
    dcs_.erase(it);
    return 1;
  }

  int ChoosePixelFormat(DeviceContext dc, const PixelFormatDescriptor& request) override {
    if (!dc->native) return 0;
    const std::uint32_t needed = kPfdDrawToWindow | kPfdSupportOpenGL;
    if ((request.flags & needed) != needed || request.pixelType != kPfdTypeRgba) return 0;
    return 1;  // the default format, which the GL window was made with
  }

  bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatDescriptor&) override {
    if (!dc->native || format != 1) return false;
    if (dc->pixelFormat != 0 && dc->pixelFormat != format) return false;
    // CreateContext looks at this number and refuses a device context where it is still 0.
    dc->pixelFormat = format;
    return true;
  }

  RenderingContext CreateContext(DeviceContext dc) override {
    auto* window = static_cast<GLWindow*>(dc->native);
    if (!window || dc->pixelFormat == 0) return nullptr;
    auto* context = new QOpenGLContext;
    context->setFormat(window->requestedFormat());
    if (!context->create()) {
      delete context;
      return nullptr;
    }
    auto rc = std::make_unique<RenderingContextObject>();
    rc->dc = dc;
    rc->native = context;
    rcs_.push_back(std::move(rc));
    return rcs_.back().get();
  }

  bool MakeCurrent(DeviceContext dc, RenderingContext rc) override {
    // A null context means release. It succeeds even when nothing is current, and dc is not looked
    // at.
    if (!rc) {
      if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
      return true;
    }
    QOpenGLContext* context = ContextOf(rc);
    auto* window = dc ? static_cast<GLWindow*>(dc->native) : nullptr;
    return context && window && context->makeCurrent(window);
  }

  bool DeleteContext(RenderingContext rc) override {
    QOpenGLContext* context = ContextOf(rc);
    if (!context) return false;
    if (QOpenGLContext::currentContext() == context) context->doneCurrent();
    delete context;
    std::erase_if(rcs_, [rc](const auto& p) { return p.get() == rc; });
    return true;
  }

  bool SwapBuffers(DeviceContext dc) override {
    auto* window = dc ? static_cast<GLWindow*>(dc->native) : nullptr;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // Swaps only for the window the current context was made current on; another window's device
    // context gets false.
    if (!window || !context || context->surface() != window) return false;
    context->swapBuffers(window);
    return true;
  }

 private:
  // The frame thickness reckoned on each side, whatever the window manager draws. Programs add it
  // through GetSystemMetrics and CreateNativeWindow takes the same amount off, so the client size
  // comes out as asked even where the real frame differs.
  static constexpr int kFrame = 4;

  int MenuBarHeight() {
    // 0 means not measured yet. A throw-away bar with one menu is measured, because programs ask
    // for outer sizes before their real menu bar exists.
    if (menuBarHeight_ == 0) {
      QMenuBar bar;
      bar.addMenu("&File");
      menuBarHeight_ = bar.sizeHint().height();
    }
    return menuBarHeight_;
  }

  // Compares addresses without reading through rc, so a null handle or one already deleted is not
  // dereferenced.
  QOpenGLContext* ContextOf(RenderingContext rc) const {
    for (const auto& p : rcs_) {
      if (p.get() == rc) return static_cast<QOpenGLContext*>(p->native);
    }
    return nullptr;
  }

  void ApplyCursor() {
    MainWindow* main = theMainWindow ? MainOf(theMainWindow) : nullptr;
    // Either reason is enough to hide the pointer; both must be gone before it shows again.
    if (main) main->glWindow()->UpdateCursor(!cursorVisible_ || CursorHiddenUntilUpdate());
  }

  std::unique_ptr<QApplication> app_;
  std::vector<std::unique_ptr<DeviceContextObject>> dcs_;
  std::vector<std::unique_ptr<RenderingContextObject>> rcs_;  // native: its QOpenGLContext
  bool cursorVisible_ = true;
  int menuBarHeight_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeQtBackend(int& argc, char** argv) {
  return std::make_unique<QtBackend>(argc, argv);
}

}  // namespace orvex::platform
