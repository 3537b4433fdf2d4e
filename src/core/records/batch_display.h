#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "text/gbk.h"

namespace ordal {

class CodeTables;
class RecordTable;

// How the batch account-opening grid and its printed report show the stored values: codes as
// their names in Param.ini, the gender as 男/女, dates with hyphens, the province by name only
// when the address is in China. A value that is blank after trimming is shown as it is; a code
// its table lacks (or a missing table) is shown as an empty cell.

// The text shown for one value of the named field (any field of the batch layout; fields
// without a rule are shown as their stored text). `addressCountry` is the record's XADRCNR.
QString BatchDisplayText(const CodeTables& tables, const QByteArray& fieldName,
                         const GbkString& value, const GbkString& addressCountry);

// A date field's text: eight characters yyyymmdd as yyyy-mm-dd, "0" as "0000-00-00", any
// other number unchanged.
QString BatchDateText(const QByteArray& value);

// Which rule shows a field.
enum class BatchDisplayRule { None, Code, Gender, Date, Province };

// The display rules resolved once for the fields of one table.
class BatchDisplayRules {
 public:
  explicit BatchDisplayRules(const RecordTable& table);

  // The text of a cell (row in the table's current order).
  QString TextAt(const CodeTables& tables, const RecordTable& table, int row, int field) const;

 private:
  struct FieldRule {
    BatchDisplayRule rule = BatchDisplayRule::None;
    QByteArray section;
  };
  std::vector<FieldRule> rules_;
  int addressCountry_ = -1;
};

// The opening date of a batch return, a day number (days since 30 December 1899, the fraction
// the time of day), as the eight digits yyyymmdd; empty when the text is no such number or
// the date lies outside the years 1 to 9999.
QString OpeningDateDigits(const QByteArray& dayNumber);

// The status bar summary of the batch return window: "总笔数: %d  ".
QString BatchReturnSummaryText(int count);

}  // namespace ordal
