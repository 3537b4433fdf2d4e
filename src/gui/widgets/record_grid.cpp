/*
 * Shows the records of a RecordTable as a grid with column titles above and a strip of row markers
 * at the left, and keeps the view's current row and the table's current record in step. The
 * vertical scroll bar counts records, not pixels, so positions, hit tests and painting start from
 * its value and a uniform row height. Model changes lead to a new layout; a move in the table goes
 * to followTable and a move in the view to followView, with a flag that stops the echo. Editing
 * keys and menu items go out as Requested signals.
 */
#include "widgets/record_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "widgets/app_font.h"

#include <algorithm>

namespace ordal {

namespace {

constexpr int kIndicatorWidth = 11;

// Rounds towards minus infinity: rows above the viewport have negative positions.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The indicator column: the fixed colour, the current-record marker in its last 11 pixels and
// the record number from the left edge. It draws the visible rows only and keeps nothing per
// row; the grid answers its mouse.
class RowIndicator : public QWidget {
 public:
  explicit RowIndicator(RecordGrid* grid) : QWidget(grid), grid_(grid) {
    setObjectName(QStringLiteral("rowIndicator"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const RecordTable* table = grid_->Table();
    const int rows = grid_->Model()->rowCount();
    if (table == nullptr || rows == 0) return;
    const int h = grid_->RowHeight();
    const int top = grid_->TopRow();
    // Dividing without subtracting one takes in the row cut off at the bottom: a height of 105
    // with rows of 20 gives top + 5, the sixth row. min keeps it within the records.
    const int last = std::min(rows - 1, top + height() / h);
    const int current = table->CurrentRow();
    painter.setFont(grid_->font());
    for (int row = top; row <= last; ++row) {
      const QRect r(0, (row - top) * h, width(), h);
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawLine(r.topRight(), r.bottomRight());
      painter.drawLine(r.bottomLeft(), r.bottomRight());
      if (row == current) {
        // Centres the marker in the last 11 pixels: in a strip 11 wide r.right() is 10, so cx is 5
        // and the triangle runs from 3 to 7.
        const int cx = r.right() - kIndicatorWidth / 2;
        const int cy = r.center().y();
        const QPoint marker[3] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy),
                                  QPoint(cx - 2, cy + 4)};
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::ButtonText));
        painter.drawPolygon(marker, 3);
      }
      if (grid_->ShowRowNo()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(row + 1));
      }
    }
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

RecordGrid::RecordGrid(QWidget* parent) : QAbstractItemView(parent) {
  setFont(ApplicationFont());
  rowHeight_ = fontMetrics().height() + 4;
  model_ = new RecordTableModel(this);
  header_ = new QHeaderView(Qt::Horizontal, this);
  header_->setObjectName(QStringLiteral("columnTitles"));
  indicator_ = new RowIndicator(this);
  indicator_->installEventFilter(this);
  setModel(model_);
  header_->setModel(model_);

  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setTabKeyNavigation(false);

  header_->setFont(titleFont(font()));
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setSectionsClickable(false);
  header_->setHighlightSections(false);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto relayout = [this] {
    updateGeometries();
    viewport()->update();
    indicator_->update();
  };
  connect(header_, &QHeaderView::sectionResized, this, relayout);
  connect(header_, &QHeaderView::sectionCountChanged, this, relayout);
  connect(model_, &QAbstractItemModel::rowsInserted, this, relayout);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, relayout);
  connect(model_, &QAbstractItemModel::modelReset, this, relayout);
  connect(model_, &QAbstractItemModel::layoutChanged, this, relayout);
  connect(model_, &QAbstractItemModel::dataChanged, indicator_, [this] { indicator_->update(); });

  connect(model_, &RecordTableModel::CurrentRowChanged, this, &RecordGrid::followTable);
  connect(model_, &RecordTableModel::RecordCountChanged, this, &RecordGrid::updateIndicatorWidth);
  // Slots run in the order they were connected. The header took the model further up, so it has
  // seen the reset before this slot resizes its columns.
  connect(model_, &QAbstractItemModel::modelReset, this, &RecordGrid::layoutMayHaveChanged);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { followView(current); });
  updateIndicatorWidth();
}

void RecordGrid::SetTable(RecordTable* table) {
  // Both are cleared before the model takes the table, so a reset sent during that call already
  // sets up fresh column widths, and a Shift click cannot extend from a row of the previous table.
  columnsSetUpFor_.clear();
  indicatorAnchor_ = -1;
  model_->SetTable(table);
}

void RecordGrid::SetShowRowNo(bool show) {
  showRowNo_ = show;
  // Numbers are drawn inside the indicator, so showing them shows it too; turning them off leaves
  // it visible.
  if (show) SetShowIndicator(true);
  updateIndicatorWidth();
  indicator_->update();
}

void RecordGrid::SetShowIndicator(bool show) {
  showIndicator_ = show;
  indicator_->setVisible(show);
  updateIndicatorWidth();
}

int RecordGrid::IndicatorWidth() const {
  const RecordTable* table = Table();
  // The record count is the highest number to be drawn, so its text sets the width: 250 records
  // with digits 7 pixels wide need 21 + 11 = 32.
  if (showRowNo_ && table != nullptr && table->IsOpen() && table->RecordCount() > 0)
    return QFontMetrics(font()).horizontalAdvance(QString::number(table->RecordCount())) +
           kIndicatorWidth;
  return kIndicatorWidth;
}

void RecordGrid::updateIndicatorWidth() {
  if (indicator_ == nullptr) return;
  // The width has to be set first, since updateGeometries reads it back to find the left margin.
  if (showIndicator_) indicator_->setFixedWidth(IndicatorWidth());
  updateGeometries();
}

void RecordGrid::SetUpColumns() {
  const RecordTable* table = Table();
  columnsSetUpFor_.clear();
  if (table == nullptr) return;
  const int charWidth = QFontMetrics(font()).averageCharWidth();
  for (int i = 0; i < table->FieldCount(); ++i) {
    // A display width of 10 with characters 7 pixels wide on average gives 10 * 7 + 4 = 74 pixels.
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
  // Names are compared in order, so the same fields in another order count as a new layout, while
  // a change in display width alone does not.
  if (names != columnsSetUpFor_) SetUpColumns();
}

// --- geometry -------------------------------------------------------------------------------

int RecordGrid::columnWidth(int column) const { return header_->sectionSize(column); }

void RecordGrid::setColumnWidth(int column, int width) { header_->resizeSection(column, width); }

int RecordGrid::columnViewportPosition(int column) const {
  return header_->sectionViewportPosition(column);
}

int RecordGrid::rowViewportPosition(int row) const { return (row - TopRow()) * rowHeight_; }

int RecordGrid::TopRow() const { return verticalScrollBar()->value(); }

int RecordGrid::rowAt(int y) const {
  // Plain division would put y = -1 in the top row; floorDiv gives -1, the row above it.
  const int row = TopRow() + floorDiv(y, rowHeight_);
  return row >= 0 && row < model_->rowCount() ? row : -1;
}

int RecordGrid::columnAt(int x) const { return header_->logicalIndexAt(x); }

// Counts whole rows, 5 for a height of 105 and rows of 20. The minimum of 1 keeps paging moving
// when the viewport is lower than one row.
int RecordGrid::visibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

void RecordGrid::updateGeometries() {
  // Changing the margins resizes the viewport, which can call back into this method; the flag ends
  // that recursion. The null tests cover calls from the base class before the constructor has made
  // the children.
  if (header_ == nullptr || indicator_ == nullptr || inGeometries_) return;
  inGeometries_ = true;
  const int left = showIndicator_ ? indicator_->width() : 0;
  const int top = header_->isHidden() ? 0 : header_->sizeHint().height();
  setViewportMargins(left, top, 0, 0);
  // Read after the margins are set, because they move the viewport. The titles and the indicator
  // then fill the margins above and to the left of it.
  const QRect area = viewport()->geometry();
  header_->setGeometry(area.left(), area.top() - top, area.width(), top);
  indicator_->setGeometry(area.left() - left, area.top(), left, area.height());

  const int page = visibleRows();
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(page);
  // With 100 records and 8 whole rows the bar runs from 0 to 92, so the last position shows
  // records 93 to 100; with fewer records than rows it stays at 0.
  verticalScrollBar()->setRange(0, std::max(0, model_->rowCount() - page));
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  horizontalScrollBar()->setPageStep(area.width());
  horizontalScrollBar()->setRange(0, std::max(0, header_->length() - area.width()));
  header_->setOffset(horizontalScrollBar()->value());
  QAbstractItemView::updateGeometries();
  inGeometries_ = false;
}

void RecordGrid::scrollContentsBy(int dx, int dy) {
  // dy counts rows: the vertical bar scrolls by record.
  if (dx != 0) header_->setOffset(horizontalScrollBar()->value());
  // A bar going from 5 to 7 gives dy = -2, which moves the rows up by two row heights. The
  // indicator lies outside the viewport and is not moved by this, so it is repainted.
  viewport()->scroll(dx, dy * rowHeight_);
  if (dy != 0) indicator_->update();
}

int RecordGrid::horizontalOffset() const { return horizontalScrollBar()->value(); }

int RecordGrid::verticalOffset() const { return TopRow() * rowHeight_; }

bool RecordGrid::isIndexHidden(const QModelIndex&) const { return false; }

QRect RecordGrid::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model_) return {};
  // one pixel less for the grid line, as a table view does
  return QRect(columnViewportPosition(index.column()), rowViewportPosition(index.row()),
               columnWidth(index.column()) - 1, rowHeight_ - 1);
}

QModelIndex RecordGrid::indexAt(const QPoint& point) const {
  const int row = rowAt(point.y());
  const int column = columnAt(point.x());
  if (row < 0 || column < 0) return {};
  return model_->index(row, column);
}

void RecordGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.model() != model_) return;
  const int row = index.row();
  const int top = TopRow();
  const int page = visibleRows();
  int wanted = top;
  switch (hint) {
    case PositionAtTop:
      wanted = row;
      break;
    case PositionAtBottom:
      wanted = row - page + 1;
      break;
    case PositionAtCenter:
      wanted = row - page / 2;
      break;
    case EnsureVisible:
      // With top 10 and 8 whole rows, row 18 is just below the last one and gives 18 - 8 + 1 = 11;
      // a row already in view leaves top as it is.
      if (row < top)
        wanted = row;
      else if (row >= top + page)
        wanted = row - page + 1;
      break;
  }
  // wanted may lie outside the range, for example 2 - 8 / 2 = -2 when centring row 2; the bar
  // limits it to its range.
  verticalScrollBar()->setValue(wanted);

  const int x = header_->sectionPosition(index.column());
  const int width = header_->sectionSize(index.column());
  const int shown = horizontalScrollBar()->value();
  const int room = viewport()->width();
  // The column is brought into view whatever the hint says. One at 300 that is 80 wide in a room
  // of 200 scrolls to 180; one wider than the room shows its left edge, which is what min is for.
  if (x < shown)
    horizontalScrollBar()->setValue(x);
  else if (x + width > shown + room)
    horizontalScrollBar()->setValue(std::min(x, x + width - room));
}

QModelIndex RecordGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const int rows = model_->rowCount();
  const int columns = model_->columnCount();
  if (rows == 0 || columns == 0) return {};
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return model_->index(0, 0);
  int row = current.row();
  int column = current.column();
  const bool control = modifiers & Qt::ControlModifier;
  switch (action) {
    case MoveUp:
      --row;
      break;
    case MoveDown:
      ++row;
      break;
    case MovePageUp:
      row -= visibleRows();
      break;
    case MovePageDown:
      row += visibleRows();
      break;
    case MoveLeft:
    case MovePrevious:
      --column;
      break;
    case MoveRight:
    case MoveNext:
      ++column;
      break;
    case MoveHome:
      column = 0;
      if (control) row = 0;
      break;
    case MoveEnd:
      column = columns - 1;
      if (control) row = rows - 1;
      break;
  }
  // The steps above may run past either end and are cut back here: page up from row 3 with 8
  // visible rows gives -5 and lands on row 0.
  return model_->index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1));
}

void RecordGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const int rows = model_->rowCount();
  const int columns = model_->columnCount();
  if (rows == 0 || columns == 0) return;
  const QRect r = rect.normalized();
  const int top = TopRow();
  // With row 10 on top and rows of 20 pixels, y = -30 gives floorDiv -2 and so row 8, which lets a
  // drag above the viewport reach rows that are scrolled away.
  const int first = top + floorDiv(r.top(), rowHeight_);
  const int last = top + floorDiv(r.bottom(), rowHeight_);
  if (last < 0 || first >= rows) {
    // An empty selection still carries the command, so a drag that touches no record clears the
    // earlier selection when the command asks for it.
    selectionModel()->select(QItemSelection(), command);
    return;
  }
  auto columnOf = [&](int x) {
    const int c = header_->logicalIndexAt(x);
    if (c >= 0) return c;
    return x < header_->sectionViewportPosition(0) ? 0 : columns - 1;
  };
  const int a = columnOf(r.left());
  const int b = columnOf(r.right());
  const QItemSelection selection(model_->index(std::clamp(first, 0, rows - 1), std::min(a, b)),
                                 model_->index(std::clamp(last, 0, rows - 1), std::max(a, b)));
  selectionModel()->select(selection, command);
}

QRegion RecordGrid::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int top = TopRow();
  // One row past the whole ones, so a row cut off at the bottom is included. Clipping to this span
  // keeps a selection of many records cheap.
  const int bottom = top + visibleRows();
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.model() != model_) continue;
    const int from = std::max(range.top(), top);
    const int to = std::min(range.bottom(), bottom);
    if (from > to) continue;
    const int left = columnViewportPosition(range.left());
    const int right = columnViewportPosition(range.right()) + columnWidth(range.right());
    region += QRect(left, (from - top) * rowHeight_, right - left, (to - from + 1) * rowHeight_);
  }
  return region;
}

void RecordGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int rows = model_->rowCount();
  const int columns = header_->count();
  if (rows == 0 || columns == 0) return;
  const QRect area = event->rect();
  const int top = TopRow();
  // Painting is limited to the rows the exposed area touches: from y = 45 with rows of 20 and row
  // 10 on top, it starts at row 12.
  const int firstRow = top + std::max(0, area.top() / rowHeight_);
  const int lastRow = std::min(rows - 1, top + std::max(0, area.bottom()) / rowHeight_);
  if (firstRow > lastRow) return;
  int firstColumn = header_->visualIndexAt(area.left());
  int lastColumn = header_->visualIndexAt(area.right());
  if (firstColumn < 0) firstColumn = 0;
  if (lastColumn < 0) lastColumn = columns - 1;

  QStyleOptionViewItem base;
  initViewItemOption(&base);
  const QModelIndex current = currentIndex();
  const bool focused = hasFocus() || viewport()->hasFocus();
  const QItemSelectionModel* selection = selectionModel();
  const QColor lines =
      QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &base, this)));
  int right = area.left();
  for (int row = firstRow; row <= lastRow; ++row) {
    const int y = (row - top) * rowHeight_;
    for (int v = firstColumn; v <= lastColumn; ++v) {
      const int column = header_->logicalIndex(v);
      if (header_->isSectionHidden(column)) continue;
      const int x = header_->sectionViewportPosition(column);
      const int width = header_->sectionSize(column);
      // Remembers where the painted columns end, so the horizontal lines stop there and do not
      // cross the empty space beside them.
      right = std::max(right, x + width);
      const QModelIndex index = model_->index(row, column);
      QStyleOptionViewItem option = base;
      option.rect = QRect(x, y, width - 1, rowHeight_ - 1);
      if (selection->isSelected(index)) option.state |= QStyle::State_Selected;
      if (focused && index == current) option.state |= QStyle::State_HasFocus;
      itemDelegateForIndex(index)->paint(&painter, option, index);
    }
  }
  // the grid lines of the painted cells
  painter.setPen(lines);
  const int yEnd = (lastRow - top + 1) * rowHeight_ - 1;
  for (int row = firstRow; row <= lastRow; ++row) {
    // The line takes the pixel left free by the cell: with rows of 20 the first cell covers 0 to
    // 18 and its line is at 19.
    const int y = (row - top + 1) * rowHeight_ - 1;
    painter.drawLine(area.left(), y, right - 1, y);
  }
  for (int v = firstColumn; v <= lastColumn; ++v) {
    const int column = header_->logicalIndex(v);
    if (header_->isSectionHidden(column)) continue;
    const int x = header_->sectionViewportPosition(column) + header_->sectionSize(column) - 1;
    painter.drawLine(x, (firstRow - top) * rowHeight_, x, yEnd);
  }
}

// --- the table and the view follow each other ----------------------------------------------

void RecordGrid::followTable(int row) {
  indicator_->update();
  if (row < 0 || row >= model_->rowCount()) return;
  const int column = qMax(0, currentIndex().column());
  const QModelIndex index = model_->index(row, column);
  // The view moved the table there itself: the rows picked with Shift or Ctrl stay picked.
  if (currentIndex().row() == row) {
    scrollTo(index);
    return;
  }
  // setCurrentIndex emits currentChanged at once, and without the flag followView would take it
  // for a move by the person.
  syncing_ = true;
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  syncing_ = false;
  scrollTo(index);
}

void RecordGrid::followView(const QModelIndex& current) {
  RecordTable* table = Table();
  // Moves made by followTable, or while the model is changing, must not be sent back to the table.
  if (syncing_ || model_->Changing() || table == nullptr || !current.isValid()) return;
  if (current.row() == table->CurrentRow()) return;
  if (table->State() != TableState::Browse) {
    followTable(table->CurrentRow());  // a pending record keeps its place
    return;
  }
  // When the model reports this move, followTable finds the view already on the row and just
  // scrolls, which ends the round trip.
  table->MoveTo(current.row());
}

// --- mouse and keys -------------------------------------------------------------------------

bool RecordGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched != indicator_) return QAbstractItemView::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      indicatorMouse(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      event->accept();
      return true;
    case QEvent::Wheel:
      // the wheel over the row numbers scrolls as over the rows
      QApplication::sendEvent(viewport(), event);
      return true;
    default:
      return false;
  }
}

void RecordGrid::indicatorMouse(QMouseEvent* event) {
  const bool drag = event->type() == QEvent::MouseMove;
  // A move event reports no button of its own, so the held buttons are tested instead; a press
  // must come from the left button.
  if (drag ? !(event->buttons() & Qt::LeftButton) : event->button() != Qt::LeftButton) return;
  event->accept();
  const int rows = model_->rowCount();
  const int columns = model_->columnCount();
  // A drag beyond the strip is held to its edge: with a viewport 200 high, y = 250 becomes 199 and
  // picks the row there.
  const int y = std::clamp(int(event->position().y()), 0, std::max(0, viewport()->height() - 1));
  const int row = rowAt(y);
  if (row < 0 || columns == 0) return;
  if (!hasFocus() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  const QModelIndex index = model_->index(row, std::max(0, currentIndex().column()));
  QItemSelectionModel* selection = selectionModel();
  const Qt::KeyboardModifiers keys = event->modifiers();
  const auto rowsFlag = QItemSelectionModel::Rows;
  // The anchor stays put while the range changes: from anchor 5, a Shift click on row 2 picks 2 to
  // 5 and the next on row 8 picks 5 to 8. It is tested against the row count because records may
  // have gone since it was set.
  if ((drag || (keys & Qt::ShiftModifier)) && indicatorAnchor_ >= 0 && indicatorAnchor_ < rows) {
    const QItemSelection range(model_->index(std::min(indicatorAnchor_, row), 0),
                               model_->index(std::max(indicatorAnchor_, row), columns - 1));
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selection->select(range, ((keys & Qt::ControlModifier) ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::ClearAndSelect) |
                                 rowsFlag);
  } else if (drag) {
    return;
  } else if (keys & Qt::ControlModifier) {
    indicatorAnchor_ = row;
    selection->setCurrentIndex(index, QItemSelectionModel::Toggle | rowsFlag);
  } else {
    indicatorAnchor_ = row;
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | rowsFlag);
  }
  if (drag) scrollTo(index);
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
  // Fine-grained wheels send less than 120 at a time, so the rest is carried over: three steps of
  // 50 add up to 150, which is one notch with 30 left.
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / 120;  // up is positive: towards the first record
  wheelRemainder_ %= 120;
  if (notches == 0 || table->IsEmpty() || table->State() != TableState::Browse) return;
  // Moves the current record and not just the view; three notches up from record index 1 give -2,
  // held to 0.
  table->MoveTo(qBound(0, table->CurrentRow() - notches, table->RecordCount() - 1));
}

std::vector<int> RecordGrid::SelectedRows() const {
  std::vector<int> rows;
  const RecordTable* table = Table();
  if (table == nullptr || !table->IsOpen() || table->IsEmpty()) return rows;
  // The selection model promises no order for these rows, hence the sort. With nothing picked, the
  // current record stands in.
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
  // Exact combinations are compared, so Shift+Return is not taken for Modify. Enter on the keypad
  // carries its own modifier and needs a separate test.
  if (key == QKeyCombination(Qt::Key_Return) || key == QKeyCombination(Qt::Key_Enter) ||
      key == QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter))
    return ask(Request::Modify);
  if (key == QKeyCombination(Qt::Key_Insert)) return ask(Request::Add);
  if (key == QKeyCombination(Qt::Key_Delete)) return ask(Request::Delete);
  if (event->matches(QKeySequence::Copy)) return ask(Request::Copy);
  if (event->matches(QKeySequence::Paste)) return ask(Request::Paste);
  QAbstractItemView::keyPressEvent(event);
}

void RecordGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QAbstractItemView::mouseDoubleClickEvent(event);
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
    // Add and Paste stay enabled on an empty table; the others need a record to work on.
    action->setEnabled(!item.needsRecords || hasRecords);
    const Request request = item.request;
    connect(action, &QAction::triggered, this, [this, request] { emit Requested(request); });
  }
  event->accept();
  menu.exec(event->globalPos());
}

void RecordGrid::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  if (event->type() == QEvent::FontChange && indicator_ != nullptr) {
    // The row height follows the font; updateIndicatorWidth then recalculates the layout and the
    // scroll range that depend on it.
    rowHeight_ = fontMetrics().height() + 4;
    updateIndicatorWidth();
    viewport()->update();
    indicator_->update();
  }
}

}  // namespace ordal
