/*
 * Links the three calls to the window through a heap-made QPointer kept in the object's `native`,
 * so a window deleted along with its parent reads as null and not as a dangling pointer.
 * UpdateProgress copies the text into the label, while the window writes `cancelled` back through
 * the reference it holds. The object must therefore outlive the window.
 */
#include "platform/qt/qt_progress.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_windows.h"

namespace orvex::platform::qt {

namespace {

class ProgressWindow : public QDialog {
 public:
  ProgressWindow(ProgressDialogObject& dialog, QWidget* parent) : QDialog(parent), dialog_(dialog) {
    setWindowTitle(QString::fromStdString(dialog.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(QString::fromStdString(dialog.text), this);
    text_->setMinimumWidth(text_->fontMetrics().averageCharWidth() * 44);
    layout->addWidget(text_);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0);  // no total is known: a bar that moves
    busy->setTextVisible(false);
    layout->addWidget(busy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setFocusPolicy(Qt::NoFocus);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { Cancel(); });
    layout->addWidget(buttons);
    // Brings the parent's moves and resizes to eventFilter; Qt drops the filter when this window
    // is deleted.
    if (parent) parent->installEventFilter(this);
  }

  void SetText(const QString& text) { text_->setText(text); }

  // Centred on the window it belongs to.
  void Centre() {
    if (const QWidget* owner = parentWidget()) CentreOn(*this, *owner);
  }

 protected:
  // QDialog's own reject would hide the window; here only the flag is set.
  void reject() override { Cancel(); }  // Esc
  // The dialog goes with its window as that is moved or sized.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
      Centre();
    return QDialog::eventFilter(watched, event);
  }
  void closeEvent(QCloseEvent* event) override {
    Cancel();
    event->ignore();  // the program closes it
  }

 private:
  void Cancel() { dialog_.cancelled = true; }

  ProgressDialogObject& dialog_;
  QLabel* text_;
};

QPointer<ProgressWindow>* Native(ProgressDialogObject& dialog) {
  return static_cast<QPointer<ProgressWindow>*>(dialog.native);
}

}  // namespace

void ShowProgress(ProgressDialogObject& dialog, QWidget* parent) {
  auto* window = new ProgressWindow(dialog, parent);
  dialog.native = new QPointer<ProgressWindow>(window);
  // The size must be settled before centring, which depends on it, and both come before show so
  // that the window does not jump.
  window->adjustSize();
  window->Centre();
  window->show();
}

void UpdateProgress(ProgressDialogObject& dialog) {
  // `native` is null after CloseProgress; the QPointer in it is null once the parent has deleted
  // the window.
  if (auto* pointer = Native(dialog); pointer && *pointer)
    (*pointer)->SetText(QString::fromStdString(dialog.text));
}

void CloseProgress(ProgressDialogObject& dialog) {
  auto* pointer = Native(dialog);
  if (!pointer) return;
  // Deletes nothing if the parent went first; the QPointer is a separate allocation and is freed
  // either way.
  delete pointer->data();
  delete pointer;
  dialog.native = nullptr;
}

}  // namespace orvex::platform::qt
