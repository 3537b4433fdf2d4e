#pragma once

#include <QDate>

#include "feedback/import_report.h"

namespace ordal {

class RecordTable;

// The records of a batch account-opening batch measured against each other and against the
// opening date: a certificate number twice (an error on each), an identity card expired or
// expiring before the opening date (an error), an expiry date before the issue date (an
// error), and a holder younger than 16 at the opening date by the identity number (a
// warning).
class OpeningCheck {
 public:
  OpeningCheck(const RecordTable& table, QDate openingDate)
      : table_(table), openingDate_(openingDate) {}

  void Run(ImportReport& report) const;

  static constexpr int kMinimumAge = 16;

 private:
  const RecordTable& table_;
  QDate openingDate_;
};

// The birth date an identity number gives: characters 7 to 14 of 18, or 19 and characters
// 7 to 12 of 15 digits; null when the number holds no real date.
QDate BirthDateOfIdNumber(const QString& number);

}  // namespace ordal
