#include "porting/excel_template.h"

#include <algorithm>

#include "porting/excel_batch_rules.h"
#include "porting/xlsx_writer.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace ordal {

QString BatchTemplateFileName() { return QStringLiteral("批量开户导入模板.xlsx"); }

void WriteBatchTemplate(const QString& fileName) {
  RecordTable layout;
  DefineBatchLaiPanTable(layout);
  XlsxWriter writer(fileName);
  // 2026-01-01 00:00:00 UTC: a fixed stamp keeps the shipped file reproducible.
  writer.SetCreated(std::time_t(1767225600));
  const int sheet = writer.AddSheet(QStringLiteral("Sheet1"));
  const int columns = std::min(layout.FieldCount(), kBatchTemplateColumns);
  for (int k = 0; k < columns; ++k) {
    const FieldDef& def = layout.Field(k);
    XlsxWriter::Style style;
    style.bordered = true;
    // Identity numbers, codes and phone numbers must stay texts when typed in.
    if (def.type == FieldType::Text)
      style.numberFormat = QStringLiteral("@");
    else
      style.numberFormat = def.displayFormat;
    writer.WriteText(sheet, 0, k, def.title, XlsxWriter::Style{QString(), true, true});
    writer.SetColumn(sheet, k, std::max(DisplayWidthOf(def.title), def.displayWidth) + 2,
                     XlsxWriter::Style{style.numberFormat, false, false});
  }
  writer.Commit();
}

}  // namespace ordal
