#include "reports/batch_return_reports.h"

namespace ordal {

ReportHeader BatchHuiPanReportHeader(const QString& title, const QString& agreementNumber,
                                     const QString& batchNumber, const QString& openingBranch,
                                     const QString& openingDate) {
  ReportHeader header;
  header.title = title;
  header.agreementNumber = agreementNumber;
  header.batchNumber = batchNumber;
  header.openingBranch = openingBranch;
  header.openingDate = openingDate;
  return header;
}

void PrintBatchHuiPanSuccReport(QWidget* parent, const QString& title,
                                const QString& agreementNumber, const QString& batchNumber,
                                const RecordTable& table, const QString& openingBranch,
                                const QString& openingDate) {
  const BatchReturnSuccessReport report(
      BatchHuiPanReportHeader(title, agreementNumber, batchNumber, openingBranch, openingDate),
      table);
  report.Preview(parent);
}

void PrintBatchHuiPanFailReport(QWidget* parent, const QString& title,
                                const QString& agreementNumber, const QString& batchNumber,
                                const RecordTable& table, const QString& openingBranch,
                                const QString& openingDate) {
  const BatchReturnFailureReport report(
      BatchHuiPanReportHeader(title, agreementNumber, batchNumber, openingBranch, openingDate),
      table);
  report.Preview(parent);
}

}  // namespace ordal
