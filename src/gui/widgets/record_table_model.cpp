/*
 * Presents a record table to Qt's views and turns the table's notices into model signals. The row
 * and column counts are kept here and change just between a begin and an end call, as Qt demands.
 * A notice that does not fit the kept row count falls back to a full reset, which reads both
 * counts anew. While rows change, a counter is raised so that Changing() tells a view to leave the
 * table's current record alone.
 */
#include "widgets/record_table_model.h"

#include "records/value_checks.h"

namespace ordal {

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordTableModel::~RecordTableModel() {
  // Ends the registration made in SetTable, so the table does not go on notifying a destroyed
  // model.
  if (table_ != nullptr) table_->RemoveObserver(this);
}

namespace {
// Counts instead of setting a flag, so when one change starts inside another, Changing() stays
// true until the outer one ends.
struct ChangingScope {
  explicit ChangingScope(int& n) : n_(n) { ++n_; }
  ~ChangingScope() { --n_; }
  int& n_;
};
}  // namespace

void RecordTableModel::SetTable(RecordTable* table) {
  // The scope lasts to the end of the function, so Changing() is still true for slots called
  // directly by the two signals below.
  ChangingScope changing(changing_);
  beginResetModel();
  if (table_ != nullptr) table_->RemoveObserver(this);
  table_ = table;
  if (table_ != nullptr) table_->AddObserver(this);
  // A closed table shows its columns but no rows.
  rows_ = table_ != nullptr && table_->IsOpen() ? table_->RecordCount() : 0;
  columns_ = table_ != nullptr ? table_->FieldCount() : 0;
  endResetModel();
  emit RecordCountChanged();
  emit CurrentRowChanged(table_ != nullptr ? table_->CurrentRow() : -1);
}

void RecordTableModel::SetCellColor(CellColorFn fn) {
  cellColor_ = std::move(fn);
  if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

void RecordTableModel::SetCellText(CellTextFn fn) {
  cellText_ = std::move(fn);
  if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  if (table_ == nullptr || !index.isValid() || index.row() >= rows_ || index.column() >= columns_)
    return {};
  switch (role) {
    case Qt::DisplayRole:
      if (cellText_) return cellText_(*table_, index.row(), index.column());
      return table_->DisplayTextAt(index.row(), index.column());
    case Qt::TextAlignmentRole:
      if (table_->Field(index.column()).type != FieldType::Text)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
      if (cellColor_) {
        const QColor c = cellColor_(*table_, index.row(), index.column());
        if (c.isValid()) return c;
      }
      return {};
    default:
      return {};
  }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || table_ == nullptr) return {};
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < columns_ ? QVariant(table_->Field(section).title) : QVariant();
  return section >= 0 && section < rows_ ? QVariant(section + 1) : QVariant();
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// The table tells a change after it happened; the begin/end pairs below are told together,
// which is all a view needs since nothing is asked in between.

void RecordTableModel::TableReset() {
  ChangingScope changing(changing_);
  beginResetModel();
  rows_ = table_->IsOpen() ? table_->RecordCount() : 0;
  columns_ = table_->FieldCount();
  endResetModel();
  emit RecordCountChanged();
  emit CurrentRowChanged(table_->CurrentRow());
}

void RecordTableModel::RecordInserted(int row) {
  // With rows_ at 5, the notice counts as one insert only if row is 0 to 5 and the table now holds
  // 6 records; anything else resets the model.
  if (row < 0 || row > rows_ || table_->RecordCount() != rows_ + 1) return TableReset();
  ChangingScope changing(changing_);
  beginInsertRows(QModelIndex(), row, row);
  ++rows_;
  endInsertRows();
  emit RecordCountChanged();
}

void RecordTableModel::RecordRemoved(int row) {
  // equal counts: a record that moved in the order, told as removed and then inserted
  const int count = table_->RecordCount();
  // With rows_ at 5, a count of 4 is a plain removal. A count of 5 is a move: rows_ drops to 4
  // here, and the insert notice that follows finds 5 equal to 4 + 1.
  if (row < 0 || row >= rows_ || (count != rows_ - 1 && count != rows_)) return TableReset();
  ChangingScope changing(changing_);
  beginRemoveRows(QModelIndex(), row, row);
  --rows_;
  endRemoveRows();
  emit RecordCountChanged();
}

void RecordTableModel::RecordChanged(int row) {
  // Without columns there is no last cell to name in dataChanged.
  if (row < 0 || row >= rows_ || columns_ == 0) return;
  emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

void RecordTableModel::CurrentChanged(int row) { emit CurrentRowChanged(row); }

RecordTableModel::CellColorFn AccountCellsInRed() {
  return [](const RecordTable& table, int row, int field) -> QColor {
    // The check takes TextAt, not the text shown, so a function set with SetCellText has no effect
    // on the colour.
    if (IsAccountCellRed(table.Field(field).name, table.TextAt(row, field))) return Qt::red;
    return {};
  };
}

}  // namespace ordal
