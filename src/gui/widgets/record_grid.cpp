#include "widgets/record_grid.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>

#include "widgets/app_font.h"

#include <algorithm>

namespace ordal {

namespace {

constexpr int kIndicatorWidth = 11;

// The indicator column: the fixed colour, the current-record marker in its last 11 pixels and
// the record number from the left edge.
class IndicatorHeader : public QHeaderView {
 public:
  explicit IndicatorHeader(RecordGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid) {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const RecordTable* table = grid_->Table();
    if (table != nullptr && logicalIndex == table->CurrentRow()) {
      const int cx = rect.right() - kIndicatorWidth / 2;
      const int cy = rect.center().y();
      const QPoint marker[3] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)};
      painter->setPen(Qt::NoPen);
      painter->setBrush(palette().color(QPalette::ButtonText));
      painter->drawPolygon(marker, 3);
    }
    if (grid_->ShowRowNo() && logicalIndex >= 0) {
      painter->setPen(palette().color(QPalette::ButtonText));
      painter->setFont(grid_->font());
      painter->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        QString::number(logicalIndex + 1));
    }
    painter->restore();
  }

 private:
  RecordGrid* grid_;
};

QFont titleFont(const QFont& base) {
  QFont f = base;
  f.setFamilies(QStringList{QStringLiteral("Arial")} + base.families());
  f.setPixelSize(12);
  return f;
}

}  // namespace

RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent) {
  setFont(ApplicationFont());
  model_ = new RecordTableModel(this);
  setVerticalHeader(new IndicatorHeader(this));
  setModel(model_);

  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(false);

  // Uniform rows: the view never measures a row, whatever the number of records.
  const int rowHeight = fontMetrics().height() + 4;
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  verticalHeader()->setFont(font());
  horizontalHeader()->setFont(titleFont(font()));
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  connect(model_, &RecordTableModel::CurrentRowChanged, this, &RecordGrid::followTable);
  connect(model_, &RecordTableModel::RecordCountChanged, this, &RecordGrid::updateIndicatorWidth);
  connect(model_, &QAbstractItemModel::modelReset, this, &RecordGrid::layoutMayHaveChanged);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { followView(current); });
  updateIndicatorWidth();
}

void RecordGrid::SetTable(RecordTable* table) {
  columnsSetUpFor_.clear();
  model_->SetTable(table);
}

void RecordGrid::SetShowRowNo(bool show) {
  showRowNo_ = show;
  if (show) SetShowIndicator(true);
  updateIndicatorWidth();
  verticalHeader()->viewport()->update();
}

void RecordGrid::SetShowIndicator(bool show) {
  showIndicator_ = show;
  verticalHeader()->setVisible(show);
  updateIndicatorWidth();
}

int RecordGrid::IndicatorWidth() const {
  const RecordTable* table = Table();
  if (showRowNo_ && table != nullptr && table->IsOpen() && table->RecordCount() > 0)
    return QFontMetrics(font()).horizontalAdvance(QString::number(table->RecordCount())) +
           kIndicatorWidth;
  return kIndicatorWidth;
}

void RecordGrid::updateIndicatorWidth() {
  if (!showIndicator_) return;
  verticalHeader()->setFixedWidth(IndicatorWidth());
}

void RecordGrid::SetUpColumns() {
  const RecordTable* table = Table();
  columnsSetUpFor_.clear();
  if (table == nullptr) return;
  const int charWidth = QFontMetrics(font()).averageCharWidth();
  for (int i = 0; i < table->FieldCount(); ++i) {
    setColumnWidth(i, table->Field(i).displayWidth * charWidth + 4);
    columnsSetUpFor_ << table->Field(i).name;
  }
  updateIndicatorWidth();
}

void RecordGrid::layoutMayHaveChanged() {
  // Widths the person dragged survive a reload; a new layout gets its own widths.
  const RecordTable* table = Table();
  QList<QByteArray> names;
  if (table != nullptr)
    for (int i = 0; i < table->FieldCount(); ++i) names << table->Field(i).name;
  if (names != columnsSetUpFor_) SetUpColumns();
}

void RecordGrid::followTable(int row) {
  verticalHeader()->viewport()->update();
  if (row < 0 || row >= model_->rowCount()) return;
  const int column = qMax(0, currentIndex().column());
  const QModelIndex index = model_->index(row, column);
  // The view moved the table there itself: the rows picked with Shift or Ctrl stay picked.
  if (currentIndex().row() == row) {
    scrollTo(index);
    return;
  }
  syncing_ = true;
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  syncing_ = false;
  scrollTo(index);
}

void RecordGrid::followView(const QModelIndex& current) {
  RecordTable* table = Table();
  if (syncing_ || model_->Changing() || table == nullptr || !current.isValid()) return;
  if (current.row() == table->CurrentRow()) return;
  if (table->State() != TableState::Browse) {
    followTable(table->CurrentRow());  // a pending record keeps its place
    return;
  }
  table->MoveTo(current.row());
}

void RecordGrid::wheelEvent(QWheelEvent* event) {
  if (wheelHandler_ && wheelHandler_(event)) return;
  event->accept();
  RecordTable* table = Table();
  if (table == nullptr || !isVisible() || !isEnabled()) return;
  if (window()->focusWidget() != this) {
    setFocus(Qt::MouseFocusReason);
    if (window()->focusWidget() != this) return;
  }
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / 120;  // up is positive: towards the first record
  wheelRemainder_ %= 120;
  if (notches == 0 || table->IsEmpty() || table->State() != TableState::Browse) return;
  table->MoveTo(qBound(0, table->CurrentRow() - notches, table->RecordCount() - 1));
}

std::vector<int> RecordGrid::SelectedRows() const {
  std::vector<int> rows;
  const RecordTable* table = Table();
  if (table == nullptr || !table->IsOpen() || table->IsEmpty()) return rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  if (rows.empty() && table->CurrentRow() >= 0) rows.push_back(table->CurrentRow());
  return rows;
}

void RecordGrid::keyPressEvent(QKeyEvent* event) {
  const QKeyCombination key = event->keyCombination();
  auto ask = [this, event](Request request) {
    event->accept();
    emit Requested(request);
  };
  if (key == QKeyCombination(Qt::Key_Return) || key == QKeyCombination(Qt::Key_Enter) ||
      key == QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter))
    return ask(Request::Modify);
  if (key == QKeyCombination(Qt::Key_Insert)) return ask(Request::Add);
  if (key == QKeyCombination(Qt::Key_Delete)) return ask(Request::Delete);
  if (event->matches(QKeySequence::Copy)) return ask(Request::Copy);
  if (event->matches(QKeySequence::Paste)) return ask(Request::Paste);
  QTableView::keyPressEvent(event);
}

void RecordGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
    emit Requested(Request::Modify);
}

void RecordGrid::contextMenuEvent(QContextMenuEvent* event) {
  // A right click on a row that is not picked picks it alone, as lists do.
  const QModelIndex at = indexAt(event->pos());
  if (at.isValid() && !selectionModel()->isRowSelected(at.row(), QModelIndex()))
    selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const RecordTable* table = Table();
  const bool hasRecords = table != nullptr && table->IsOpen() && !table->IsEmpty();
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("gridMenu"));
  const struct {
    Request request;
    const char16_t* caption;
    bool needsRecords;
  } items[] = {{Request::Add, u"添加(&A)...", false}, {Request::Modify, u"修改(&M)...", true},
               {Request::Delete, u"删除(&D)", true},  {Request::Copy, u"复制(&C)", true},
               {Request::Paste, u"粘贴(&P)", false},  {Request::Find, u"查找(&F)...", true},
               {Request::Sort, u"排序(&S)...", true}};
  for (const auto& item : items) {
    if (std::find(offered_.begin(), offered_.end(), item.request) == offered_.end()) continue;
    if (item.request == Request::Copy || item.request == Request::Find) menu.addSeparator();
    QAction* action = menu.addAction(QString::fromUtf16(item.caption));
    action->setEnabled(!item.needsRecords || hasRecords);
    const Request request = item.request;
    connect(action, &QAction::triggered, this, [this, request] { emit Requested(request); });
  }
  event->accept();
  menu.exec(event->globalPos());
}

void RecordGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange && model_ != nullptr) {
    verticalHeader()->setFont(font());
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    updateIndicatorWidth();
  }
}

}  // namespace ordal
