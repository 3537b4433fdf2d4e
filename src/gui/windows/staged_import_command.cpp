/*
 * Imports a chosen file into a window's table by way of a staging table, so that a cancelled
 * choice, a failed read, a refused report or an empty result returns false before the window's
 * total and modified mark change.
 */
#include "windows/staged_import_command.h"

#include "app/form_child.h"
#include "datafiles/file_opr.h"
#include "datafiles/staged_import.h"
#include "porting/import_review_dialog.h"
#include "records/record_table.h"
#include "ui/import_report.h"
#include "ui/prompter.h"

namespace ordal {

namespace {

ImportReviewer& reviewer() {
  static ImportReviewer hook;
  return hook;
}

bool review(const ImportReport& report) {
  // An empty hook means that the dialog asks.
  if (reviewer()) return reviewer()(report);
  return ImportReviewDialog::Review(report);
}

}  // namespace

void ReplaceImportReviewer(ImportReviewer hook) { reviewer() = std::move(hook); }

bool RunStagedImport(TFormChild& window, RecordTable& table, TFileOpr& op) {
  StagedImport staged(table);
  op.PrimaryTable = &staged.Table();
  if (!op.SelectReadFile()) return false;
  op.Read();
  if (op.Status != kStatusOk) return false;
  if (!op.Report.IsEmpty() && !review(op.Report)) return false;
  if (staged.Table().IsEmpty()) {
    // With a report the clerk has already seen a review; the message is for a file without one.
    if (op.Report.IsEmpty())
      CurrentPrompter().MsgBox(QStringLiteral("文件中没有可导入的记录."), MsgKind::Information,
                               MsgButtons::Ok);
    return false;
  }
  // With a total of 100 and 50 taken in, the window ends at 150, or at 50 when the existing rows
  // are cleared.
  const Currency base = op.ClearExisting ? Currency() : window.TotalAmount;
  staged.StoreInto(table, op.ClearExisting);
  window.TotalAmount = CheckedSum(base, op.Report.TakenAmount());
  window.IsModified = true;
  window.NotifyDocumentState();
  return true;
}

}  // namespace ordal
