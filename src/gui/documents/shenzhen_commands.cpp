#include "documents/shenzhen_commands.h"

#include "documents/document_window.h"
#include "documents/staged_import_command.h"
#include "porting/kovra_format.h"
#include "porting/mobile_format.h"
#include "porting/shekou_format.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/record_table.h"

namespace ordal {

namespace {

// Read into a staging table, reviewed, and only then stored: a failed or cancelled import
// leaves the window's records and total alike.
template <class Opr>
bool importInto(DocumentWindow& window, RecordTable& table, uint8_t kind, Opr& op) {
  op.FileKind = kind;
  return RunStagedImport(window, table, op);
}

bool answerWith(FileFormat& op, RecordTable* succeeded, RecordTable* failed) {
  op.PrimaryTable = succeeded;
  op.SecondaryTable = failed;
  op.FileKind = kPayrollReturn;
  if (!op.SelectWriteFile()) return false;
  op.Write();
  return op.Status == kStatusOk;
}

}  // namespace

bool ImportKovraInto(DocumentWindow& window, RecordTable& table, uint8_t kind, uint8_t form,
                     HeaderValues& header) {
  KovraFormat op;
  op.KovraForm = form;
  if (!importInto(window, table, kind, op)) return false;
  header = op.HeaderValues();
  return true;
}

bool ImportMobileInto(DocumentWindow& window, RecordTable& table, uint8_t kind,
                      HeaderValues& header) {
  MobileFormat op;
  if (!importInto(window, table, kind, op)) return false;
  header = op.HeaderValues();
  return true;
}

bool ImportShekouInto(DocumentWindow& window, RecordTable& table, uint8_t kind) {
  ShekouFormat op;
  return importInto(window, table, kind, op);
}

bool ExportKovraFrom(RecordTable* succeeded, RecordTable* failed, uint8_t form) {
  KovraFormat op;
  op.KovraForm = form;
  return answerWith(op, succeeded, failed);
}

bool ExportMobileFrom(RecordTable* succeeded, RecordTable* failed) {
  MobileFormat op;
  return answerWith(op, succeeded, failed);
}

bool ExportShekouFrom(RecordTable* succeeded, RecordTable* failed) {
  ShekouFormat op;
  return answerWith(op, succeeded, failed);
}

}  // namespace ordal
