#pragma once

#include <QChar>
#include <QString>

#include <vector>

#include "datafiles/file_format.h"
#include "porting/import_value_rules.h"
#include "records/currency.h"

namespace ordal {

class ImportReport;
class RecordTable;
struct DecodedText;
struct TextRecord;

// Takes the records of a decoded text file into a staging table: the values go to the columns
// of the kind's map in order, each through the import value rules; a record with an error is
// not appended; every finding goes to the report with its line.
class TextRecordImport {
 public:
  // The fields the window names: its account (cleaned like one) and its amount (summed).
  struct Fields {
    int account = -1;
    int amount = -1;
  };

  // requireFirstThree: payroll and withholding, whose lines without 户名, 账号 or 金额 are left
  // out (and whose zero amounts the rules leave out).
  TextRecordImport(int fileKind, RecordTable& table, const TFieldInfos& columns, Fields fields,
                   bool requireFirstThree, const DecodedText& text, QChar separator,
                   ImportReport& report);

  // True when the record was appended to the table.
  bool Take(const TextRecord& record);

  int Taken() const { return taken_; }
  Currency AmountTotal() const { return amountTotal_; }
  bool NonDigitAccountSeen() const { return nonDigitAccountSeen_; }

 private:
  struct Column {
    int field = -1;
    QString title;
  };

  bool isHeading(const TextRecord& record) const;
  void cleanAccount(const SourcePlace& line);

  RecordTable& table_;
  std::vector<Column> columns_;
  Fields fields_;
  size_t required_;
  const DecodedText& text_;
  QChar separator_;
  ImportReport& report_;
  ImportValueRules rules_;
  int taken_ = 0;
  Currency amountTotal_;
  bool nonDigitAccountSeen_ = false;
};

}  // namespace ordal
