/*
 * Imports records from three external formats and writes a return's succeeded and failed records
 * back in the same formats. Each command picks the operator type and, where needed, its form;
 * importInto and answerWith carry out the steps they share. Two of the imports also pass the
 * file's header values to the caller.
 */
#include "windows/shenzhen_commands.h"

#include "app/form_child.h"
#include "porting/kovra_file.h"
#include "porting/sktx_file.h"
#include "porting/szyd_file.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/record_table.h"
#include "windows/staged_import_command.h"

namespace ordal {

namespace {

// Read into a staging table, reviewed, and only then stored: a failed or cancelled import
// leaves the window's records and total alike.
template <class Opr>
bool importInto(TFormChild& window, RecordTable& table, uint8_t kind, Opr& op) {
  // The operator belongs to the caller, which can therefore still read header values from it after
  // the import.
  op.FileKind = kind;
  return RunStagedImport(window, table, op);
}

// The kind is fixed, as answers are written only for payroll returns. A target not selected and a
// failed write both give false.
bool answerWith(TFileOpr& op, RecordTable* succeeded, RecordTable* failed) {
  op.PrimaryTable = succeeded;
  op.SecondaryTable = failed;
  op.FileKind = kPayrollReturn;
  if (!op.SelectWriteFile()) return false;
  op.Write();
  return op.Status == kStatusOk;
}

}  // namespace

bool ImportKovraInto(TFormChild& window, RecordTable& table, uint8_t kind, uint8_t form,
                     HeaderValues& header) {
  TKovraTextFileOpr op;
  // The form has to be set before the import or export starts, since the operator does its reading
  // or writing within that call.
  op.KovraForm = form;
  if (!importInto(window, table, kind, op)) return false;
  // Assigned only after a successful import, so otherwise the caller's header keeps its values.
  header = op.HeaderValues();
  return true;
}

bool ImportMobileInto(TFormChild& window, RecordTable& table, uint8_t kind, HeaderValues& header) {
  TFileOpr_SZYD op;
  if (!importInto(window, table, kind, op)) return false;
  header = op.HeaderValues();
  return true;
}

bool ImportShekouInto(TFormChild& window, RecordTable& table, uint8_t kind) {
  TDBFFileOpr_SKTX op;
  return importInto(window, table, kind, op);
}

bool ExportKovraFrom(RecordTable* succeeded, RecordTable* failed, uint8_t form) {
  TKovraTextFileOpr op;
  op.KovraForm = form;
  return answerWith(op, succeeded, failed);
}

bool ExportMobileFrom(RecordTable* succeeded, RecordTable* failed) {
  TFileOpr_SZYD op;
  return answerWith(op, succeeded, failed);
}

bool ExportShekouFrom(RecordTable* succeeded, RecordTable* failed) {
  TDBFFileOpr_SKTX op;
  return answerWith(op, succeeded, failed);
}

}  // namespace ordal
