#pragma once

#include <optional>

#include "feedback/import_report.h"
#include "records/currency.h"

namespace ordal {

// The count and amount a batch should add up to (应发笔数, 应发金额, from the HR system's
// summary), compared with what it holds: each mismatch is an error naming both figures and
// the difference.
class ControlTotals {
 public:
  std::optional<int> expectedCount;
  std::optional<Currency> expectedAmount;

  bool IsEmpty() const { return !expectedCount && !expectedAmount; }
  void Compare(int count, Currency amount, ImportReport& report) const;
};

}  // namespace ordal
