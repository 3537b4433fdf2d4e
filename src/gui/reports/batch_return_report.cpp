/*
 * Builds the report of a batch return from plain texts and a table, and shows it in a modal
 * preview.
 */
#include "reports/batch_return_report.h"
#include "records/report_header.h"

namespace ordal {

ReportHeader BatchHuiPanReportHeader(const QString& title, const QString& agreementNumber,
                                     const QString& batchNumber, const QString& openingBranch,
                                     const QString& openingDate) {
  // Designated initializers must follow the member order of ReportHeader, so the date precedes the
  // branch here, unlike in the parameters.
  return {.title = title,
          .agreementNumber = agreementNumber,
          .batchNumber = batchNumber,
          .openingDate = openingDate,
          .openingBranch = openingBranch};
}

void PrintBatchReturnReport(QWidget* parent, ReturnRecords records, const QString& title,
                            const QString& agreementNumber, const QString& batchNumber,
                            const RecordTable& table, const QString& openingBranch,
                            const QString& openingDate) {
  // The records argument only picks the layout; no row is filtered out, so the table must already
  // hold just those records.
  const BatchReturnReport report(
      records,
      BatchHuiPanReportHeader(title, agreementNumber, batchNumber, openingBranch, openingDate),
      table);
  report.Preview(parent);
}

}  // namespace ordal
