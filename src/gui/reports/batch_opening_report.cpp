#include "reports/batch_opening_report.h"

#include "records/batch_display.h"
#include "records/code_tables.h"
#include "records/report_header.h"

namespace ordal {

namespace {

ReportHeader titleOnly(const QString& title) {
  ReportHeader header;
  header.title = title;
  return header;
}

}  // namespace

BatchOpeningReport::BatchOpeningReport(const QString& title, const RecordTable& table)
    : BatchOpeningReport(title, table, CodeTableCache()) {}

BatchOpeningReport::BatchOpeningReport(const QString& title, const RecordTable& table,
                                       std::shared_ptr<const CodeTables> tables)
    : LayoutReport(ReportKind::BatchLaiPan, titleOnly(title), table) {
  // The report's fields are those of the given table, so each takes the display rule of the
  // field in the same position.
  Engine().SetCellText([rules = BatchDisplayRules(Table()), tables = std::move(tables)](
                           const RecordTable& data, int row, int field) {
    return tables ? rules.TextAt(*tables, data, row, field) : data.DisplayTextAt(row, field);
  });
}

void PrintBatchLaiPanReport(QWidget* parent, const QString& title, const RecordTable& table) {
  const BatchOpeningReport report(title, table);
  report.Preview(parent);
}

}  // namespace ordal
