/*
 * Prints the two outcomes of a payroll return, one function for the succeeded records and one for
 * the failed ones. Both build the same header through LaiPanReportHeader and differ in the report
 * class, which fixes the layout.
 */
#include "reports/payroll_return_reports.h"

namespace ordal {

void PrintHuiPanSuccReport(QWidget* parent, const QString& title, const QString& agreementNumber,
                           const QString& description, const RecordTable& table,
                           const QString& batchDescription, const QString& period,
                           const QString& currencyItem) {
  const PayrollReturnSuccessReport report(
      LaiPanReportHeader(title, agreementNumber, description, batchDescription, period,
                         currencyItem),
      table);
  // Runs while the report is still in scope; the preview is modal and ends before the report goes.
  report.Preview(parent);
}

void PrintHuiPanFailReport(QWidget* parent, const QString& title, const QString& agreementNumber,
                           const QString& description, const RecordTable& table,
                           const QString& batchDescription, const QString& period,
                           const QString& currencyItem) {
  const PayrollReturnFailureReport report(
      LaiPanReportHeader(title, agreementNumber, description, batchDescription, period,
                         currencyItem),
      table);
  report.Preview(parent);
}

}  // namespace ordal
