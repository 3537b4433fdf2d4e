#pragma once

#include <QString>

#include "reports/payroll_report.h"

class QWidget;

namespace ordal {

// The succeeded records of a payroll or withholding return: A4, the amounts summed.
class PayrollReturnSuccessReport : public LayoutReport {
 public:
  PayrollReturnSuccessReport(const ReportHeader& header, const RecordTable& table)
      : LayoutReport(ReportKind::HuiPanSucc, header, table) {}
};

// The failed records: 15 x 11 inch sheet, with the error text; the amount that went through
// is printed and summed, the original amount is not.
class PayrollReturnFailureReport : public LayoutReport {
 public:
  PayrollReturnFailureReport(const ReportHeader& header, const RecordTable& table)
      : LayoutReport(ReportKind::HuiPanFail, header, table) {}
};

// Show the report of the table in the modal print preview; the header as LaiPanReportHeader.
inline constexpr auto PrintHuiPanSuccReport = &PrintPayrollReport<PayrollReturnSuccessReport>;
inline constexpr auto PrintHuiPanFailReport = &PrintPayrollReport<PayrollReturnFailureReport>;

}  // namespace ordal
