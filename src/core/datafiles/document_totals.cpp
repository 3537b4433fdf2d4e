#include "datafiles/document_totals.h"

#include "records/record_table.h"

namespace ordal {

namespace {

// The field whose name holds `part` (Latin letters compared without case), -1 when none: the
// readers find the amount columns of every layout so.
int fieldHolding(const RecordTable& table, const QByteArray& part) {
  for (int f = 0; f < table.FieldCount(); ++f)
    if (table.Field(f).name.toUpper().contains(part)) return f;
  return -1;
}

}  // namespace

// Record by record into the totals, so that adding a table's records run by run sums as
// adding them at once.
void DocumentTotals::Add(const RecordTable& table) {
  const int amount = fieldHolding(table, QByteArrayLiteral("TRXAMT"));
  const int original = fieldHolding(table, QByteArrayLiteral("CPRAMT"));
  const int count = table.RecordCount();
  if (original >= 0) {
    for (int row = 0; row < count; ++row) {
      if (amount >= 0) Transacted = CheckedSum(Transacted, table.CurrencyAt(row, amount));
      Original = CheckedSum(Original, table.CurrencyAt(row, original));
    }
  } else if (amount >= 0) {
    for (int row = 0; row < count; ++row)
      Amount = CheckedSum(Amount, table.CurrencyAt(row, amount));
  }
}

}  // namespace ordal
