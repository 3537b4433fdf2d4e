/*
 * Gathers the texts of a payroll report into a header and shows the data report in a modal
 * preview.
 */
#include "reports/payroll_report.h"
#include "records/report_header.h"

namespace ordal {

ReportHeader LaiPanReportHeader(const QString& title, const QString& agreementNumber,
                                const QString& description, const QString& batchDescription,
                                const QString& period, const QString& currencyItem) {
  // The last three run in reverse of the parameters, because initializers must keep ReportHeader's
  // member order. All are QString, so swapped arguments would still compile.
  return {.title = title,
          .agreementNumber = agreementNumber,
          .description = description,
          .currencyItem = currencyItem,
          .period = period,
          .batchDescription = batchDescription};
}

void PrintLaiPanReport(QWidget* parent, const QString& title, const QString& agreementNumber,
                       const QString& description, const RecordTable& table,
                       const QString& batchDescription, const QString& period,
                       const QString& currencyItem) {
  // The report is a local object; that is enough because Preview returns only when the dialog is
  // closed.
  const PayrollReport report(LaiPanReportHeader(title, agreementNumber, description,
                                                batchDescription, period, currencyItem),
                             table);
  report.Preview(parent);
}

}  // namespace ordal
