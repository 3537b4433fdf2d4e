/*
 * Previews the succeeded or the failed records of a bank return, each function combining the
 * header texts and the given table into the report type for its page.
 */
#include "windows/huipan_report.h"

namespace ordal {

void PrintHuiPanSuccReport(QWidget* parent, const QString& title, const QString& agreementNumber,
                           const QString& description, const RecordTable& table,
                           const QString& batchDescription, const QString& period,
                           const QString& currencyItem) {
  // The six header texts are all strings, so two swapped arguments would still compile; keep this
  // order in both functions. The report is a local object and ends with the call.
  const TReportHuiPan_Succ report(LaiPanReportHeader(title, agreementNumber, description,
                                                     batchDescription, period, currencyItem),
                                  table);
  report.Preview(parent);
}

void PrintHuiPanFailReport(QWidget* parent, const QString& title, const QString& agreementNumber,
                           const QString& description, const RecordTable& table,
                           const QString& batchDescription, const QString& period,
                           const QString& currencyItem) {
  const TReportHuiPan_Fail report(LaiPanReportHeader(title, agreementNumber, description,
                                                     batchDescription, period, currencyItem),
                                  table);
  report.Preview(parent);
}

}  // namespace ordal
