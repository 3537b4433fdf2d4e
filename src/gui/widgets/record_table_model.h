#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include <functional>

#include "records/record_table.h"

namespace ordal {

// A read-only item model over a record table: one row per record in the table's current
// order, one column per field. Every call answers in constant time, so a view over a million
// records costs what it costs over a hundred. The model does not own the table; the table
// must outlive it or be detached with SetTable(nullptr).
class RecordTableModel : public QAbstractTableModel, private RecordTableObserver {
  Q_OBJECT
 public:
  // The text colour of a data cell; an invalid colour keeps the grid's own.
  using CellColorFn = std::function<QColor(const RecordTable& table, int row, int field)>;
  // The text of a data cell; unset, the table's own display text.
  using CellTextFn = std::function<QString(const RecordTable& table, int row, int field)>;

  explicit RecordTableModel(QObject* parent = nullptr);
  ~RecordTableModel() override;

  void SetTable(RecordTable* table);
  RecordTable* Table() const { return table_; }
  void SetCellColor(CellColorFn fn);
  void SetCellText(CellTextFn fn);
  // Rows are being inserted, removed or reset: a view's current row moves by itself then and
  // must not move the table's current record.
  bool Changing() const { return changing_ > 0; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Horizontal: the field titles. Vertical: the 1-based position in the current order.
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The table's current record moved (-1 when empty).
  void CurrentRowChanged(int row);
  // Rows came or went or everything changed: the record count may differ.
  void RecordCountChanged();

 private:
  void TableReset() override;
  void RecordInserted(int row) override;
  void RecordRemoved(int row) override;
  void RecordChanged(int row) override;
  void CurrentChanged(int row) override;

  RecordTable* table_ = nullptr;
  CellColorFn cellColor_;
  CellTextFn cellText_;
  int rows_ = 0;  // the count the views know, so a change is always told as one
  int columns_ = 0;
  int changing_ = 0;
};

// Account values that are not all digits in red.
RecordTableModel::CellColorFn AccountCellsInRed();

}  // namespace ordal
