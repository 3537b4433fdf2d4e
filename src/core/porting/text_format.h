#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/column_mapping.h"
#include "datafiles/file_format.h"
#include "records/currency.h"

namespace ordal {

class PortFormat;

// Delimited text files, one record per line, no header line: import into the data documents
// (kinds 0, 1 and 3) and export of those and of the payroll return (kind 2, its succeeded and
// failed records into two files). Every value is followed by the separator.
//
// An import reads text files as people have them: GBK, UTF-8 with or without a byte-order
// mark, UTF-16 with one; a ".csv" file with values quoted as RFC 4180 has them. It reads every
// line into PrimaryTable (a staging table), takes each value through the import value rules
// and reports every finding in Report; only a file that cannot be read as text fails.
class TextFormat : public FileFormat {
 public:
  char Separator = '\t';
  QString SecondFileName;  // kind 2: the file of the failed records
  // In, import: how the columns are found; the fixed order unless told. By titles the file
  // has a heading line among its first ten.
  ColumnMapping Mapping;
  // In, import: a GBK file in the fixed order is taken from its bytes, each line decoded only
  // where its bytes cannot tell; off, every line is decoded first (the same records and
  // findings, which the tests compare).
  bool GbkLinesFromBytes = true;

  // 从文本文件导入 and 导出到文本文件.
  static const PortFormat& Port();

  bool DoRead() override;
  bool DoWrite() override;

  // Appends the records of FileName that can be taken to PrimaryTable and reports every
  // finding in Report. With the filter (payroll and withholding) a line without 户名, 账号 or
  // 金额, or of a zero amount, is left out. Throws OrdalError only when the file cannot be
  // read as text.
  bool ReadLines(bool zeroAmountFilter, const FieldInfos& columns);
  // Whether the file's values are quoted as in a CSV file (its extension is ".csv").
  static bool IsCsvFile(const QString& fileName);
  // Writes each present table into its file with its column map; a table may be absent.
  // The files are replaced only once every one of them is complete.
  bool WriteTextFiles(const std::vector<RecordTable*>& tables,
                      const std::vector<FieldInfos>& columnMaps, const QStringList& fileNames);
};

}  // namespace ordal
