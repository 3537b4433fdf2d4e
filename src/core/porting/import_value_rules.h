#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

#include "feedback/import_report.h"
#include "porting/place_ref.h"
#include "porting/source_value.h"
#include "records/currency.h"
#include "records/value_checks.h"
#include "text/gbk.h"

namespace ordal {

class RecordTable;

// What one value becomes in one field.
struct ConvertedValue {
  bool ok = false;       // false: the row cannot be taken (an error, or `leftOut`)
  bool leftOut = false;  // the format's filter leaves the row out (a zero amount); reported
  bool isNull = false;   // store null (an empty amount, an empty text, no date)
  GbkString text;        // the bytes to store: texts, dates as yyyymmdd, amounts as ToText()
  Currency amount;       // currency fields: rounded to two decimals
};

// The one rule set for values entering a document: imports of every format, and the record
// dialogs. Every change of a value is reported as a warning with before and after; a value
// that cannot be taken as it is, as an error. Nothing is cut, dropped or rounded in silence.
class ImportValueRules {
 public:
  // kind: 0 payroll, 1 withholding, 3 batch account opening; the table gives the fields'
  // names, types, sizes and titles.
  ImportValueRules(int fileKind, const RecordTable& table);

  // Payroll and withholding: a zero amount is left out where the format filters such rows
  // (workbooks, text files: the default), and an error where it does not (DBF, Kovra ...).
  void SetZeroAmountLeftOut(bool leftOut) { zeroAmountLeftOut_ = leftOut; }

  // Converts the value for `field`; every finding goes to `report` at `where` (its column
  // names the value in the messages). By the field:
  // - texts: blanks normalised, no character without a GBK form, no value wider than the
  //   field; a number cell gives its digits below 10^15 only; no date cell;
  // - the name (xEacNam, XCLTNAM): NormaliseName of the kind; the account (xEacNbr, kinds 0
  //   and 1): CleanAccount, and a warning when it is not all digits;
  // - code fields of the batch kind: the code, the name the grid shows, or "code : name",
  //   stored as the code (tables of Param.ini, read once here); anything else is an error;
  // - amounts: as people write them, or a number cell to the ten-thousandth, rounded once to
  //   two decimals; blank is null (the reader's row filter names it); in kinds 0 and 1 a
  //   negative amount is an error and zero is left out;
  // - the batch dates: a date cell or a real calendar date as yyyymmdd, "0" for no date.
  ConvertedValue Convert(int field, const SourceValue& value, PlaceRef where,
                         ImportReport& report) const;

  // What Convert makes of a text value in the common case, judged on its bytes alone: a
  // value of printable ASCII (bytes 32-126) and of the characters PlainGbkPairs holds, not
  // blank. Given only when Convert takes that text without a finding, and then exactly as
  // Convert takes it; nullopt when Convert must judge the value.
  struct PlainValue {
    QByteArrayView text;  // texts and dates: the bytes to store (in `value`, or a code)
    Currency amount;      // currency fields
  };
  std::optional<PlainValue> ConvertPlain(int field, QByteArrayView value) const;

  // The checks of a whole record that need more than one field, run on the pending record
  // of `table` after every field is converted and stored: for the batch kind the identity
  // checks (check digit, birth date, the 15/18 rule, the gender) as warnings, a lower-case x
  // of an identity number upper-cased with a warning, and the province of an address in
  // China taken as its code (an unknown one is an error). False when an error was reported:
  // the row cannot be taken.
  bool CheckRecord(RecordTable& table, PlaceRef rowPlace, ImportReport& report) const;
  // Whether CheckRecord has anything to check (the batch kind): else it takes every record.
  bool HasRecordChecks() const { return kind_ == 3; }

 private:
  struct FieldRules;

  int kind_;
  const RecordTable& table_;
  std::shared_ptr<const FieldRules> rules_;
  bool zeroAmountLeftOut_ = true;
};

// The single rules (NormaliseBlanks, FirstNonGbkCharacter, ReadAmountText, ReadDateText,
// SerialDateText, IntegerCellDigits, AmountNotPositiveMessage ...) live in
// records/value_checks.h, where the record dialogs take them too.

}  // namespace ordal
