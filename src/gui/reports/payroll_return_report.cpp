/*
 * Builds the report of a payroll return and previews it. The records argument picks the succeeded
 * or the failed layout inside PayrollReturnReport, while LaiPanReportHeader turns the six texts
 * into the header both layouts share.
 */
#include "reports/payroll_return_report.h"

#include "reports/payroll_report.h"

namespace ordal {

void PrintPayrollReturnReport(QWidget* parent, ReturnRecords records, const QString& title,
                              const QString& agreementNumber, const QString& description,
                              const RecordTable& table, const QString& batchDescription,
                              const QString& period, const QString& currencyItem) {
  const PayrollReturnReport report(records,
                                   LaiPanReportHeader(title, agreementNumber, description,
                                                      batchDescription, period, currencyItem),
                                   table);
  // The report is a local object, so the preview must end before this function returns.
  report.Preview(parent);
}

}  // namespace ordal
