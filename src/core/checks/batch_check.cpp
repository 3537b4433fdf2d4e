/*
 * Runs the checks over a record table and gathers their findings in one report. The amount is
 * summed first, because both the totals comparison and the report's taken figures need it. The
 * header is checked when there is one, then the single records, then whatever the kind calls for.
 * At the end the findings are put in record order.
 */
#include "checks/batch_check.h"

#include <algorithm>

#include "checks/batch_check_result.h"
#include "checks/check_place.h"
#include "checks/duplicate_check.h"
#include "checks/history_check.h"
#include "checks/opening_check.h"
#include "checks/payee_fields.h"
#include "checks/record_rules_check.h"
#include "config/clock.h"
#include "feedback/import_problem.h"
#include "records/record_table.h"

namespace ordal {

BatchCheckResult BatchCheck::Run(const RecordTable& table, const BatchCheckOptions& options) {
  BatchCheckResult result;
  ImportReport& report = result.report;
  const int count = table.RecordCount();
  Currency amount;
  const int amountField =
      options.kind == 3 ? table.FieldIndex("XTRXAMT") : PayeeFields(table).amount;
  if (amountField >= 0)
    for (int row = 0; row < count; ++row) amount += table.CurrencyAt(row, amountField);

  if (options.header) {
    PayrollHeaderInput header = *options.header;
    // The table's own count replaces the one handed in, so the header is judged by what the batch
    // holds.
    header.RecordCount = count;
    if (const std::optional<CheckFailure> failure = ValidateHeader(header))
      report.AddError(BatchPlace(QStringLiteral("表头")), QString(), failure->Message);
  }
  RecordRulesCheck(options.kind, table).Run(report);
  if (options.kind == 3) {
    OpeningCheck(table, options.openingDate.isValid() ? options.openingDate : Today()).Run(report);
  } else {
    result.confirmableErrors = DuplicateCheck(table).Run(options.repeatsConfirmed, report);
    if (options.history)
      HistoryCheck(table, *options.history).Run(options.agreement, options.ownFile, report);
  }
  options.totals.Compare(count, amount, report);

  // One list in the window's order: the batch's own findings first, then record by record.
  std::vector<ImportProblem> problems = report.Problems();
  // Batch findings carry row 0 and records count from 1; being stable, the sort keeps the findings
  // of one record in the order the checks ran.
  std::stable_sort(
      problems.begin(), problems.end(),
      [](const ImportProblem& a, const ImportProblem& b) { return a.where.row < b.where.row; });
  report.Clear();
  for (const ImportProblem& p : problems) report.Add(p);
  report.SetTaken(count, amount);
  return result;
}

}  // namespace ordal
