#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringDecoder>

#include <optional>
#include <vector>

#include "datafiles/column_map.h"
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
  TextRecordImport(int fileKind, RecordTable& table, const FieldInfos& columns, Fields fields,
                   bool requireFirstThree, const DecodedText& text, QChar separator,
                   ImportReport& report);

  // True when the record was appended to the table.
  bool Take(const TextRecord& record);
  // The same for a record of a part of the text decoded alone (its places count in `text`).
  bool Take(const TextRecord& record, const DecodedText& text);
  // A line of a plain GBK file (unquoted, in the fixed order), from its bytes: taken as Take
  // takes it, with the same findings. A line of printable ASCII and plain GBK characters that
  // has nothing to be said of it is judged on its bytes; any other is decoded and taken.
  bool TakeGbkLine(int line, QByteArrayView bytes);

  int Taken() const { return taken_; }
  Currency AmountTotal() const { return amountTotal_; }
  bool NonDigitAccountSeen() const { return nonDigitAccountSeen_; }

 private:
  struct Column {
    int field = -1;
    QString title;
    bool currency = false;  // the field's type: set as an amount
  };
  struct PlainText {
    QByteArrayView bytes;
    bool blank = true;  // blanks alone
  };

  bool isHeading(const TextRecord& record) const;
  // The line judged on its bytes when it has nothing to be said of it before its record is
  // appended: its values split and converted into plain_; false when Take must judge it.
  bool convertPlain(int line, QByteArrayView bytes);
  // Appends the record of converted values (`set` stores them) and takes it unless a check
  // of the whole record refuses it.
  template <typename SetValues>
  bool appendRecord(int line, const SetValues& set);
  void cleanAccount(int line);

  RecordTable& table_;
  std::vector<Column> columns_;
  Fields fields_;
  size_t required_;
  const DecodedText& text_;
  QChar separator_;
  ImportReport& report_;
  ImportValueRules rules_;
  // The bytes' way: the separator when a byte can stand for it (ASCII), else -1.
  int plainSeparator_ = -1;
  std::vector<PlainText> values_;
  std::vector<std::optional<ImportValueRules::PlainValue>> plain_;  // nullopt: null
  std::vector<QByteArray> scratch_;  // per column: the value handed to the table, reused
  QStringDecoder decoder_;           // for the lines decoded alone
  int taken_ = 0;
  Currency amountTotal_;
  bool nonDigitAccountSeen_ = false;
};

}  // namespace ordal
