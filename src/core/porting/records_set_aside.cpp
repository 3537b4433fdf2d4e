#include "porting/records_set_aside.h"

#include "datafiles/file_opr.h"

namespace ordal {

namespace {

// Row by row in the source's current order, values by their own type, so nothing is
// converted on the way.
void copyRecords(const RecordTable& from, RecordTable& to) {
  const int fields = from.FieldCount();
  const int count = from.RecordCount();
  for (int row = 0; row < count; ++row) {
    to.Append();
    for (int f = 0; f < fields; ++f) {
      if (from.IsNullAt(row, f)) continue;
      switch (from.Field(f).type) {
        case FieldType::Text:
          to.SetAsText(f, from.TextAt(row, f));
          break;
        case FieldType::Currency:
          to.SetAsCurrency(f, from.CurrencyAt(row, f));
          break;
        case FieldType::Integer:
          to.SetAsInteger(f, from.IntegerAt(row, f));
          break;
      }
    }
    to.Post();
  }
}

}  // namespace

void RecordsSetAside::Take(RecordTable& table) {
  ControlsDisabledScope quiet(&table);
  CancelPendingRecord(&table);
  table_ = &table;
  currentRow_ = table.CurrentRow();
  index_ = table.CurrentIndex();
  kept_.ClearFields();
  for (int f = 0; f < table.FieldCount(); ++f) kept_.AddField(table.Field(f));
  kept_.Open();
  // The stored order is what the index is built on again.
  if (index_) table.ClearIndex();
  copyRecords(table, kept_);
  table.Clear();
  if (index_) table.SetIndex(*index_);
}

void RecordsSetAside::Restore() {
  if (!table_) return;
  RecordTable& table = *table_;
  ControlsDisabledScope quiet(&table);
  CancelPendingRecord(&table);
  table.Clear();
  if (index_) table.ClearIndex();
  copyRecords(kept_, table);
  if (index_) table.SetIndex(*index_);
  if (currentRow_ >= 0) table.MoveTo(currentRow_);
  kept_.Clear();
  table_ = nullptr;
}

}  // namespace ordal
