#pragma once

#include "feedback/import_report.h"

namespace ordal {

struct BatchCheckResult {
  // Place: the record number in the table's order, "合计" or "表头"; TakenRecords and
  // TakenAmount: the batch's count and amount total.
  ImportReport report;
  // Errors that a confirmation of the repeats turns into warnings.
  int confirmableErrors = 0;

  bool HasErrors() const { return report.HasErrors(); }
  bool HasWarnings() const;
  // Every error is one that a confirmation of the repeats lifts.
  bool OnlyConfirmableErrors() const;
};

}  // namespace ordal
