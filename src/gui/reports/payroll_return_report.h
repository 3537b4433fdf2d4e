#pragma once

#include <QString>

#include "records/report_header.h"
#include "reports/layout_report.h"

class QWidget;

namespace ordal {

// Shows the return report of those records of the table in the modal print preview; the
// header as LaiPanReportHeader.
void PrintPayrollReturnReport(QWidget* parent, ReturnRecords records, const QString& title,
                              const QString& agreementNumber, const QString& description,
                              const RecordTable& table, const QString& batchDescription,
                              const QString& period, const QString& currencyItem);

// A payroll or withholding return's report. Of the succeeded records: A4, the amounts summed.
// Of the failed records: 15 x 11 inch sheet, with the error text; the amount that went through
// is printed and summed, the original amount is not.
class PayrollReturnReport : public LayoutReport {
 public:
  PayrollReturnReport(ReturnRecords records, const ReportHeader& header, const RecordTable& table)
      : LayoutReport(
            records == ReturnRecords::Succeeded ? ReportKind::HuiPanSucc : ReportKind::HuiPanFail,
            header, table) {}
};

}  // namespace ordal
