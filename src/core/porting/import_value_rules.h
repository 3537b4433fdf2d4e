#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "records/currency.h"
#include "text/gbk.h"
#include "ui/import_report.h"

namespace ordal {

class RecordTable;

// A value as the source holds it, before any rule.
struct SourceValue {
  enum class Kind : uint8_t {
    Empty,                // no cell / no value
    Text,                 // text as written (a text cell, a text line's value, a DBF text)
    Number,               // a number cell
    Date,                 // a number cell shown as a date or time: `number` is the serial day
    Boolean,              // text holds TRUE / FALSE
    Error,                // an error cell: text holds what Excel shows (#N/A ...)
    FormulaWithoutValue,  // a formula cell with no cached result
  };
  Kind kind = Kind::Empty;
  QString text;
  double number = 0;

  static SourceValue OfText(const QString& text) { return {Kind::Text, text, 0}; }
  static SourceValue OfNumber(double number) { return {Kind::Number, QString(), number}; }
  static SourceValue OfDate(double serial) { return {Kind::Date, QString(), serial}; }
  // How the value reads in a message (a number in its shortest exact form, a date as
  // yyyy-mm-dd).
  QString Shown() const;
};

// What one value becomes in one field.
struct ConvertedValue {
  bool ok = false;       // false: an error was reported, the row cannot be taken
  bool isNull = false;   // store null (an empty amount, an empty text)
  GbkString text;        // text fields: the bytes to store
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

  // Converts the value for `field`; every finding goes to `report` at `where`.
  ConvertedValue Convert(int field, const SourceValue& value, const SourcePlace& where,
                         ImportReport& report) const;

  // The checks of a whole record that need more than one field, run after every field is
  // converted: the identity checks of the batch kind (check digit, birth date, the 15/18
  // rule, the gender) as warnings. `record` is the pending record of `table`.
  void CheckRecord(const RecordTable& table, const SourcePlace& rowPlace,
                   ImportReport& report) const;

 private:
  int kind_;
  const RecordTable& table_;
};

// --- the single rules, also used by the record dialogs ---

// Blanks as people paste them: the no-break space U+00A0, the ideographic space U+3000 and
// the other Unicode spaces become an ASCII blank; the text is then trimmed.
QString NormaliseBlanks(const QString& text);

// The first character of `text` that GBK cannot hold, with its code ("😀 (U+1F600)");
// nullopt when every character has a GBK form.
std::optional<QString> FirstNonGbkCharacter(const QString& text);
// "包含GBK无法表示的字符 😀 (U+1F600)"
QString NonGbkMessage(const QString& character);

// An amount as people write it: "1,234.56", "￥1,200.00", "¥1200", full-width digits, a
// leading minus. Rounded once, halves away from zero, from the decimal as written.
struct AmountReading {
  bool ok = false;
  Currency amount;          // rounded to two decimals
  bool rounded = false;     // more than two decimals were written
  bool reformatted = false; // separators, a currency sign or full-width digits were read
};
AmountReading ReadAmountText(const QString& text);

// A date as written, as yyyymmdd: "20240201", "2024-02-01", "2024/2/1", "2024.02.01",
// "2024年2月1日"; nullopt unless it is a real calendar date.
std::optional<QString> ReadDateText(const QString& text);
// An Excel serial day as yyyymmdd; nullopt outside 1900-03-01 .. 9999-12-31.
std::optional<QString> SerialDateText(double serial);

// The digits of a number cell for a text field: an integer below 10^15 in its exact
// digits; nullopt for a larger one, whose digits a number cell cannot hold.
std::optional<QString> IntegerCellDigits(double number);

// The message of an amount that is not positive in payroll and withholding.
QString AmountNotPositiveMessage();

}  // namespace ordal
