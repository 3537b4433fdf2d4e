/*
 * Runs a document window's file import, file export and clipboard paste. Import and paste both end
 * in RunStagedImport, which does the storing, so neither touches the records before that call.
 * Import and export ask the format whether it handles the document's kind, then let the user
 * choose settings, and only then build the reader or writer from them. An export is judged by the
 * writer's Status once its notices have been shown.
 */
#include "documents/port_commands.h"

#include <QDesktopServices>
#include <QUrl>

#include <memory>
#include <optional>

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "documents/document_window.h"
#include "documents/staged_import_command.h"
#include "formats/column_mapping_dialog.h"
#include "formats/port_file_choice.h"
#include "porting/paste_format.h"
#include "records/record_table.h"
#include "widgets/progress_dialog.h"
#include "widgets/prompter.h"
#include "widgets/show_notices.h"

namespace ordal {

namespace {

// Returned by reference, so ReplaceExternalOpener assigns to the same object that openExternally
// later tests.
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

}  // namespace

void ReplaceExternalOpener(ExternalOpener opener) { externalOpener() = std::move(opener); }

bool RunImport(DocumentWindow& window, const PortFormat& format, const PortCommand& command,
               QString* fileName) {
  Document& document = window.Doc();
  const uint8_t kind = document.Kind();
  if (!format.Reads(kind)) return false;
  std::optional<PortSettings> settings = ChooseImport(command);
  if (!settings) return false;
  RecordTable& table = document.Table();
  // The mapping step: a heading, when the file has one, stands in its first row (a text
  // file's first line) unless another start was chosen.
  if (command.Takes(PortOption::ColumnTitles) &&
      !ColumnMappingDialog::Choose(settings->FileName, settings->Separator.value_or(kNoSeparator),
                                   kind, table, settings->StartRow, settings->StartColumn,
                                   settings->Mapping, &window))
    return false;
  // Built only after the mapping step, because that step writes its result into settings->Mapping.
  const std::unique_ptr<FileFormat> op = format.NewReader(kind, *settings, command.SourceKind);
  if (!RunStagedImport(window, table, *op)) return false;
  // Taken only once the records are stored, so a cancelled review leaves the header alone too.
  if (command.SetsHeader) window.TakeImportedHeader(op->HeaderValues());
  if (fileName) *fileName = op->FileName;
  return true;
}

bool RunExport(DocumentWindow& window, const PortFormat& format, const PortCommand& command) {
  Document& document = window.Doc();
  const uint8_t kind = document.Kind();
  if (!format.Writes(kind)) return false;
  // A document with one table gives null for the second; the two flags passed to ChooseExport tell
  // it which tables exist.
  RecordTable* primary = document.TableOrNull(0);
  RecordTable* secondary = document.TableOrNull(1);
  const std::optional<ExportChoice> choice =
      ChooseExport(command, kind, primary != nullptr, secondary != nullptr);
  if (!choice) return false;
  const std::unique_ptr<FileFormat> op = format.NewWriter(kind, choice->Settings);
  // A table that was not chosen goes to the writer as null.
  op->PrimaryTable = choice->Primary ? primary : nullptr;
  op->SecondaryTable = choice->Secondary ? secondary : nullptr;
  op->ProgressDlg = &FileProgress();
  op->Write();
  // Shown before the status is tested, so the notices of a failed write are seen as well.
  ShowNotices(op->Notices);
  if (op->Status != kStatusOk) return false;
  // Declining to open the file still returns true: the export itself is done.
  if (command.OffersToOpen &&
      CurrentPrompter().MsgBox(QStringLiteral("导出成功，是否打开Excel查看？"), MsgKind::Question,
                               MsgButtons::YesNo) == MsgResult::Yes)
    openExternally(op->FileName);
  return true;
}

bool PasteInto(DocumentWindow& window, RecordTable& table, uint8_t kind,
               const ClipboardRows::Rows& rows) {
  PasteFormat op;
  op.FileKind = kind;
  op.Rows = rows;
  NameImportFields(op, kind);
  return RunStagedImport(window, table, op, QStringLiteral("粘贴"));
}

}  // namespace ordal
