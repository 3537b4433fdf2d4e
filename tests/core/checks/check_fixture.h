/*
 * Fills tables with payroll rows and batch records for checks to run on. Each record goes through
 * Append, one SetAsText per field looked up by name, and Post, with names and batch values
 * converted to GBK first. FillPayroll defines the table's fields itself, while AddPayroll and
 * AddBatch need them defined already.
 */
#pragma once

// Small documents for the batch checks.

#include <QString>

#include <initializer_list>
#include <map>
#include <string>

#include "records/code_tables.h"
#include "records/currency.h"
#include "records/id_card.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal::testing {

struct PayrollRow {
  const char16_t* name;
  const char* account;
  const char* amount;
};

inline void AddPayroll(RecordTable& table, const PayrollRow& r) {
  table.Append();
  table.SetAsText(table.FieldIndex("xEacNam"), ToGbk(QString::fromUtf16(r.name)));
  table.SetAsText(table.FieldIndex("xEacNbr"), r.account);
  table.SetAsText(table.FieldIndex("xTrxAmt"), r.amount);
  table.Post();
}

inline void FillPayroll(RecordTable& table, std::initializer_list<PayrollRow> rows) {
  DefineLaiPanTable(table);
  for (const PayrollRow& r : rows) AddPayroll(table, r);
}

// An 18-character identity number with its right check character.
inline QString IdNumber(const QString& place, const QString& birth, const QString& sequence) {
  // With "110105", "19800101" and "001" this is 6 + 8 + 3 = 17 characters, and the check character
  // computed from them becomes the 18th.
  const QString first17 = place + birth + sequence;
  return first17 + IdCardCheckCharacter(first17);
}

// A batch record the dialog accepts, with the given fields replaced (name -> text).
using BatchValues = std::map<std::string, QString>;

inline void AddBatch(RecordTable& table, const BatchValues& changes) {
  BatchValues v = {
      {"XCNRCOD", "CHN"},
      {"XCTFTYP", "P01"},
      {"XCTFIDC", IdNumber("110105", "19800101", "001")},
      {"XCLTNAM", QStringLiteral("张三")},
      {"XCLTGND", "M"},
      {"XCLTMBL", "13800138000"},
      {"XVCTCOD", "2-01"},
      {"XISUDAT", "20200101"},
      {"XVALDAT", "20400101"},
      {"XOTCFLG", "N"},
  };
  // A name in changes overrides its default or adds a further field.
  for (const auto& [name, value] : changes) v[name] = value;
  table.Append();
  // An empty text skips the field altogether, so {"XCLTMBL", ""} gives a record whose XCLTMBL was
  // never set.
  for (const auto& [name, value] : v)
    if (!value.isEmpty()) table.SetAsText(table.FieldIndex(name.c_str()), ToGbk(value));
  table.Post();
}

// Code tables for the batch kind: the shipped ones.
class ShippedTablesScope {
 public:
  ShippedTablesScope() { LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini")); }
  ~ShippedTablesScope() { ResetCodeTables(); }
};

}  // namespace ordal::testing
