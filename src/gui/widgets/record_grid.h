#pragma once

#include <QAbstractItemView>

#include <functional>
#include <vector>

#include "widgets/record_table_model.h"

class QContextMenuEvent;
class QHeaderView;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace ordal {

// The read-only grid of every document window over its record table. Rows are selected with
// Shift and Ctrl as in any list; Enter or a double click asks to modify the record, Insert to
// add one, Delete to delete the selected ones, Ctrl+C and Ctrl+V to copy and paste; the
// context menu offers the same. The window that owns the grid answers the requests. The indicator
// column at the left marks the current record and, with ShowRowNo, shows each record's 1-based
// position in the table's current order; a click on it selects the row. The table's current
// record and the grid's current row follow each other.
//
// All rows are one height, so the grid keeps nothing per row: opening, scrolling and painting
// cost the same over a hundred records as over millions (a table view keeps a header section
// per row and builds them all at every reset).
class RecordGrid : public QAbstractItemView {
  Q_OBJECT
 public:
  explicit RecordGrid(QWidget* parent = nullptr);

  // The table is not owned; it must outlive the grid or be replaced with nullptr first.
  void SetTable(RecordTable* table);
  RecordTable* Table() const { return model_->Table(); }
  RecordTableModel* Model() const { return model_; }

  bool ShowRowNo() const { return showRowNo_; }
  // true also shows the indicator column; either way its width is recomputed.
  void SetShowRowNo(bool show);
  bool ShowIndicator() const { return showIndicator_; }
  void SetShowIndicator(bool show);
  // The record count's width in the grid's font plus 11 pixels; 11 without numbers.
  int IndicatorWidth() const;
  // The indicator column as shown (hidden when ShowIndicator is false).
  QWidget* Indicator() const { return indicator_; }

  // A window's own colouring of data cells (account values in red).
  void SetCellColor(RecordTableModel::CellColorFn fn) { model_->SetCellColor(std::move(fn)); }
  // A window's own display text of data cells (codes shown as names).
  void SetCellText(RecordTableModel::CellTextFn fn) { model_->SetCellText(std::move(fn)); }

  // A window's own wheel handling; returning true means handled.
  using WheelHandler = std::function<bool(QWheelEvent*)>;
  void SetWheelHandler(WheelHandler handler) { wheelHandler_ = std::move(handler); }

  // Titles and widths from the table's layout: width in characters times the average
  // character width of the grid's font.
  void SetUpColumns();

  // The selected rows in the table's current order, ascending; the current row when none is
  // selected; empty for an empty table.
  std::vector<int> SelectedRows() const;

  // What the context menu offers; commands the window lacks are left out.
  enum class Request { Add, Modify, Delete, Copy, Paste, Find, Sort };
  void SetOffered(std::vector<Request> offered) { offered_ = std::move(offered); }

  QHeaderView* horizontalHeader() const { return header_; }
  int RowHeight() const { return rowHeight_; }
  int columnWidth(int column) const;
  void setColumnWidth(int column, int width);
  // Positions in the viewport; a row above or below the visible ones lies outside it.
  int columnViewportPosition(int column) const;
  int rowViewportPosition(int row) const;
  // -1 where no row or column is.
  int rowAt(int y) const;
  int columnAt(int x) const;
  // The first row at the top of the viewport.
  int TopRow() const;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 signals:
  void Requested(ordal::RecordGrid::Request request);

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;

  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateIndicatorWidth();
  void followTable(int row);
  void followView(const QModelIndex& current);
  void layoutMayHaveChanged();
  int visibleRows() const;  // rows that fit whole into the viewport, at least 1
  // A press or a drag on the indicator column: selects rows as a click on a list's row does.
  void indicatorMouse(QMouseEvent* event);

  RecordTableModel* model_ = nullptr;
  QHeaderView* header_ = nullptr;
  QWidget* indicator_ = nullptr;
  int rowHeight_ = 1;
  bool showRowNo_ = true;
  bool showIndicator_ = true;
  bool syncing_ = false;
  bool inGeometries_ = false;
  int wheelRemainder_ = 0;
  int indicatorAnchor_ = -1;  // where a Shift click or a drag on the indicator column starts
  QList<QByteArray> columnsSetUpFor_;
  WheelHandler wheelHandler_;
  std::vector<Request> offered_{Request::Add,   Request::Modify, Request::Delete, Request::Copy,
                                Request::Paste, Request::Find,   Request::Sort};
};

}  // namespace ordal
