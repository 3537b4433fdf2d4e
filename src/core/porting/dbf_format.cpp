/*
 * Imports and exports old-version DBF files for payroll, withholding and payroll return documents.
 * DoRead and DoWrite choose the path by FileKind and report through Status. Old data tables are
 * read record by record into StagedRows, which also gathers warnings and the records left out;
 * return files are appended straight to the primary and secondary tables, succeeded records in the
 * first and failed ones in the second. Writing builds each DBF file in full and commits the group
 * at the end. Required DBF fields are checked before the first record is read.
 */
#include "porting/dbf_format.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "feedback/progress.h"
#include "files/safe_save_group.h"
#include "porting/dbf_codes.h"
#include "porting/dbf_reader.h"
#include "porting/dbf_table.h"
#include "porting/dbf_writer.h"
#include "porting/staged_rows.h"
#include "records/record_table.h"
#include "records/round_amount.h"
#include "records/value_checks.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

const char kNoField[] = "DBF文件中没有字段 ";
const char kNoReadKind[] = "该文件类型不支持从DBF文件读取.";
const char kNoWriteKind[] = "该文件类型不支持写入DBF文件.";
const char kFilter[] = "DBF文件(*.dbf)|*.dbf";

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Import offers no payroll return kind, although DoRead handles it and Port lists it among the
// readable kinds.
PortCommand command(PortDirection direction) {
  PortCommand c;
  c.Direction = direction;
  c.Filter = text(kFilter);
  c.DefaultExtension = QStringLiteral(".dbf");
  if (direction == PortDirection::Import) {
    c.Name = QStringLiteral("miDbfTo");
    c.Caption = QStringLiteral("从旧版DBF文件导入...");
    c.DocumentKinds = {kPayrollData, kWithholdingData};
    c.Title = QStringLiteral("读取DBF文件");
    c.Options = {PortOption::ClearExisting};
  } else {
    c.Name = QStringLiteral("miToDBF");
    c.Caption = QStringLiteral("导出到旧版DBF文件...");
    c.Section = 1;
    c.DocumentKinds = {kPayrollData, kWithholdingData, kPayrollReturn};
    c.Title = QStringLiteral("写入DBF文件");
    c.Options = {PortOption::FailedFile};
  }
  return c;
}

const QByteArray kName = QByteArrayLiteral("CO_NO");
const QByteArray kAccount = QByteArrayLiteral("CO_ACNO");
const QByteArray kAmount = QByteArrayLiteral("CO_FMAUNT");
const QByteArray kStatus = QByteArrayLiteral("CO_CKST");

// The widths go with the cuts made on writing: WriteDBFTables cuts names to 8 bytes and
// DataAccountToOldDbf cuts accounts to 25. Change them together.
std::vector<DbfFieldDef> tableLayout() {
  return {{kName, 'C', 8, 0}, {kAccount, 'C', 25, 0}, {kAmount, 'F', 13, 2}, {kStatus, 'C', 1, 0}};
}

// A field the receiving table must have; a table of another layout is a caller's error.
int requiredField(const RecordTable& table, const char* name) {
  const int field = table.FieldIndex(name);
  if (field < 0) throw OrdalError(UnknownErrorText());
  return field;
}

// The amount as the F(13,2) field holds it: two decimals, the system's rounding.
QByteArray amountText(const RecordTable& table, int row, int field) {
  // A missing column or a null amount gives a blank field, which stays distinct from "0.00".
  if (field < 0 || table.IsNullAt(row, field)) return QByteArray();
  return RoundAmount(table.CurrencyAt(row, field)).ToFixed2().toLatin1();
}

}  // namespace

// Throws at the first missing name. Callers run it before reading, so the FieldIndex results they
// fetch afterwards need no check of their own.
void DbfFormat::CheckDBFFields(const DbfReader& table, const QList<QByteArray>& names) {
  for (const QByteArray& name : names)
    if (table.FieldIndex(name) < 0) throw OrdalError(text(kNoField) + QString::fromLatin1(name));
}

QString DbfFormat::FindInFolder(const QString& folder, const QString& name) {
  return FindFileInFolder(folder, name);
}

// One file of the two is enough. The absent one gets the path it would have, which ReadReturnDBF
// then skips because no such file exists. The name is appended directly, so `folder` must end with
// a separator.
std::optional<DbfFormat::ReturnPair> DbfFormat::FindReturnPair(const QString& folder) {
  const QString succeeded = FindInFolder(folder, SucceededFileName());
  const QString failed = FindInFolder(folder, FailedFileName());
  if (succeeded.isEmpty() && failed.isEmpty()) return std::nullopt;
  return ReturnPair{succeeded.isEmpty() ? folder + SucceededFileName() : succeeded,
                    failed.isEmpty() ? folder + FailedFileName() : failed};
}

QString DbfFormat::NoReturnPairMessage(const QString& shownFolder) {
  return QStringLiteral("目录 %1 下没有DBF格式的银行返回文件.").arg(shownFolder);
}

// The description is built once, on the first call, and shared from then on. Of the settings,
// Create passes on only the second file name, which the return kind needs for its pair of files.
const PortFormat& DbfFormat::Port() {
  static const PortFormat format([] {
    PortFormat::Definition d;
    d.Name = QStringLiteral("旧版DBF文件");
    d.ShortName = QStringLiteral("dbf");
    d.Filter = text(kFilter);
    d.ChosenByExtension = true;
    d.ReadKinds = {kPayrollData, kWithholdingData, kPayrollReturn};
    d.WriteKinds = {kPayrollData, kWithholdingData, kPayrollReturn};
    d.Commands = {command(PortDirection::Import), command(PortDirection::Export)};
    d.Create = [](PortDirection, uint8_t, const PortSettings& settings) {
      auto op = std::make_unique<DbfFormat>();
      op->SecondFileName = settings.SecondFileName;
      return std::unique_ptr<FileFormat>(std::move(op));
    };
    return d;
  }());
  return format;
}

bool DbfFormat::DoRead() {
  ProgressDlg->SetCaption(
      FileKind == kPayrollReturn ? FileName + QStringLiteral("  ") + SecondFileName : FileName);
  ProgressDlg->SetTitle(QStringLiteral("从DBF文件读取"));
  if (FileKind == kPayrollData || FileKind == kWithholdingData) {
    ReadOldDBF();
  } else if (FileKind == kPayrollReturn) {
    ReadReturnDBF();
  } else {
    Fail(text(kNoReadKind));
    return false;
  }
  // Only a run that is still in order turns into a cancelled one, so a failure recorded earlier is
  // kept.
  if (Status == kStatusOk && ProgressDlg->Cancelled()) Status = kStatusCancelled;
  return Status == kStatusOk;
}

void DbfFormat::TakeOldRecord(const QByteArray& name, const QByteArray& account,
                              const QByteArray& amount, StagedRows& rows) {
  rows.TakeText("xEacNam", name);
  const QByteArray converted = OldDbfAccountToData(account);
  // A changed account is reported with both forms, so the user can see that "1234567801" was
  // imported as "12345678". GBK is decoded only for the message; the table receives the bytes.
  if (converted != account) {
    const QString column = rows.TitleOf("xEacNbr");
    const QString before = FromGbk(account), after = FromGbk(converted);
    rows.Warning(column, before, after,
                 QStringLiteral("%1 \"%2\"：旧版文件账号末尾的币种代码已去掉，改为 \"%3\"")
                     .arg(column, before, after));
  }
  rows.TakeText("xEacNbr", converted);
  rows.TakeText("xTrxAmt", amount);
}

QString DbfFormat::OldRecordLeftOut(int record, bool deleted) {
  return deleted ? QStringLiteral("第%1条记录带删除标记，未导入.").arg(record)
                 : QStringLiteral("第%1条记录为空记录，未导入.").arg(record);
}

bool DbfFormat::ReadOldDBF() {
  return ReadOldTable(*this, {}, [this] { return CancelRequested(); }, {});
}

// Works entirely through `op`: its file, table, report, totals and progress. `extra` names further
// fields to require and read, and `takeExtra` receives their values for each record that is not
// left out. Returns false only when cancelled; errors are thrown.
bool DbfFormat::ReadOldTable(FileFormat& op, const QList<QByteArray>& extra,
                             const std::function<bool()>& cancelled, const ExtraTaker& takeExtra) {
  op.AmountTotal = Currency();
  if (!op.PrimaryTable) throw OrdalError(UnknownErrorText());
  DbfReader file(op.FileName);
  // The order matters: values[0] to values[2] below are name, account and amount, and
  // values.mid(3) holds the extra fields in the caller's order.
  const QList<QByteArray> names = QList<QByteArray>{kName, kAccount, kAmount} + extra;
  CheckDBFFields(file, names);
  std::vector<int> fields;
  for (const QByteArray& name : names) fields.push_back(file.FieldIndex(name));
  op.RecordTotal = file.RecordCount();
  op.ProgressDlg->SetTotal(op.RecordTotal);

  StagedRows rows(op.FileKind, *op.PrimaryTable, op.Report);
  int record = 0;
  for (file.First(); !file.Eof(); file.Next()) {
    // Leaves before the totals are set, so a cancelled read keeps the zero AmountTotal from the
    // start.
    if (cancelled()) return false;
    // Counts deleted and blank records too, so the numbers in messages match the places in the
    // file.
    ++record;
    rows.Begin({RecordPlace(record), record, QString(), QString()});
    QList<QByteArray> values;
    for (const int field : fields) values.append(file.FieldText(field));
    // A record is blank only when all fields read are empty, the extra ones included; an account
    // without an amount still goes through TakeOldRecord.
    const bool empty = std::all_of(values.begin(), values.end(),
                                   [](const QByteArray& value) { return value.isEmpty(); });
    if (file.IsDeleted() || empty) {
      rows.LeftOut(OldRecordLeftOut(record, file.IsDeleted()));
    } else {
      TakeOldRecord(values[0], values[1], values[2], rows);
      if (takeExtra) takeExtra(values.mid(3), rows);
    }
    // Every Begin needs its End, also for a record that was left out.
    rows.End();
    op.ProgressDlg->Step();
  }
  op.AmountTotal = rows.Amount();
  op.Report.SetTaken(rows.Taken(), op.AmountTotal);
  return true;
}

bool DbfFormat::ReadReturnDBF() {
  AmountTotal = Currency();
  TransactedTotal = Currency();
  OriginalTotal = Currency();
  RecordTotal = 0;
  const QString names[2] = {FileName, SecondFileName};
  RecordTable* tables[2] = {PrimaryTable, SecondaryTable};
  std::unique_ptr<DbfReader> files[2];
  qint64 total = 0;
  // Both files are opened and checked before any record is taken, so a missing field in the second
  // one stops the read while both tables are still untouched.
  for (int i = 0; i < 2; ++i) {
    if (!tables[i] || names[i].isEmpty() || !QFileInfo::exists(names[i])) continue;
    files[i] = std::make_unique<DbfReader>(names[i]);
    CheckDBFFields(*files[i], {kName, kAccount, kAmount, kStatus});
    total += files[i]->RecordCount();
  }
  // The sum is kept in 64 bits and capped, as two large counts together could exceed the 32-bit
  // total.
  RecordTotal = int32_t(std::min<qint64>(total, std::numeric_limits<int32_t>::max()));
  ProgressDlg->SetTotal(RecordTotal);
  for (int i = 0; i < 2; ++i) {
    if (!files[i]) continue;
    if (CancelRequested()) break;
    readReturnRecords(*files[i], *tables[i], i == 0);
  }
  return true;
}

// Appends the records of one return file to its table. The two kinds differ in where the amount
// goes, zTrxAmt or zCprAmt, in which total grows, and in the error text, which only failed records
// have.
void DbfFormat::readReturnRecords(DbfReader& file, RecordTable& table, bool succeeded) {
  const int nameField = requiredField(table, "zEacNam");
  const int accountField = requiredField(table, "zEacNbr");
  const int amountField = requiredField(table, succeeded ? "zTrxAmt" : "zCprAmt");
  // The -1 is never used as an index, since the error text is set only for failed records.
  const int errorField = succeeded ? -1 : requiredField(table, "zErrTxt");
  const int name = file.FieldIndex(kName);
  const int account = file.FieldIndex(kAccount);
  const int amount = file.FieldIndex(kAmount);
  const int status = file.FieldIndex(kStatus);
  for (file.First(); !file.Eof(); file.Next()) {
    if (CancelRequested()) return;
    if (file.IsDeleted()) {
      ProgressDlg->Step();
      continue;
    }
    const QByteArray nameText = file.FieldText(name);
    const QByteArray accountText = file.FieldText(account);
    const QByteArray amountText = file.FieldText(amount);
    // A blank amount stays empty, as an empty amount of the system's own files does.
    const Currency value = amountText.isEmpty() ? Currency() : Currency::Parse(amountText);
    // Everything taken from the file is ready before Append, so an exception while converting
    // leaves no half-filled record in the table.
    const QByteArray errorText = succeeded ? QByteArray() : BankErrorText(file.FieldText(status));
    table.Append();
    table.SetAsText(nameField, nameText);
    table.SetAsText(accountField, accountText);
    if (!amountText.isEmpty()) table.SetAsCurrency(amountField, value);
    if (!succeeded) table.SetAsText(errorField, errorText);
    table.Post();
    if (succeeded)
      AmountTotal = CheckedSum(AmountTotal, value);
    else
      OriginalTotal = CheckedSum(OriginalTotal, value);
    ProgressDlg->Step();
  }
}

bool DbfFormat::DoWrite() {
  if (FileKind == kPayrollReturn) {
    // Either name may be empty, so the folder shown comes from whichever is set.
    const QString anyName = FileName.isEmpty() ? SecondFileName : FileName;
    QString caption = QFileInfo(anyName).path() + QDir::separator();
    QStringList parts;
    if (!FileName.isEmpty()) parts << QFileInfo(FileName).fileName();
    if (!SecondFileName.isEmpty()) parts << QFileInfo(SecondFileName).fileName();
    ProgressDlg->SetCaption(QDir::toNativeSeparators(caption) + parts.join(QLatin1Char(' ')));
  } else {
    ProgressDlg->SetCaption(FileName);
  }
  ProgressDlg->SetTitle(QStringLiteral("写入DBF文件"));
  if (FileKind == kPayrollData || FileKind == kWithholdingData) {
    // The prefix selects the column family: "x" leads to xEacNam and xEacNbr, "z" to zEacNam and
    // zEacNbr.
    WriteDBFTables({PrimaryTable}, {FileName}, QByteArrayLiteral("x"));
  } else if (FileKind == kPayrollReturn) {
    WriteDBFTables({PrimaryTable, SecondaryTable}, {FileName, SecondFileName},
                   QByteArrayLiteral("z"));
  } else {
    Fail(text(kNoWriteKind));
    return false;
  }
  if (Status == kStatusOk && ProgressDlg->Cancelled()) Status = kStatusCancelled;
  return Status == kStatusOk;
}

// The files replace their targets together once every one of them is complete: a cancel or
// an error leaves all the targets as they were.
bool DbfFormat::WriteDBFTables(const std::vector<RecordTable*>& tables,
                               const QStringList& fileNames, const QByteArray& prefix) {
  qint64 total = 0;
  for (const RecordTable* table : tables)
    if (table) total += table->RecordCount();
  RecordTotal = int32_t(std::min<qint64>(total, std::numeric_limits<int32_t>::max()));
  ProgressDlg->SetTotal(RecordTotal);

  SafeSaveGroup saves;
  for (size_t i = 0; i < tables.size(); ++i) {
    const RecordTable* table = tables[i];
    // A missing table is skipped with its file, while `i` still pairs the remaining table with its
    // own name.
    if (!table) continue;
    if (qsizetype(i) >= fileNames.size() || fileNames[qsizetype(i)].isEmpty())
      throw OrdalError(UnknownErrorText());
    SafeSave& save = saves.Add(fileNames[qsizetype(i)]);
    const int nameField = table->FieldIndex(prefix + "EacNam");
    const int accountField = table->FieldIndex(prefix + "EacNbr");
    // CprAmt comes first and TrxAmt is the fallback, so a table holding both columns exports
    // CprAmt.
    int amountField = table->FieldIndex(prefix + "CprAmt");
    if (amountField < 0) amountField = table->FieldIndex(prefix + "TrxAmt");
    // The second table holds the failed records. Each gets the general code E, which BankErrorText
    // turns into its "other" text when the file is read back; the specific reason is not written.
    const QByteArray status = i == 1 ? QByteArrayLiteral("E") : QByteArray();

    DbfWriter file(fileNames[qsizetype(i)], tableLayout());
    const int count = table->RecordCount();
    for (int row = 0; row < count; ++row) {
      // Returning here skips Commit, so files already finished in this run do not replace their
      // targets either.
      if (CancelRequested()) return true;
      // A column the table lacks is written blank here, unlike on reading return files, where
      // requiredField throws.
      file.SetField(kName,
                    nameField < 0 ? QByteArray() : CutToWidth(table->TextAt(row, nameField), 8));
      file.SetField(kAccount,
                    accountField < 0
                        ? QByteArray()
                        : DataAccountToOldDbf(table->TextAt(row, accountField), CurrencyCode));
      file.SetField(kAmount, amountText(*table, row, amountField));
      file.SetField(kStatus, status);
      file.Append();
      ProgressDlg->Step();
    }
    save.Write(file.Finish());
  }
  // Must stay after the loop: committing inside it could replace the first file and then fail on
  // the second, leaving a mismatched pair.
  saves.Commit();
  return true;
}

}  // namespace ordal
