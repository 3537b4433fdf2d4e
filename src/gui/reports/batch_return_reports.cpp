/*
 * Packs plain texts into the header that both batch return reports use.
 */
#include "reports/batch_return_reports.h"

namespace ordal {

ReportHeader BatchHuiPanReportHeader(const QString& title, const QString& agreementNumber,
                                     const QString& batchNumber, const QString& openingBranch,
                                     const QString& openingDate) {
  // Date and branch trade places against the parameters, as initializers must keep ReportHeader's
  // member order.
  return {.title = title,
          .agreementNumber = agreementNumber,
          .batchNumber = batchNumber,
          .openingDate = openingDate,
          .openingBranch = openingBranch};
}

}  // namespace ordal
