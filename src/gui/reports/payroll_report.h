#pragma once

#include <QString>

#include "records/report_header.h"
#include "reports/layout_report.h"

class QWidget;

namespace ordal {

// The header of the payroll reports (the data report and both return reports).
ReportHeader LaiPanReportHeader(const QString& title, const QString& agreementNumber,
                                const QString& description, const QString& batchDescription,
                                const QString& period, const QString& currencyItem);

// Shows the data report of the table in the modal print preview.
void PrintLaiPanReport(QWidget* parent, const QString& title, const QString& agreementNumber,
                       const QString& description, const RecordTable& table,
                       const QString& batchDescription, const QString& period,
                       const QString& currencyItem);

// The payroll and withholding data report: 15 x 11 inch sheet, the agreement, currency,
// period and batch description above the records, the sum of the amounts and the count below.
class PayrollReport : public LayoutReport {
 public:
  PayrollReport(const ReportHeader& header, const RecordTable& table)
      : LayoutReport(ReportKind::LaiPan, header, table) {}
};

}  // namespace ordal
