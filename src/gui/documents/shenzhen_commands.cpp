/*
 * Connects the Kovra, Mobile and Shekou formats to the document windows. Each public function only
 * picks a PortFormat and hands it to one of two shared paths: importWith, which goes through the
 * staged import and its review, or answerWith, which writes a return's two tables to a file chosen
 * by the user.
 */
#include "documents/shenzhen_commands.h"

#include <memory>

#include "datafiles/port_format.h"

#include "documents/document_window.h"
#include "documents/staged_import_command.h"
#include "porting/kovra_format.h"
#include "porting/mobile_format.h"
#include "porting/shekou_format.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/record_table.h"
#include "widgets/progress_dialog.h"
#include "widgets/show_notices.h"

namespace ordal {

namespace {

// Read into a staging table, reviewed, and only then stored: a failed or cancelled import
// leaves the window's records and total alike.
bool importWith(const PortFormat& format, DocumentWindow& window, RecordTable& table, uint8_t kind,
                HeaderValues* header) {
  // Default settings: nothing about the file or its options is decided at this level.
  const std::unique_ptr<FileFormat> op = format.NewReader(kind, PortSettings());
  if (!RunStagedImport(window, table, *op)) return false;
  // Written only after a successful import, so on failure the caller's header values stay as they
  // were.
  if (header) *header = op->HeaderValues();
  return true;
}

// The kind is fixed to kPayrollReturn, whatever window the tables come from. False means cancelled
// at the file choice or ended with a status other than kStatusOk.
bool answerWith(const PortFormat& format, RecordTable* succeeded, RecordTable* failed) {
  const std::unique_ptr<FileFormat> op = format.NewWriter(kPayrollReturn, PortSettings());
  op->PrimaryTable = succeeded;
  op->SecondaryTable = failed;
  // The file is chosen before the progress dialog is attached; cancelling here writes nothing and
  // shows no notices.
  if (!op->SelectWriteFile()) return false;
  op->ProgressDlg = &FileProgress();
  op->Write();
  ShowNotices(op->Notices);
  return op->Status == kStatusOk;
}

// A form that is neither kKovraVariable nor kKovraDbf falls through to the fixed port; no value is
// refused.
const PortFormat& kovraPort(uint8_t form) {
  return form == kKovraVariable ? KovraFormat::VariablePort()
         : form == kKovraDbf    ? KovraFormat::DbfPort()
                                : KovraFormat::FixedPort();
}

}  // namespace

bool ImportKovraInto(DocumentWindow& window, RecordTable& table, uint8_t kind, uint8_t form,
                     HeaderValues& header) {
  return importWith(kovraPort(form), window, table, kind, &header);
}

bool ImportMobileInto(DocumentWindow& window, RecordTable& table, uint8_t kind,
                      HeaderValues& header) {
  return importWith(MobileFormat::Port(), window, table, kind, &header);
}

// Passes no header target, so any header values the reader holds are not handed back.
bool ImportShekouInto(DocumentWindow& window, RecordTable& table, uint8_t kind) {
  return importWith(ShekouFormat::Port(), window, table, kind, nullptr);
}

bool ExportKovraFrom(RecordTable* succeeded, RecordTable* failed, uint8_t form) {
  return answerWith(kovraPort(form), succeeded, failed);
}

bool ExportMobileFrom(RecordTable* succeeded, RecordTable* failed) {
  return answerWith(MobileFormat::Port(), succeeded, failed);
}

bool ExportShekouFrom(RecordTable* succeeded, RecordTable* failed) {
  return answerWith(ShekouFormat::Port(), succeeded, failed);
}

}  // namespace ordal
