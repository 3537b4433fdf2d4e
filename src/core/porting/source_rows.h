#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ordal {

class ExcelSheet;

// The first rows of a file as texts, cell by cell: what the heading search and the mapping
// step look at before anything is imported.
class SourceRows {
 public:
  // Rows firstRow .. firstRow + count - 1 of a sheet, each up to its last filled cell.
  static std::vector<QStringList> OfSheet(const ExcelSheet& sheet, int firstRow, int count);
  // The first `count` records of a text, values split at the separator (quoted as CSV has
  // it when `quoted`); record i is line i + 1 unless quoted values span lines.
  static std::vector<QStringList> OfText(const QString& text, QChar separator, bool quoted,
                                         int count);
  // The first `count` rows of a workbook's first sheet (.xlsx, .xls) or of a text file.
  // Throws OrdalError when the file cannot be read.
  static std::vector<QStringList> OfFile(const QString& fileName, char separator, int count);
  // Whether the file is read as a workbook (by its extension).
  static bool IsWorkbook(const QString& fileName);
};

}  // namespace ordal
