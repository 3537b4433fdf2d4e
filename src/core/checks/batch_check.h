#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include "checks/batch_check_result.h"
#include "checks/control_totals.h"
#include "feedback/import_report.h"
#include "records/payroll_checks.h"
#include "text/gbk.h"

namespace ordal {

class PayeeHistory;
class RecordTable;

struct BatchCheckOptions {
  int kind = 0;  // 0 payroll, 1 withholding, 3 batch account opening
  // The header controls of a payroll or withholding document, checked as a save checks them.
  std::optional<PayrollHeaderInput> header;
  ControlTotals totals;
  // The clerk confirmed that the records repeated in name, account and amount are meant.
  bool repeatsConfirmed = false;
  // Batch account opening: the day the bank opens the accounts; today when null.
  QDate openingDate;
  // Payroll and withholding: the earlier batches of the agreement, when kept.
  PayeeHistory* history = nullptr;
  GbkString agreement;
  QString ownFile;  // the document's file; its own earlier save does not count as history
};

// The whole-document check, run by 检查本批数据 and before every save: every record against
// the rules of the dialogs and imports, the records against each other, the control totals
// and, when kept, the payee history. Nothing in the table changes. Throws OrdalError when a
// rule's settings cannot be read.
class BatchCheck {
 public:
  static BatchCheckResult Run(const RecordTable& table, const BatchCheckOptions& options);
};

}  // namespace ordal
