#include "windows/batch_laipan_report.h"

#include "records/batch_display.h"
#include "records/code_tables.h"

namespace ordal {

namespace {

ReportHeader titleOnly(const QString& title) {
  ReportHeader header;
  header.title = title;
  return header;
}

}  // namespace

TReportBatchLaiPan::TReportBatchLaiPan(const QString& title, const RecordTable& table)
    : TReportBatchLaiPan(title, table, CodeTableCache()) {}

TReportBatchLaiPan::TReportBatchLaiPan(const QString& title, const RecordTable& table,
                                       std::shared_ptr<const CodeTables> tables)
    : TLayoutReport(ReportKind::BatchLaiPan, titleOnly(title), table) {
  // The report's fields are those of the given table, so each takes the display rule of the
  // field in the same position.
  Engine().SetCellText([rules = BatchDisplayRules(Table()), tables = std::move(tables)](
                           const RecordTable& data, int row, int field) {
    return tables ? rules.TextAt(*tables, data, row, field) : data.DisplayTextAt(row, field);
  });
}

void PrintBatchLaiPanReport(QWidget* parent, const QString& title, const RecordTable& table) {
  const TReportBatchLaiPan report(title, table);
  report.Preview(parent);
}

}  // namespace ordal
