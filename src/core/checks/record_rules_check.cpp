/*
 * Replays the import and dialog rules over records already stored and reports what they object to.
 * Run puts each field's value through ImportValueRules, skipping values already found clean, and
 * then judges the record as a whole: checkPayroll for kinds other than 3, checkBatch for kind 3.
 * The converted values are not written back. Cross-field rules that may alter a record get a
 * scratch table, which Run creates once and checkBatch refills for each row.
 */
#include "checks/record_rules_check.h"

#include "checks/check_place.h"
#include "checks/payee_fields.h"
#include "feedback/source_place.h"
#include "porting/import_value_rules.h"
#include "porting/source_value.h"
#include "records/batch_record_checks.h"
#include "records/layouts.h"
#include "records/payroll_checks.h"
#include "records/record_table.h"
#include "text/gbk.h"

#include <QSet>

#include <memory>
#include <vector>

namespace ordal {

namespace {

// The field a batch dialog check puts the focus on.
const char* fieldOfEntry(BatchEntry entry) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new entry; the return after the switch covers values outside the list.
  switch (entry) {
    case BatchEntry::Name:
      return "XCLTNAM";
    case BatchEntry::CertificateCountry:
      return "XCNRCOD";
    case BatchEntry::CertificateType:
      return "XCTFTYP";
    case BatchEntry::CertificateNumber:
      return "XCTFIDC";
    case BatchEntry::Gender:
      return "XCLTGND";
    case BatchEntry::Amount:
      return "XTRXAMT";
    case BatchEntry::Email:
      return "XCLTEML";
    case BatchEntry::Mobile:
      return "XCLTMBL";
    // Both occupation entries lead to the one field that holds the occupation code.
    case BatchEntry::OccupationCategory:
    case BatchEntry::Occupation:
      return "XVCTCOD";
    case BatchEntry::IssueDate:
      return "XISUDAT";
    case BatchEntry::ExpiryDate:
      return "XVALDAT";
    case BatchEntry::TaxResidentFlag:
      return "XOTCFLG";
    case BatchEntry::TaxCountry:
      return "XFTCCNR";
    case BatchEntry::TaxNumber:
      return "XFTCIDN";
    case BatchEntry::BirthDate:
      return "XBTHDAT";
    case BatchEntry::BirthPlace:
      return "XBTHCNR";
    case BatchEntry::Surname:
      return "XLSTNAM";
    case BatchEntry::GivenName:
      return "XFSTNAM";
    case BatchEntry::AddressCountry:
      return "XADRCNR";
    case BatchEntry::Province:
      return "XADRPVC";
    case BatchEntry::City:
      return "XADRCTY";
    case BatchEntry::Address:
      return "XADRDTL";
    case BatchEntry::Reason:
      return "XNIDRSN";
  }
  return "XCLTNAM";
}

// Digits only, no wider than the field: an account no rule changes or questions.
bool isPlainDigits(const QByteArray& value, int size) {
  // An empty or overlong account is not plain, so it still goes through the account rule and can
  // be reported.
  if (value.isEmpty() || value.size() > size) return false;
  for (const char c : value)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// The table is kept by reference and must outlive this object.
RecordRulesCheck::RecordRulesCheck(int fileKind, const RecordTable& table)
    : kind_(fileKind), table_(table) {}

void RecordRulesCheck::Run(ImportReport& report) const {
  const ImportValueRules rules(kind_, table_);
  const PayeeFields payee(table_);
  // The checks across fields of a batch record run on a copy, which they may change freely.
  RecordTable scratch;
  // Declared after the scratch table it is built on, so it is destroyed first. It stays null
  // unless the kind is 3, and only then does Run dereference it.
  std::unique_ptr<ImportValueRules> scratchRules;
  if (kind_ == 3) {
    DefineBatchLaiPanTable(scratch);
    scratchRules = std::make_unique<ImportValueRules>(kind_, scratch);
  }
  const int rows = table_.RecordCount();
  const int fields = table_.FieldCount();
  // The column part of a place is taken as the same for every record, so it is worked out once per
  // field, with row 0.
  std::vector<QString> columns(static_cast<size_t>(fields));
  for (int field = 0; field < fields; ++field)
    columns[size_t(field)] = CheckPlace(table_, 0, field).column;
  // The rules judge a value by itself: one found clean once is clean in every record. Names,
  // texts and codes repeat; accounts of digits alone are clean by the rules' own terms.
  constexpr qsizetype kCleanValuesKept = 200000;
  std::vector<QSet<QByteArray>> clean(static_cast<size_t>(fields));
  // For kind 3 this is -1, which matches no field, so the shortcut for plain accounts never
  // applies there.
  const int account = kind_ != 3 ? payee.account : -1;
  for (int row = 0; row < rows; ++row) {
    SourcePlace place;
    bool placed = false;
    for (int field = 0; field < fields; ++field) {
      // The amount of a payroll record is judged as its dialog judges it, below.
      if (kind_ != 3 && field == payee.amount) continue;
      if (table_.IsNullAt(row, field)) continue;
      // The key is the stored text, untrimmed: "A" and "A " are judged separately.
      const QByteArray value = table_.TextAt(row, field);
      if (field == account && isPlainDigits(value, table_.Field(field).size)) continue;
      QSet<QByteArray>& known = clean[size_t(field)];
      if (known.contains(value)) continue;
      // A place is built only when a record has a value to judge, and its later fields reuse it
      // with just the column changed. Records whose values are all known cost no lookup.
      if (!placed) {
        place = CheckPlace(table_, row, -1);
        placed = true;
      }
      place.column = columns[size_t(field)];
      // Whether the rule reported something shows only in the number of problems, so it is
      // compared before and after. A value that raised one is not remembered, and each further
      // record holding it is judged and reported again.
      const size_t before = report.Problems().size();
      rules.Convert(field, SourceValue::OfText(FromGbk(value)), place, report);
      // The limit holds per field. Once a set is full, new values are still judged, only no longer
      // remembered, so memory stays bounded and the results are the same.
      if (report.Problems().size() == before && known.size() < kCleanValuesKept)
        known.insert(value);
    }
    if (kind_ == 3)
      checkBatch(row, scratch, *scratchRules, report);
    else
      checkPayroll(row, payee, report);
  }
}

void RecordRulesCheck::checkPayroll(int row, const PayeeFields& payee, ImportReport& report) const {
  if (!payee.IsComplete()) return;
  PayrollRecordInput input;
  input.Name = table_.TextAt(row, payee.name);
  input.Account = table_.TextAt(row, payee.account);
  input.Amount = table_.CurrencyAt(row, payee.amount);
  const RecordCheck check = CheckLaiPanRecord(input, kind_);
  // A non-digit account is already a warning of the account rule.
  if (check.Verdict != RecordVerdict::Refused) return;
  // A refusal that names neither the name nor the account is placed on the amount.
  const int field = check.Control == LaiPanControl::EacNam   ? payee.name
                    : check.Control == LaiPanControl::EacNbr ? payee.account
                                                             : payee.amount;
  report.AddError(CheckPlace(table_, row, field), FromGbk(table_.TextAt(row, field)),
                  check.Message);
}

void RecordRulesCheck::checkBatch(int row, RecordTable& scratch, const ImportValueRules& rules,
                                  ImportReport& report) const {
  // A column the table lacks reads as empty text, so the entry check treats it like a blank entry.
  auto text = [&](const char* name) {
    const int field = table_.FieldIndex(name);
    return field >= 0 ? FromGbk(table_.TextAt(row, field)) : QString();
  };
  // Gives the date as eight digits, as text: 20240131 becomes "20240131", and 990101 would become
  // "00990101". A missing column or a stored 0 becomes kNoDate.
  auto date = [&](const char* name) {
    const int field = table_.FieldIndex(name);
    const int value = field >= 0 ? table_.IntegerAt(row, field) : 0;
    return value == 0 ? QString(kNoDate) : QStringLiteral("%1").arg(value, 8, 10, QChar(u'0'));
  };
  BatchRecordEntries e;
  e.name = text("XCLTNAM");
  e.certificateCountry = text("XCNRCOD");
  e.certificateType = text("XCTFTYP");
  e.certificateNumber = text("XCTFIDC");
  e.gender = text("XCLTGND");
  e.amount = text("XTRXAMT");
  e.email = text("XCLTEML");
  e.mobile = text("XCLTMBL");
  e.occupation = text("XVCTCOD");
  e.issueDate = date("XISUDAT");
  e.expiryDate = date("XVALDAT");
  e.taxResidentFlag = text("XOTCFLG");
  e.taxCountry = text("XFTCCNR");
  e.taxNumber = text("XFTCIDN");
  e.birthDate = date("XBTHDAT");
  e.birthPlace = text("XBTHCNR");
  e.surname = text("XLSTNAM");
  e.givenName = text("XFSTNAM");
  e.addressCountry = text("XADRCNR");
  e.province = text("XADRPVC");
  e.city = text("XADRCTY");
  e.address = text("XADRDTL");
  e.reason = text("XNIDRSN");
  // The entry check returns at most one failure, so a record gets at most one error from it,
  // however many entries are wrong.
  if (const std::optional<BatchCheckFailure> failure = CheckBatchEntries(e)) {
    // The field can be missing from the table; the error is then still reported, with an empty
    // value.
    const int field = table_.FieldIndex(fieldOfEntry(failure->focus));
    report.AddError(CheckPlace(table_, row, field),
                    field >= 0 ? FromGbk(table_.TextAt(row, field)) : QString(), failure->message);
  }

  // The scratch table holds one record at a time; clearing it first keeps the previous row's
  // values out of this one.
  scratch.Clear();
  scratch.Append();
  for (int field = 0; field < table_.FieldCount(); ++field) {
    // Fields are matched by name, not position, as the two tables may differ in layout. Nulls are
    // not copied, so the rules can tell a field never filled from one holding empty text.
    const int target = scratch.FieldIndex(table_.Field(field).name);
    if (target >= 0 && !table_.IsNullAt(row, field))
      scratch.SetAsText(target, table_.TextAt(row, field));
  }
  // The place comes from the real table; a row number of the scratch table would say nothing about
  // the record's position.
  rules.CheckRecord(scratch, CheckPlace(table_, row, -1), report);
  scratch.Cancel();
}

}  // namespace ordal
