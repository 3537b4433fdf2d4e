#include "documents/port_commands.h"

#include <QDesktopServices>
#include <QUrl>

#include <memory>

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "documents/document_window.h"
#include "documents/staged_import_command.h"
#include "feedback/prompter.h"
#include "formats/column_mapping_dialog.h"
#include "porting/dbf_format.h"
#include "porting/excel_format.h"
#include "porting/paste_format.h"
#include "porting/text_format.h"
#include "records/file_kind.h"
#include "records/record_table.h"

namespace ordal {

namespace {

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

// The options are asked for by the format's own dialog, once the operator is made.
bool importWith(const PortFormat& format, DocumentWindow& window, RecordTable& table,
                uint8_t kind) {
  const std::unique_ptr<FileFormat> op = format.NewReader(kind, PortSettings());
  return RunStagedImport(window, table, *op);
}

std::unique_ptr<FileFormat> writerFor(const PortFormat& format, RecordTable* primary,
                                      RecordTable* secondary, uint8_t kind) {
  std::unique_ptr<FileFormat> op = format.NewWriter(kind, PortSettings());
  op->PrimaryTable = primary;
  op->SecondaryTable = secondary;
  return op;
}

bool writeWith(FileFormat& op) {
  if (!op.SelectWriteFile()) return false;
  op.Write();
  return op.Status == kStatusOk;
}

}  // namespace

void ReplaceExternalOpener(ExternalOpener opener) { externalOpener() = std::move(opener); }

bool ImportExcelInto(DocumentWindow& window, RecordTable& table, uint8_t kind) {
  const std::unique_ptr<FileFormat> reader = ExcelFormat::Port().NewReader(kind, PortSettings());
  auto& op = static_cast<ExcelFormat&>(*reader);
  return RunStagedImport(window, table, op, QStringLiteral("导入"), [&] {
    return ColumnMappingDialog::Choose(op.FileName, kNoSeparator, kind, table, op.StartRow,
                                       op.StartCol, op.Mapping, &window);
  });
}

bool PasteInto(DocumentWindow& window, RecordTable& table, uint8_t kind,
               const ClipboardRows::Rows& rows) {
  PasteFormat op;
  op.FileKind = kind;
  op.Rows = rows;
  NameImportFields(op, kind);
  return RunStagedImport(window, table, op, QStringLiteral("粘贴"));
}

bool ImportOldDbfInto(DocumentWindow& window, RecordTable& table, uint8_t kind) {
  return importWith(DbfFormat::Port(), window, table, kind);
}

bool ImportTextInto(DocumentWindow& window, RecordTable& table, uint8_t kind) {
  const std::unique_ptr<FileFormat> reader = TextFormat::Port().NewReader(kind, PortSettings());
  auto& op = static_cast<TextFormat&>(*reader);
  // A text file's heading, when it has one, is its first line.
  return RunStagedImport(window, table, op, QStringLiteral("导入"), [&] {
    return ColumnMappingDialog::Choose(op.FileName, op.Separator, kind, table, 2, 1, op.Mapping,
                                       &window);
  });
}

bool ExportExcelFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind) {
  const std::unique_ptr<FileFormat> op = writerFor(ExcelFormat::Port(), primary, secondary, kind);
  if (!writeWith(*op)) return false;
  if (CurrentPrompter().MsgBox(QStringLiteral("导出成功，是否打开Excel查看？"), MsgKind::Question,
                               MsgButtons::YesNo) == MsgResult::Yes)
    openExternally(op->FileName);
  return true;
}

bool ExportOldDbfFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind) {
  return writeWith(*writerFor(DbfFormat::Port(), primary, secondary, kind));
}

bool ExportTextFrom(RecordTable* primary, RecordTable* secondary, uint8_t kind) {
  return writeWith(*writerFor(TextFormat::Port(), primary, secondary, kind));
}

}  // namespace ordal
