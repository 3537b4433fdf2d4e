/*
 * Imports and exports record tables as Excel, old DBF and text files. Each command creates its own
 * file operator and sets the file kind on it. Imports hand the operator to RunStagedImport, while
 * exports give it the two tables, let the user choose a target and write.
 */
#include "windows/port_commands.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/form_child.h"
#include "porting/dbf_file.h"
#include "porting/excel_file.h"
#include "porting/text_file.h"
#include "records/file_kind.h"
#include "records/record_table.h"
#include "ui/prompter.h"
#include "windows/staged_import_command.h"

namespace ordal {

namespace {

// The function-local static is created on first use, so an opener can be installed at any point of
// startup. It stays empty until then, and openExternally falls back to the desktop's default
// program.
ExternalOpener& externalOpener() {
  static ExternalOpener opener;
  return opener;
}

void openExternally(const QString& fileName) {
  if (externalOpener()) {
    externalOpener()(fileName);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// Batch data gets no account field, only the amount. The DBF import does not call this at all.
void nameFields(TFileOpr& op, uint8_t kind) {
  if (kind != kBatchData) op.PrimaryFields().append(QByteArrayLiteral("AccField=xEacNbr"));
  op.PrimaryFields().append(QByteArrayLiteral("AmtField=xTrxAmt"));
}

// False means either that no target file was selected or that the write did not end with
// kStatusOk; callers cannot tell the two apart.
bool writeWith(TFileOpr& op) {
  if (!op.SelectWriteFile()) return false;
  op.Write();
  return op.Status == kStatusOk;
}

}  // namespace

void ReplaceExternalOpener(ExternalOpener opener) { externalOpener() = std::move(opener); }

bool ImportExcelInto(TFormChild& window, RecordTable& table, uint8_t kind) {
  TExcelFileOpr op;
  op.FileKind = kind;
  nameFields(op, kind);
  return RunStagedImport(window, table, op);
}

bool ImportOldDbfInto(TFormChild& window, RecordTable& table, uint8_t kind) {
  TDBFFileOpr op;
  op.FileKind = kind;
  return RunStagedImport(window, table, op);
}

bool ImportTextInto(TFormChild& window, RecordTable& table, uint8_t kind) {
  TTextFileOpr op;
  op.FileKind = kind;
  nameFields(op, kind);
  return RunStagedImport(window, table, op);
}

bool ExportExcelFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind) {
  TExcelFileOpr op;
  op.PrimaryTable = primary;
  op.SecondaryTable = secondary;
  op.FileKind = kind;
  if (!writeWith(op)) return false;
  // The file is already written here, so the answer decides only whether it is opened, not the
  // result.
  if (CurrentPrompter().MsgBox(QStringLiteral("导出成功，是否打开Excel查看？"), MsgKind::Question,
                               MsgButtons::YesNo) == MsgResult::Yes)
    openExternally(op.FileName);
  return true;
}

bool ExportOldDbfFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind) {
  TDBFFileOpr op;
  op.PrimaryTable = primary;
  op.SecondaryTable = secondary;
  op.FileKind = kind;
  op.ChooseTables = kind == kPayrollReturn;
  return writeWith(op);
}

bool ExportTextFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind) {
  TTextFileOpr op;
  op.PrimaryTable = primary;
  op.SecondaryTable = secondary;
  op.FileKind = kind;
  op.ChooseTables = kind == kPayrollReturn;
  return writeWith(op);
}

}  // namespace ordal
