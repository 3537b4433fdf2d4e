/*
 * Turns the head of a file into rows of cell texts. OfFile chooses the route by extension: a
 * workbook goes through OfSheet, while other content is decoded to Unicode and split by OfText.
 * Nothing is converted or checked here beyond that.
 */
#include "porting/source_rows.h"

#include <QFileInfo>

#include "files/whole_file.h"
#include "porting/excel_sheet.h"
#include "porting/excel_workbook.h"
#include "porting/text_decoding.h"
#include "porting/text_records.h"
#include "text/ordal_error.h"

namespace ordal {

std::vector<QStringList> SourceRows::OfSheet(const ExcelSheet& sheet, int firstRow, int count) {
  std::vector<QStringList> rows;
  // Gives count rows even where the sheet ends sooner, unlike OfText, which stops with the text.
  // From firstRow 3 with count 2 it reads rows 3 and 4.
  for (int r = firstRow; r < firstRow + count; ++r) {
    QStringList cells;
    const int last = sheet.LastColumnOf(r);
    // A cell without text still takes its place, so index c - 1 stays column c.
    for (int c = 1; c <= last; ++c) cells.append(sheet.CellText(r, c).value_or(QString()));
    rows.push_back(cells);
  }
  return rows;
}

std::vector<QStringList> SourceRows::OfText(const QString& text, QChar separator, bool quoted,
                                            int count) {
  std::vector<QStringList> rows;
  TextRecords records(text, separator,
                      quoted ? TextRecords::Quoting::Quoted : TextRecords::Quoting::Plain);
  while (!records.AtEnd() && int(rows.size()) < count) {
    const TextRecord record = records.Next();
    QStringList cells;
    for (const TextValue& v : record.values) cells.append(v.text);
    rows.push_back(cells);
  }
  return rows;
}

bool SourceRows::IsWorkbook(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls");
}

std::vector<QStringList> SourceRows::OfFile(const QString& fileName, char separator, int count) {
  if (IsWorkbook(fileName)) return OfSheet(ReadWorkbookSheet(fileName), 1, count);
  const std::optional<DecodedText> decoded = DecodeText(ReadWholeFile(fileName));
  if (!decoded) throw OrdalError(QStringLiteral("文件 %1 不是文本文件，无法导入.").arg(fileName));
  // Quoting follows the extension, not the content.
  const bool csv = fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
  return OfText(decoded->text, QChar::fromLatin1(separator), csv, count);
}

}  // namespace ordal
