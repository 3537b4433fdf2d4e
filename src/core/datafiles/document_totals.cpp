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

Currency sumOf(const RecordTable& table, int field) {
  Currency sum;
  if (field < 0) return sum;
  const int count = table.RecordCount();
  for (int row = 0; row < count; ++row) sum = CheckedSum(sum, table.CurrencyAt(row, field));
  return sum;
}

}  // namespace

void DocumentTotals::Add(const RecordTable& table) {
  const int amount = fieldHolding(table, QByteArrayLiteral("TRXAMT"));
  const int original = fieldHolding(table, QByteArrayLiteral("CPRAMT"));
  if (original >= 0) {
    Transacted = CheckedSum(Transacted, sumOf(table, amount));
    Original = CheckedSum(Original, sumOf(table, original));
  } else {
    Amount = CheckedSum(Amount, sumOf(table, amount));
  }
}

}  // namespace ordal
