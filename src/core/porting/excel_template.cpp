/*
 * Writes the empty import workbooks and names their files. Both templates go through
 * writeTemplate, which turns a record layout into a single sheet with a title row, so the columns
 * follow the layout definitions and not a list kept here. The functions that take a kind only
 * choose between the two, and their switches must be kept in step: a kind without a template gives
 * an empty name in one and an OrdalError in the other.
 */
#include "porting/excel_template.h"

#include <algorithm>

#include "porting/excel_batch_rules.h"
#include "porting/xlsx_writer.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// One sheet: the layout's first `columns` titles in bold over columns formatted after their
// fields.
void writeTemplate(const RecordTable& layout, int columns, const QString& fileName) {
  XlsxWriter writer(fileName);
  // 2026-01-01 00:00:00 UTC: a fixed stamp keeps the shipped file reproducible.
  writer.SetCreated(std::time_t(1767225600));
  const int sheet = writer.AddSheet(QStringLiteral("Sheet1"));
  // A layout with fewer fields than `columns` simply ends the sheet earlier.
  for (int k = 0; k < std::min(layout.FieldCount(), columns); ++k) {
    const FieldDef& def = layout.Field(k);
    XlsxWriter::Style style;
    style.bordered = true;
    // Accounts, identity numbers, codes and phone numbers must stay texts when typed in.
    if (def.type == FieldType::Text)
      style.numberFormat = QStringLiteral("@");
    else
      style.numberFormat = def.displayFormat;
    // The title cell has a style of its own without a number format; the field's format goes to
    // the column, for the cells typed in below.
    writer.WriteText(sheet, 0, k, def.title, XlsxWriter::Style{QString(), true, true});
    // The wider of title and field counts, plus 2 to spare: a title of width 8 over a field of
    // width 20 gives 22.
    writer.SetColumn(sheet, k, std::max(DisplayWidthOf(def.title), def.displayWidth) + 2,
                     XlsxWriter::Style{style.numberFormat, false, false});
  }
  writer.Commit();
}

}  // namespace

QString BatchTemplateFileName() { return QStringLiteral("批量开户导入模板.xlsx"); }

QString LaiPanTemplateFileName() { return QStringLiteral("代发代扣导入模板.xlsx"); }

QString ImportTemplateFileName(int kind) {
  switch (kind) {
    case kPayrollData:
    case kWithholdingData:
      return LaiPanTemplateFileName();
    case kBatchData:
      return BatchTemplateFileName();
    default:
      return QString();
  }
}

void WriteBatchTemplate(const QString& fileName) {
  RecordTable layout;
  DefineBatchLaiPanTable(layout);
  writeTemplate(layout, kBatchTemplateColumns, fileName);
}

void WriteLaiPanTemplate(const QString& fileName) {
  RecordTable layout;
  DefineLaiPanTable(layout);
  // Takes every field of its layout, where the batch template stops at kBatchTemplateColumns.
  writeTemplate(layout, layout.FieldCount(), fileName);
}

void WriteImportTemplate(int kind, const QString& fileName) {
  switch (kind) {
    case kPayrollData:
    case kWithholdingData:
      WriteLaiPanTemplate(fileName);
      return;
    case kBatchData:
      WriteBatchTemplate(fileName);
      return;
    default:
      throw OrdalError(QStringLiteral("该文件类型没有导入文件模板."));
  }
}

}  // namespace ordal
