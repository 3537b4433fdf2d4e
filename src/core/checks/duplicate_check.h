#pragma once

#include "feedback/import_report.h"

namespace ordal {

class RecordTable;

// The records of a payroll or withholding batch measured against each other: an account
// paid twice (a warning on each record, naming the others), the same name, account and
// amount twice (an error unless the clerk confirmed such repeats), and an amount above ten
// times the batch's median (a warning).
class DuplicateCheck {
 public:
  explicit DuplicateCheck(const RecordTable& table) : table_(table) {}

  // Returns how many of the errors a confirmation of the repeats turns into warnings.
  int Run(bool repeatsConfirmed, ImportReport& report) const;

  static constexpr int kMedianFactor = 10;
  // The fewest records a batch needs before its median tells what is usual.
  static constexpr int kMedianMinRecords = 3;

 private:
  const RecordTable& table_;
};

}  // namespace ordal
