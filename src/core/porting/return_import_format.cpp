/*
 * Turns a bank's return file into new payment records for a payroll or withholding document. The
 * file is first read whole into two local tables, succeeded and failed, and the wanted ones are
 * then passed record by record through one StagedRows, which fills PrimaryTable and puts findings
 * in Report. FileKind tells which kind of return is read and so which field pairs apply, while
 * DocumentKind tells which document receives the records. Succeeded payroll records bring their
 * transacted amount; failed ones have theirs worked out from the original and the paid amount.
 */
#include "porting/return_import_format.h"

#include <exception>
#include <iterator>
#include <memory>
#include <vector>

#include "datafiles/port_format.h"
#include "datafiles/return_import.h"
#include "feedback/progress.h"
#include "porting/source_value.h"
#include "porting/staged_rows.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// The return fields a data record takes, by the data field they fill.
struct FieldPair {
  const char* from;
  const char* to;
};

const FieldPair kPayrollPairs[] = {{"zEacNam", "xEacNam"}, {"zEacNbr", "xEacNbr"},
                                   {"zCprAct", "xCprAct"}, {"zTrxTxt", "xTrxTxt"},
                                   {"zEacBnk", "xEacBnk"}, {"zEacCty", "xEacCty"}};
// The opened accounts of a batch return: the customer's name becomes the account name.
const FieldPair kBatchPairs[] = {{"zCltNam", "xEacNam"}, {"zEacNbr", "xEacNbr"}};

QString titleOf(const RecordTable& table, int field) {
  // The trailing marks are cut so that findings name the plain column title.
  QString title = table.Field(field).title;
  while (title.endsWith(u'*')) title.chop(1);
  return title;
}

PortCommand command(uint8_t sourceKind) {
  const bool payroll = sourceKind == kPayrollReturn;
  PortCommand c;
  c.Direction = PortDirection::Import;
  c.Name = payroll ? QStringLiteral("miHuiPanTo") : QStringLiteral("miBatchTo");
  c.Caption = payroll ? QStringLiteral("从银行返回数据文件导入...")
                      : QStringLiteral("从批量开户文件导入...");
  c.DocumentKinds = {kPayrollData, kWithholdingData};
  c.SourceKind = sourceKind;
  c.Title = QStringLiteral("读取回盘文件");
  c.Filter = payroll ? QStringLiteral("代发代扣银行返回数据文件(*.agh)|*.agh")
                     : QStringLiteral("批量开户银行返回数据文件(*.bth)|*.bth");
  c.DefaultExtension = payroll ? QStringLiteral(".agh") : QStringLiteral(".bth");
  // Only a payroll return has a choice of part; a batch return takes its first table alone.
  c.Options = payroll ? std::vector<PortOption>{PortOption::ReturnPart, PortOption::ClearExisting}
                      : std::vector<PortOption>{PortOption::ClearExisting};
  return c;
}

}  // namespace

const PortFormat& ReturnImportFormat::Port() {
  static const PortFormat format([] {
    PortFormat::Definition d;
    d.Name = QStringLiteral("银行返回数据文件");
    d.ShortName = QStringLiteral("return");
    d.ChosenByExtension = true;
    d.ReadKinds = {kPayrollData, kWithholdingData};
    d.Commands = {command(kPayrollReturn), command(kBatchReturn)};
    d.Filter = d.Commands[0].Filter + QLatin1Char('|') + d.Commands[1].Filter;
    d.Create = [](PortDirection, uint8_t kind, const PortSettings& settings) {
      auto op = std::make_unique<ReturnImportFormat>();
      op->ReturnPart = settings.ReturnPart;
      // The kind handed in here is the receiving document's, not that of the file being read.
      op->DocumentKind = kind;
      return std::unique_ptr<FileFormat>(std::move(op));
    };
    return d;
  }());
  return format;
}

bool ReturnImportFormat::DoRead() {
  if (!PrimaryTable) throw OrdalError(UnknownErrorText());
  if (FileKind != kPayrollReturn && FileKind != kBatchReturn) {
    ProgressDlg->SetCaption(FileName);
    Fail(QStringLiteral("文件类型错误，不能读取."));
    return false;
  }
  RecordTable returned[2];
  // The first table holds the succeeded records and the second the failed ones, matching the
  // reader's primary and secondary tables.
  DefineTableForKind(returned[0], FileKind, true);
  DefineTableForKind(returned[1], FileKind, false);
  StandardFormat reader;
  reader.FileName = FileName;
  reader.FileKind = FileKind;
  reader.PrimaryTable = &returned[0];
  reader.SecondaryTable = &returned[1];
  // The reader fills only the local tables, so a failed read ends before any record is staged.
  if (!ReadThrough(reader)) return false;
  RecordTotal = reader.RecordTotal;
  if (reader.HasHeaderValues()) HeaderValues() = reader.HeaderValues();

  AmountTotal = Currency();
  StagedRows rows(DocumentKind, *PrimaryTable, Report);
  if (FileKind == kBatchReturn) {
    // An opened account is to be paid: its amount comes from the clerk.
    rows.SetRequired({"xEacNam", "xEacNbr"});
    takeRecords(returned[0], true, rows);
  } else {
    // kReturnFailed skips the first table and kReturnSucceeded the second, so any other value
    // takes both, succeeded records first.
    if (ReturnPart != kReturnFailed) takeRecords(returned[0], true, rows);
    if (ReturnPart != kReturnSucceeded) takeRecords(returned[1], false, rows);
  }
  // The amount is that of the staged rows, whereas RecordTotal keeps the reader's count.
  AmountTotal = rows.Amount();
  Report.SetTaken(rows.Taken(), AmountTotal);
  return Status == kStatusOk;
}

void ReturnImportFormat::takeRecords(const RecordTable& table, bool succeeded, StagedRows& rows) {
  const bool batch = FileKind == kBatchReturn;
  const FieldPair* pairs = batch ? kBatchPairs : kPayrollPairs;
  const size_t pairCount = batch ? std::size(kBatchPairs) : std::size(kPayrollPairs);
  std::vector<int> from(pairCount);
  // Fields are looked up once per table; a layout that lacks one gives a negative index, and that
  // pair is skipped for every row.
  for (size_t i = 0; i < pairCount; ++i) from[i] = table.FieldIndex(pairs[i].from);
  const int amountField = batch ? -1 : table.FieldIndex("zTrxAmt");
  // The pages of the return window.
  const QString source = succeeded ? QStringLiteral("成功") : QStringLiteral("失败");
  for (int row = 0; row < table.RecordCount(); ++row) {
    // Row numbers restart at 1 in each table, so the source page tells apart record 3 of the
    // succeeded and record 3 of the failed ones.
    rows.Begin({RecordPlace(row + 1), row + 1, QString(), source});
    for (size_t i = 0; i < pairCount; ++i) {
      if (from[i] < 0 || table.IsNullAt(row, from[i])) continue;
      rows.TakeText(pairs[i].to, table.TextAt(row, from[i]), titleOf(table, from[i]));
    }
    if (!succeeded) {
      takeFailedAmount(table, row, rows);
    } else if (amountField >= 0 && !table.IsNullAt(row, amountField)) {
      rows.Take("xTrxAmt", SourceValue::OfText(FromGbk(table.TextAt(row, amountField))),
                titleOf(table, amountField));
    }
    rows.End();
  }
}

// 原始金额 − 成功金额; a record the bank paid nothing of asks for its original amount again.
void ReturnImportFormat::takeFailedAmount(const RecordTable& table, int row, StagedRows& rows) {
  const int transactedField = table.FieldIndex("zTrxAmt");
  const int originalField = table.FieldIndex("zCprAmt");
  const bool noTransacted = transactedField < 0 || table.IsNullAt(row, transactedField);
  const bool noOriginal = originalField < 0 || table.IsNullAt(row, originalField);
  if (noTransacted && noOriginal) return;  // the record check names the missing amount
  const Currency transacted = noTransacted ? Currency() : table.CurrencyAt(row, transactedField);
  const Currency original = noOriginal ? Currency() : table.CurrencyAt(row, originalField);
  const AmountOwed owed = AmountStillOwed(transacted, original);
  // Findings point at the original amount's column, unless nothing was partly paid and that amount
  // is negligible; then they point at the transacted one.
  const QString column =
      titleOf(table, owed.PartlyPaid || !original.IsNegligible() ? originalField : transactedField);
  if (owed.PartlyPaid) {
    const QString paid = transacted.ToDisplay(), asked = original.ToDisplay();
    // With 100.00 asked: 100.00 paid leaves the record out, 120.00 paid gives -20.00 and is
    // refused, and 30.00 paid goes on to import 70.00 with a warning.
    if (owed.Amount.IsNegligible()) {
      rows.LeftOut(QStringLiteral("原始金额 %1 已全部成功（成功金额 %2），没有未付的金额，未导入.")
                       .arg(asked, paid));
      // Only the amount is skipped by this return; takeRecords still calls End for the row it
      // began.
      return;
    }
    if (owed.Amount < Currency()) {
      rows.Refuse("xTrxAmt", column, asked,
                  QStringLiteral("成功金额 %1 大于原始金额 %2，不能导入.").arg(paid, asked));
      return;
    }
    rows.Warning(column, asked, owed.Amount.ToDisplay(),
                 QStringLiteral("原始金额 %1，已成功 %2：导入未付的 %3")
                     .arg(asked, paid, owed.Amount.ToDisplay()));
  }
  rows.Take("xTrxAmt", SourceValue::OfText(QString::fromLatin1(owed.Amount.ToText())), column);
}

}  // namespace ordal
