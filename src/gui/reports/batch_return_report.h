#pragma once

#include <QString>

#include "records/report_header.h"
#include "reports/layout_report.h"

class QWidget;

namespace ordal {

// The header of both batch return reports; the opening date as the window shows it.
ReportHeader BatchHuiPanReportHeader(const QString& title, const QString& agreementNumber,
                                     const QString& batchNumber, const QString& openingBranch,
                                     const QString& openingDate);

// Shows the report of those records of the table in the modal print preview.
void PrintBatchReturnReport(QWidget* parent, ReturnRecords records, const QString& title,
                            const QString& agreementNumber, const QString& batchNumber,
                            const RecordTable& table, const QString& openingBranch,
                            const QString& openingDate);

// A batch account-opening return's report. Of the succeeded records: A4, agreement, batch,
// opening date and branch above the records, the count below. Of the failed records: 15 x 11
// inch sheet, one title line, with the failure reason.
class BatchReturnReport : public LayoutReport {
 public:
  BatchReturnReport(ReturnRecords records, const ReportHeader& header, const RecordTable& table)
      : LayoutReport(records == ReturnRecords::Succeeded ? ReportKind::BatchHuiPanSucc
                                                         : ReportKind::BatchHuiPanFail,
                     header, table) {}
};

}  // namespace ordal
