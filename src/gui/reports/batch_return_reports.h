#pragma once

#include <QString>

#include "reports/layout_report.h"

class QWidget;

namespace ordal {

// The succeeded records of a batch account-opening return: A4, agreement, batch, opening date
// and branch above the records, the count below.
class BatchReturnSuccessReport : public LayoutReport {
 public:
  BatchReturnSuccessReport(const ReportHeader& header, const RecordTable& table)
      : LayoutReport(ReportKind::BatchHuiPanSucc, header, table) {}
};

// The failed records: 15 x 11 inch sheet, one title line, with the failure reason.
class BatchReturnFailureReport : public LayoutReport {
 public:
  BatchReturnFailureReport(const ReportHeader& header, const RecordTable& table)
      : LayoutReport(ReportKind::BatchHuiPanFail, header, table) {}
};

// The header of both batch return reports; the opening date as the window shows it.
ReportHeader BatchHuiPanReportHeader(const QString& title, const QString& agreementNumber,
                                     const QString& batchNumber, const QString& openingBranch,
                                     const QString& openingDate);

// Shows the report of the table in the modal print preview.
template <class Report>
void PrintBatchReturnReport(QWidget* parent, const QString& title, const QString& agreementNumber,
                            const QString& batchNumber, const RecordTable& table,
                            const QString& openingBranch, const QString& openingDate) {
  const Report report(
      BatchHuiPanReportHeader(title, agreementNumber, batchNumber, openingBranch, openingDate),
      table);
  report.Preview(parent);
}

inline constexpr auto PrintBatchHuiPanSuccReport =
    &PrintBatchReturnReport<BatchReturnSuccessReport>;
inline constexpr auto PrintBatchHuiPanFailReport =
    &PrintBatchReturnReport<BatchReturnFailureReport>;

}  // namespace ordal
