#pragma once

#include "records/currency.h"

namespace ordal {

class RecordTable;

// The sums a document shows, always taken from its records: the amounts of a data table or
// of a return's succeeded page, and of a payroll return's failed page what was paid (成功金额)
// and what was asked (原始金额).
struct DocumentTotals {
  Currency Amount;
  Currency Transacted;
  Currency Original;

  // A table with an original-amount field is a failed page: its amounts are paid and asked
  // amounts; any other table adds its amounts to Amount.
  void Add(const RecordTable& table);

  bool operator==(const DocumentTotals&) const = default;
};

}  // namespace ordal
