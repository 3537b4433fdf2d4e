/*
 * Takes an import from reading to storing in one fixed order: read into a pending import, show
 * notices, review the findings, then store. The document is changed only between BeginChange and
 * EndChange, and every earlier return leaves it untouched. The review goes to a replaceable hook
 * or, when that is empty, to the review dialog, whose double click opens rowText.
 */
#include "documents/staged_import_command.h"

#include "datafiles/document.h"
#include "datafiles/file_format.h"
#include "documents/document_window.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "formats/import_review_dialog.h"
#include "records/record_table.h"
#include "widgets/progress_dialog.h"
#include "widgets/prompter.h"
#include "widgets/show_notices.h"

namespace ordal {

namespace {

ImportReviewer& reviewer() {
  static ImportReviewer hook;
  return hook;
}

// What the clerk sees of a row on a double click: every finding of that row of that file,
// with the value as found and as it would be stored.
QString rowText(const ImportReport& report, const ImportProblem& picked) {
  // Findings are matched by row and source together, since two source files may both have a row 3.
  // With an empty source the heading reads "第3行", otherwise the source name stands before it.
  QStringList lines;
  lines
      << QStringLiteral("%1，共有以下问题：")
             .arg(picked.where.source.isEmpty()
                      ? QStringLiteral("第%1行").arg(picked.where.row)
                      : QStringLiteral("%1 第%2行").arg(picked.where.source).arg(picked.where.row));
  for (const ImportProblem& p : report.Problems()) {
    if (p.where.row != picked.where.row || p.where.source != picked.where.source) continue;
    QString line =
        QStringLiteral("[%1] %2 %3").arg(SeverityTitle(p.severity), p.where.place, p.where.column);
    if (!p.value.isEmpty()) line += QStringLiteral(" 原值 \"%1\"").arg(p.value);
    if (!p.after.isEmpty()) line += QStringLiteral(" 导入后 \"%1\"").arg(p.after);
    lines << line << QStringLiteral("    ") + p.message;
  }
  return lines.join(u'\n');
}

bool review(const ImportReport& report) {
  if (reviewer()) return reviewer()(report);
  return ImportReviewDialog::Review(report, [&report](const ImportProblem& picked) {
    CurrentPrompter().MsgBox(rowText(report, picked), MsgKind::Information, MsgButtons::Ok);
  });
}

}  // namespace

void ReplaceImportReviewer(ImportReviewer hook) { reviewer() = std::move(hook); }

bool RunStagedImport(DocumentWindow& window, RecordTable& table, FileFormat& op,
                     const QString& label) {
  Document& document = window.Doc();
  // Store writes into the document's own table, so `table` must be that very object. Q_ASSERT
  // checks this only in builds that keep assertions.
  Q_ASSERT(&table == &document.Table());
  const std::unique_ptr<PendingImport> pending = document.ImportFrom(op, &FileProgress());
  ShowNotices(pending->Outcome.Notices);
  if (!pending->Outcome.Ok()) return false;
  // With no findings there is nothing to decide, and the import goes on without a dialog.
  if (!pending->Report.IsEmpty() && !review(pending->Report)) return false;
  // Nothing to store counts as no change and leaves no undo step. The message appears only when
  // there were no findings; otherwise the review has already shown them.
  if (pending->Table().IsEmpty()) {
    if (pending->Report.IsEmpty())
      CurrentPrompter().MsgBox(QStringLiteral("文件中没有可导入的记录."), MsgKind::Information,
                               MsgButtons::Ok);
    return false;
  }
  // The bracket makes the whole import one undo step. The window's state is announced after it
  // closes, when the new records are in place.
  window.BeginChange(label);
  document.Store(*pending);
  window.EndChange();
  window.NotifyDocumentState();
  return true;
}

}  // namespace ordal
