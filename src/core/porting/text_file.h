#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "datafiles/file_opr.h"
#include "records/currency.h"

namespace ordal {

// Delimited text files in GBK, one record per line, no header line: import into the data
// documents (kinds 0, 1 and 3) and export of those and of the payroll return (kind 2, its
// succeeded and failed records into two files). Every value is followed by the separator.
class TTextFileOpr : public TFileOpr {
 public:
  char Separator = '\t';
  QString SecondFileName;  // kind 2: the file of the failed records
  Currency RunningTotal;   // the document's amount total before an import; 0 when it is cleared
  bool ChooseTables = false;
  // The person chose "清空现有数据": the import replaces the document's records. They are
  // replaced only when the import succeeds, so a failed one leaves them as they were.
  bool ClearData = false;

  bool SelectReadFile() override;
  bool SelectWriteFile() override;
  bool DoRead() override;
  bool DoWrite() override;

  // Appends the records of the lines of FileName to PrimaryTable; throws OrdalError naming the
  // line when one cannot be taken. With the filter, lines of a zero amount are left out.
  bool ReadLines(bool zeroAmountFilter, const TFieldInfos& columns);
  // Writes each present table into its file with its column map; a table may be absent.
  // The files are replaced only once every one of them is complete.
  bool WriteTextFiles(const std::vector<RecordTable*>& tables,
                      const std::vector<TFieldInfos>& columnMaps, const QStringList& fileNames);
};

}  // namespace ordal
