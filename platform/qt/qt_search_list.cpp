/*
 * Runs a modal dialog that searches as the user types and returns the index of the chosen row in
 * the request's `rows`. Each change of the field goes through Search, which stores the text in the
 * request, calls its `search` and hands the resulting row numbers to the model behind the table.
 * OK and a double click both end in Choose, which turns a table position back into a row number.
 * The window and the model hold references to the request, so it must outlive them and its rows
 * must stay in place meanwhile.
 */
#include "platform/qt/qt_search_list.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex::platform::qt {

namespace {

// The listed rows of the request, in the order the search gave them.
class ListedRows : public QAbstractTableModel {
 public:
  explicit ListedRows(const SearchListRequest& request) : request_(request) {}

  void List(std::vector<int> rows) {
    beginResetModel();
    listed_ = std::move(rows);
    // Drops numbers that name no row, because data() indexes `rows` without a check. With 3 rows,
    // a result of {2, 5, -1, 0} becomes {2, 0}; order and duplicates are kept.
    std::erase_if(listed_, [this](int row) { return row < 0 || std::size_t(row) >= request_.rows.size(); });
    endResetModel();
  }
  int RowAt(int position) const {
    // Maps a table position to a row number, or to -1 when the position is outside the list, as
    // position 0 is when nothing is listed.
    return position >= 0 && std::size_t(position) < listed_.size() ? listed_[std::size_t(position)] : -1;
  }

  int rowCount(const QModelIndex& parent) const override {
    // The table is flat, so a valid parent, which would be a cell, has no children.
    return parent.isValid() ? 0 : int(listed_.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : int(request_.columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const std::vector<std::string>& row = request_.rows[std::size_t(listed_[std::size_t(index.row())])];
    // A row may have fewer cells than there are columns; the missing ones show empty.
    return std::size_t(index.column()) < row.size() ? QString::fromStdString(row[std::size_t(index.column())])
                                                    : QString();
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        std::size_t(section) >= request_.columns.size())
      return {};
    return QString::fromStdString(request_.columns[std::size_t(section)]);
  }

 private:
  const SearchListRequest& request_;
  std::vector<int> listed_;
};

class SearchListWindow : public QDialog {
 public:
  SearchListWindow(SearchListRequest& request, QWidget* parent)
      : QDialog(parent), request_(request), model_(request) {
    setWindowTitle(QString::fromStdString(request.caption));
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(QString::fromStdString(request.prompt), this);
    field_ = new QLineEdit(this);
    field_->setObjectName("search");
    label->setBuddy(field_);
    searchRow->addWidget(label);
    searchRow->addWidget(field_, 1);
    layout->addLayout(searchRow);

    table_ = new QTableView(this);
    table_->setObjectName("list");
    // The model has to be set before the widths below, since the header ignores a width for a
    // column it does not have yet.
    table_->setModel(&model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control and does not step through the cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Rows of one height and columns sized once: nothing is measured per row.
    const int line = fontMetrics().height() + 4;
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(line);
    table_->horizontalHeader()->setStretchLastSection(true);
    const int character = fontMetrics().averageCharWidth();
    // The last column is left out because it stretches: with 4 columns, 0 to 2 get a width. With
    // no columns the loop does not run.
    for (int column = 0; column + 1 < int(request.columns.size()); column++)
      table_->setColumnWidth(column, character * 16);
    table_->setMinimumSize(character * 56, line * 16);
    layout->addWidget(table_, 1);
    QObject::connect(table_, &QTableView::doubleClicked, this,
                     [this](const QModelIndex& index) { Choose(index.row()); });

    count_ = new QLabel(this);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QString::fromStdString(request.okText), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Goes to Choose and not straight to accept, so that the row is recorded before the dialog
    // ends.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { Choose(CurrentPosition()); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    field_->installEventFilter(this);
    // The text is set before textChanged is connected, so the opening search runs just once, by
    // the direct call below. That call is also needed for an empty text, which would emit no
    // change, and it must follow the making of `count_` and `ok_`, which Search uses.
    field_->setText(QString::fromStdString(request.text));
    field_->selectAll();
    QObject::connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { Search(text); });
    Search(field_->text());
    field_->setFocus();
  }

  std::optional<int> Chosen() const { return chosen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
          // The list moves while the field keeps the focus, so typing can go on; returning true
          // keeps the key from the field as well.
          QCoreApplication::sendEvent(table_, event);
          return true;
        default:
          break;
      }
    }
    return QDialog::eventFilter(watched, event);
  }

 private:
  void Search(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Written on every search, so the last text stays in the request even when the dialog is
    // cancelled.
    request_.text.assign(bytes.constData(), std::size_t(bytes.size()));
    model_.List(request_.search(request_.text, request_.context));
    const int listed = model_.rowCount({});
    // The model reset has cleared the current row, so the first match is made current again and
    // Enter takes it.
    if (listed > 0) table_->setCurrentIndex(model_.index(0, 0));
    ok_->setEnabled(listed > 0);
    // %L1 groups digits by the locale, so 12345 can read as 12,345.
    count_->setText(listed == 1 ? QStringLiteral("1 listed") : QString("%L1 listed").arg(listed));
  }
  int CurrentPosition() const {
    const QModelIndex current = table_->currentIndex();
    // Falls back to the first position; if the list is empty, RowAt turns that into -1 and Choose
    // does nothing.
    return current.isValid() ? current.row() : 0;
  }
  void Choose(int position) {
    // With {7, 2} listed, position 1 gives row 2, which is what the caller receives.
    const int row = model_.RowAt(position);
    if (row < 0) return;  // nothing listed: the dialog stays
    chosen_ = row;
    accept();
  }

  SearchListRequest& request_;
  ListedRows model_;
  QLineEdit* field_;
  QTableView* table_;
  QLabel* count_;
  QPushButton* ok_;
  std::optional<int> chosen_;
};

}  // namespace

std::optional<int> RunSearchList(SearchListRequest& request, QWidget* parent) {
  SearchListWindow window(request, parent);
  if (window.exec() != QDialog::Accepted) return std::nullopt;
  // Holds a value here, since accept is called only in Choose, after `chosen_` is set.
  return window.Chosen();
}

}  // namespace orvex::platform::qt
