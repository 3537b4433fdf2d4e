/*
 * Imports an old-layout DBF table into the staging table and writes a return's results back as DBF
 * answers. DoRead and DoWrite check the file kind, run their worker and settle Status; the workers
 * signal failure by raising and cancellation by returning false. For an answer, the accounts of
 * the source table are first listed in memory, and returned records then take their entries out of
 * that list, so that the account goes back as the source wrote it. The succeeded table draws on
 * the list before the failed one, and both files are saved together at the end.
 */
#include "porting/shekou_format.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

#include "datafiles/port_format.h"
#include "feedback/progress.h"
#include "files/safe_save_group.h"
#include "porting/dbf_codes.h"
#include "porting/dbf_format.h"
#include "porting/dbf_reader.h"
#include "porting/dbf_table.h"
#include "porting/dbf_writer.h"
#include "porting/kovra_format.h"
#include "porting/shenzhen_command.h"
#include "porting/shenzhen_definition.h"
#include "porting/staged_rows.h"
#include "records/record_table.h"
#include "records/round_amount.h"
#include "records/value_checks.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

PortCommand command(PortDirection direction) {
  PortCommand c = ShenzhenCommand(direction, 3, {"miSKTXTo", "从蛇口通讯导入...", "读取DBF文件"},
                                  {"miToSKTX", "导出到蛇口通讯...", "选择原始来盘DBF文件目录"});
  c.Filter = u("DBF文件(*.dbf)|*.dbf");
  c.DefaultExtension = QStringLiteral(".dbf");
  // The import replaces the options that ShenzhenCommand set, whereas the export adds to them.
  if (direction == PortDirection::Import)
    c.Options = {PortOption::ClearExisting};
  else
    c.Options.push_back(PortOption::FailedFile);
  return c;
}

[[noreturn]] void raise(const QString& message) { throw OrdalError(message); }

int requiredField(const RecordTable& table, const char* name) {
  const int field = table.FieldIndex(name);
  if (field < 0) raise(UnknownErrorText());
  return field;
}

// The widths here must cover what the writer is given: the name and the reference are cut to 8,
// and the status column holds one character.
std::vector<DbfFieldDef> answerLayout() {
  return {{"CO_NO", 'C', 8, 0},
          {"CO_ACNO", 'C', 25, 0},
          {"CO_FMAUNT", 'F', 13, 2},
          {"FEE_DATE", 'C', 8, 0},
          {"CO_CKST", 'C', 1, 0}};
}

QString folderOfFile(const QString& fileName) {
  QString folder = QDir::fromNativeSeparators(QFileInfo(fileName).path());
  // The closing slash lets callers append a bare file name: on Windows "D:\pay\a.dbf" gives
  // "D:/pay/".
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// The account of a data-table record as the import stores it, and so as the bank returns it.
QByteArray importedAccount(const QByteArray& tableAccount) {
  // Both steps must match what the import does to an account, or returned accounts would no longer
  // be found in the source.
  return CleanAccount(OldDbfAccountToData(tableAccount));
}

// A source account: as the data table holds it (what the answer writes) and as imported.
struct SourceAccount {
  QByteArray Written, Imported;
};

}  // namespace

const PortFormat& ShekouFormat::Port() {
  static const PortFormat format(ShenzhenDefinition(
      u("蛇口通讯"), QStringLiteral("shekou"), command(PortDirection::Import),
      command(PortDirection::Export), [](PortDirection, uint8_t, const PortSettings& settings) {
        auto op = std::make_unique<ShekouFormat>();
        op->SecondFileName = settings.SecondFileName;
        return std::unique_ptr<FileFormat>(std::move(op));
      }));
  return format;
}

bool ShekouFormat::DoRead() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(u("从DBF文件读取"));
  bool result = false;
  if (FileKind > kWithholdingData) raise(u("该文件类型不支持从DBF文件读取."));
  result = ReadShekouDBF();
  // Cancellation is settled before failure, so a worker that returned false because of it ends as
  // cancelled and not as failed.
  if (Status == kStatusOk && ProgressDlg->Cancelled()) Status = kStatusCancelled;
  if (!result && Status == kStatusOk) Status = kStatusFailed;
  return result && Status == kStatusOk;
}

bool ShekouFormat::DoWrite() {
  // The folder, then the names of the tables to write, one blank between them.
  QStringList names;
  if (PrimaryTable && !FileName.isEmpty()) names << QFileInfo(FileName).fileName();
  if (SecondaryTable && !SecondFileName.isEmpty()) names << QFileInfo(SecondFileName).fileName();
  // When only the failed table is written, its path names the folder in the caption.
  const QString anyName = PrimaryTable && !FileName.isEmpty() ? FileName : SecondFileName;
  ProgressDlg->SetCaption(QDir::toNativeSeparators(folderOfFile(anyName)) +
                          names.join(QLatin1Char(' ')));
  ProgressDlg->SetTitle(u("写入DBF文件"));
  bool result = false;
  if (FileKind != kPayrollReturn) raise(u("该文件类型不支持写入DBF文件."));
  result = WriteShekouAnswer();
  if (Status == kStatusOk && ProgressDlg->Cancelled()) Status = kStatusCancelled;
  if (!result && Status == kStatusOk) Status = kStatusFailed;
  return result && Status == kStatusOk;
}

bool ShekouFormat::ReadShekouDBF() {
  // FEE_DATE, the record's reference, travels with it: the answer finds its source by it.
  return DbfFormat::ReadOldTable(
      *this, {QByteArrayLiteral("FEE_DATE")}, [this] { return CancelRequested(); },
      [](const QList<QByteArray>& extra, StagedRows& rows) { rows.TakeText("xCprAct", extra[0]); });
}

bool ShekouFormat::WriteShekouAnswer() {
  RecordTotal = (PrimaryTable ? PrimaryTable->RecordCount() : 0) +
                (SecondaryTable ? SecondaryTable->RecordCount() : 0);
  ProgressDlg->SetTotal(RecordTotal);

  // Only the failed table may be written, and then only its name tells the folder.
  const QString folder = folderOfFile(PrimaryTable ? FileName : SecondFileName);
  const QString found = DbfFormat::FindInFolder(folder, SourceFileName());
  // If the search finds nothing, the plain path is kept so that the error can name the file that
  // was expected.
  const QString sourceName = found.isEmpty() ? folder + SourceFileName() : found;
  if (!QFileInfo::exists(sourceName)) raise(u("无法打开文件 %1.").arg(sourceName));
  QList<SourceAccount> accounts;
  {
    // The block ends the reader's life before any answer is prepared.
    DbfReader source(sourceName);
    DbfFormat::CheckDBFFields(source, {"CO_ACNO"});
    const int account = source.FieldIndex("CO_ACNO");
    for (source.First(); !source.Eof(); source.Next()) {
      // Deleted records stay out of the list, so they cannot be matched to a returned record.
      if (source.IsDeleted()) continue;
      const QByteArray written = source.FieldText(account);
      accounts.append({written, importedAccount(written)});
    }
  }

  // Both tables are complete before either file is replaced.
  SafeSaveGroup saves;
  const std::pair<RecordTable*, QString> targets[] = {{PrimaryTable, FileName},
                                                      {SecondaryTable, SecondFileName}};
  for (const auto& [table, fileName] : targets) {
    if (!table) continue;
    const bool succeeded = table == PrimaryTable;
    SafeSave& save = saves.Add(fileName);
    auto writer = std::make_unique<DbfWriter>(fileName, answerLayout());
    const int nameField = requiredField(*table, "zEacNam");
    const int accountField = requiredField(*table, "zEacNbr");
    const int referenceField = requiredField(*table, "zCprAct");
    // The original amount is preferred; the transacted one serves only when the layout has no
    // zCprAmt.
    const int amountField = table->FieldIndex("zCprAmt") >= 0 ? table->FieldIndex("zCprAmt")
                                                              : requiredField(*table, "zTrxAmt");
    const int errorField = succeeded ? -1 : requiredField(*table, "zErrTxt");
    for (int row = 0; row < table->RecordCount(); ++row) {
      // Leaving here, or by an exception below, skips Commit for both files.
      if (CancelRequested()) return false;
      const QByteArray account = table->TextAt(row, accountField);
      QByteArray written;
      if (!accounts.isEmpty()) {
        // An equal account matches, and so does one that merely ends in the imported form: a
        // returned "00123" finds "123". The first match in the list's order is taken.
        qsizetype at = 0;
        while (at < accounts.size() && account != accounts[at].Imported &&
               !account.endsWith(accounts[at].Imported))
          ++at;
        if (at == accounts.size()) raise(u("在回盘中无法找到%1.").arg(FromGbk(account)));
        // Taking the entry out keeps it from serving twice: with two equal accounts in the source,
        // the second returned record gets the second entry.
        written = accounts.takeAt(at).Written;
      }
      writer->SetField("CO_NO", CutToWidth(table->TextAt(row, nameField), 8));
      writer->SetField("CO_ACNO", written);
      if (!table->IsNullAt(row, amountField))
        writer->SetField("CO_FMAUNT",
                         RoundAmount(table->CurrencyAt(row, amountField)).ToFixed2().toLatin1());
      writer->SetField("CO_CKST", succeeded
                                      ? QByteArray("Y")
                                      : KovraFormat::ErrorLetter(table->TextAt(row, errorField)));
      // The import stored FEE_DATE as the record's xCprAct; the return carries the reference in
      // zCprAct, and it goes back into the same column.
      writer->SetField("FEE_DATE", CutToWidth(table->TextAt(row, referenceField), 8));
      writer->Append();
      ProgressDlg->Step();
    }
    save.Write(writer->Finish());
  }
  saves.Commit();
  return true;
}

}  // namespace ordal
