#pragma once

#include <QString>

#include <memory>

#include "reports/layout_report.h"

class QWidget;

namespace ordal {

class CodeTables;

// The batch account-opening data report: A4, two lines per record, the values shown as the
// batch window's grid shows them (codes by their names in Param.ini, sex as 男/女, dates
// yyyy-mm-dd); the code tables are taken when the report is made.
class BatchOpeningReport : public LayoutReport {
 public:
  BatchOpeningReport(const QString& title, const RecordTable& table);
  // With the given code tables instead of the program's.
  BatchOpeningReport(const QString& title, const RecordTable& table,
                     std::shared_ptr<const CodeTables> tables);
};

void PrintBatchLaiPanReport(QWidget* parent, const QString& title, const RecordTable& table);

}  // namespace ordal
