#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

#include "feedback/import_report.h"
#include "feedback/source_place.h"
#include "porting/import_value_rules.h"
#include "porting/source_value.h"
#include "records/currency.h"

namespace ordal {

class RecordTable;

// The records of a payroll or withholding import whose format has no row filter of its own
// (the old DBF tables, the Kovra pairs, Shenzhen Mobile, Shekou, bank returns), one at a time
// into the staging table: every value through the value rules at its place, the record
// appended only when every value can be taken. A zero amount is an error here, and so is an
// empty value of a required field (name, account and amount unless told otherwise).
class StagedRows {
 public:
  StagedRows(int documentKind, RecordTable& staging, ImportReport& report);
  StagedRows(const StagedRows&) = delete;
  StagedRows& operator=(const StagedRows&) = delete;

  // The fields a record cannot do without (document field names).
  void SetRequired(const QList<QByteArray>& fields);

  // A new record found at `place` (place, row and source; the column is filled per value).
  void Begin(const SourcePlace& place);
  // The value found for a document field; `column` names it in the findings (the field's
  // title when empty).
  void Take(const char* field, const SourceValue& value, const QString& column = QString());
  // A text of the file, GBK bytes as read (blanks around it are no part of it). A lead byte
  // at the very end, left by a writer that cut the text byte by byte, is dropped with a
  // warning; other bytes that are no GBK text make the record an error.
  void TakeText(const char* field, const QByteArray& bytes, const QString& column = QString());
  // The value of another field, as it will be stored, in a second field too; refused when
  // wider than that field.
  void Copy(const char* from, const char* to);
  // A value the import supplies itself (a bank name from a code table), stored as it is.
  void Put(const char* field, const QByteArray& value);

  // Findings of the format about the record.
  void Error(const QString& column, const QString& value, const QString& message);
  // An error of the value of a field: the field counts as given (and refused).
  void Refuse(const char* field, const QString& column, const QString& value,
              const QString& message);
  void Warning(const QString& column, const QString& before, const QString& after,
               const QString& message);
  void LeftOut(const QString& message);

  // Appends the record unless an error or a filter stood in its way; true when taken.
  bool End();

  // The place of the current record under a column.
  SourcePlace At(const QString& column) const;
  // The title of a document field.
  QString TitleOf(const char* field) const;

  int Taken() const { return taken_; }
  Currency Amount() const { return amount_; }

 private:
  struct Value {
    int field = -1;
    ConvertedValue converted;
  };

  int fieldOf(const char* name) const;

  RecordTable& table_;
  ImportReport& report_;
  ImportValueRules rules_;
  std::vector<int> required_;
  SourcePlace place_;
  std::vector<Value> values_;
  bool failed_ = false;
  bool leftOut_ = false;
  int taken_ = 0;
  Currency amount_;
};

}  // namespace ordal
