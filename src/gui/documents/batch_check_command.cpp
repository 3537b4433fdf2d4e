/*
 * Runs the whole-batch check for the document windows, shows its findings, decides whether a save
 * may go on, and compares a batch with an earlier file. Show and BeforeSave share run, which turns
 * a thrown OrdalError into a message, and review, which presents one report dialog in three ways.
 * BeforeSave comes before the file is written and AfterSave once it has been; AfterSave adds the
 * batch to the history that later checks consult. The warnings already let pass live in the
 * caller's list, not in the command, so a new BatchCheckCommand can be made for each call.
 */
#include "documents/batch_check_command.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "checks/batch_check_result.h"
#include "checks/history_check.h"
#include "datafiles/standard_format.h"
#include "dialogs/batch_comparison_dialog.h"
#include "feedback/import_problem.h"
#include "formats/import_review_dialog.h"
#include "history/history_switch.h"
#include "history/payee_database.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/ordal_error.h"
#include "widgets/progress_dialog.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"
#include "widgets/show_notices.h"

namespace ordal {

namespace {

QString summaryOf(const BatchCheckResult& result) {
  const ImportReport& r = result.report;
  // The English locale groups the digits, so 12345 records appear as 12,345 whatever the system
  // language.
  return QStringLiteral("共 %1 笔，合计 %2；错误 %3 笔；警告 %4 笔")
      .arg(QLocale(QLocale::English).toString(r.TakenRecords()), r.TakenAmount().ToDisplay())
      .arg(r.ErrorRows())
      .arg(r.WarningRows());
}

// What the clerk let pass: the warnings as the list shows them.
QStringList warningsOf(const ImportReport& report) {
  QStringList out;
  // Whatever is not an error counts as a warning. Place, column and message joined make the text
  // by which BeforeSave recognises a warning it has seen; if any of the three changes, it counts
  // as new.
  for (const ImportProblem& p : report.Problems())
    if (p.severity != ProblemSeverity::Error)
      out << QStringLiteral("%1|%2|%3").arg(p.where.place, p.where.column, p.message);
  return out;
}

}  // namespace

QString BatchCheckCommand::Heading() { return QStringLiteral("检查本批数据"); }

bool BatchCheckCommand::run(const RecordTable& table, const BatchCheckOptions& options,
                            BatchCheckResult& result) {
  try {
    // result is assigned only if the check completes. After a throw it keeps its old content, so
    // callers stop on false and do not read it.
    result = BatchCheck::Run(table, options);
    return true;
  } catch (const OrdalError& e) {
    CurrentPrompter().MsgBox(e.message(), MsgKind::Error, MsgButtons::Ok);
    return false;
  }
}

// Shows the report and returns true only for warnings the clerk chose to save with. Show offers
// just closing, Blocked adds the line that saving is not possible, and Warnings brings out the
// "仍然保存" button.
bool BatchCheckCommand::review(const BatchCheckResult& result, Purpose purpose,
                               const GoToRecord& goTo) {
  ImportReviewDialog dialog(result.report, parent_ ? parent_ : DialogOwner());
  dialog.SetHeading(Heading());
  dialog.lblSummary->setText(summaryOf(result));
  dialog.lblNothing->setText(QStringLiteral("有错误，不能保存；请改正后再保存。"));
  dialog.lblNothing->setVisible(purpose == Purpose::Blocked);
  dialog.btnOk->setText(QStringLiteral("仍然保存"));
  dialog.btnOk->setVisible(purpose == Purpose::Warnings);
  dialog.btnCancel->setText(purpose == Purpose::Warnings ? QStringLiteral("不保存")
                                                         : QStringLiteral("关闭"));
  if (goTo)
    dialog.SetShowRow([goTo](const ImportProblem& p) {
      // Rows in a finding count from 1 and goTo counts from 0, so a finding on row 5 goes to
      // record 4. A finding with row 0 belongs to no single record and moves nothing.
      if (p.where.row > 0) goTo(p.where.row - 1);
    });
  // The purpose is tested along with the result, so accepting the dialog in the other two modes
  // never reads as consent to save.
  return dialog.exec() == QDialog::Accepted && purpose == Purpose::Warnings;
}

void BatchCheckCommand::Show(const RecordTable& table, BatchCheckOptions options,
                             const GoToRecord& goTo) {
  std::unique_ptr<PayeeHistory> history;
  // A history supplied by the caller is used as it is, and kind 3 gets none from here.
  // options.history is only a raw pointer, so the local unique_ptr has to stay alive until the
  // check has run.
  if (!options.history && options.kind != 3) {
    history = OpenHistory();
    options.history = history.get();
  }
  BatchCheckResult result;
  if (!run(table, options, result)) return;
  if (result.report.IsEmpty()) {
    CurrentPrompter().MsgBox(QStringLiteral("检查完毕，没有发现问题。\n%1").arg(summaryOf(result)),
                             MsgKind::Information, MsgButtons::Ok);
    return;
  }
  review(result, Purpose::Show, goTo);
}

// Decides in steps: a check that fails stops the save, repeats that are the only errors can be
// confirmed, remaining errors block it, and warnings go to the clerk unless all were let pass
// before. passed changes only when the clerk agrees to save with the warnings listed.
bool BatchCheckCommand::BeforeSave(const RecordTable& table, BatchCheckOptions options,
                                   QStringList& passed, const GoToRecord& goTo) {
  std::unique_ptr<PayeeHistory> history;
  if (!options.history && options.kind != 3) {
    history = OpenHistory();
    options.history = history.get();
  }
  BatchCheckResult result;
  if (!run(table, options, result)) return false;
  if (result.OnlyConfirmableErrors() && !options.repeatsConfirmed) {
    const MsgResult answer = CurrentPrompter().MsgBox(
        QStringLiteral("本批有 %1 笔记录的户名、账号、金额与其他记录完全相同。\n"
                       "确认这些记录不是重复付款吗？")
            .arg(result.confirmableErrors),
        MsgKind::Question, MsgButtons::YesNo);
    if (answer != MsgResult::Yes) {
      review(result, Purpose::Blocked, goTo);
      return false;
    }
    // The first result still counts the repeats as errors, so the check runs again with the
    // confirmation set. options is this call's own copy, so the answer is not remembered and the
    // next save asks again.
    options.repeatsConfirmed = true;
    if (!run(table, options, result)) return false;
  }
  if (result.HasErrors()) {
    review(result, Purpose::Blocked, goTo);
    return false;
  }
  const QStringList warnings = warningsOf(result.report);
  if (warnings.isEmpty()) return true;
  bool seen = true;
  // Every current warning must be in passed to skip the list. With A and B let pass, a batch that
  // now has only A saves without asking, while one with A and C shows the list again.
  for (const QString& w : warnings) seen = seen && passed.contains(w);
  if (seen) return true;
  if (!review(result, Purpose::Warnings, goTo)) return false;
  // Replaces the old list instead of adding to it, so a warning that went away and later returns
  // is shown again.
  passed = warnings;
  return true;
}

std::unique_ptr<PayeeHistory> BatchCheckCommand::OpenHistory() {
  // Null means that no history is kept, and callers have to allow for it: AfterSave returns early,
  // and the checks run with a null history.
  if (!HistorySwitch::Enabled()) return nullptr;
  return std::make_unique<PayeeDatabase>();
}

void BatchCheckCommand::AfterSave(const RecordTable& table, int kind, const QByteArray& agreement,
                                  const QString& period, const QString& file) {
  // Only kinds 0 and 1, payroll and withholding, go into the history; other kinds return before it
  // is opened.
  if (kind != 0 && kind != 1) return;
  std::unique_ptr<PayeeHistory> history = OpenHistory();
  if (!history) return;
  try {
    history->Add(PayeeBatchOf(table, kind, agreement, period, file));
  } catch (const OrdalError& e) {
    CurrentPrompter().MsgBox(
        QStringLiteral("文件已保存，但收款人名录未能记录本批：\n%1").arg(e.message()),
        MsgKind::Warning, MsgButtons::Ok);
  }
}

BatchCheckCommand::GoToRecord GoToRecordOf(RecordTable& table) {
  // The table is captured by reference, so the returned function must not be called after the
  // table is gone.
  return [&table](int row) { table.MoveTo(row); };
}

void CompareWithEarlierBatch(RecordTable& table, QWidget* parent) {
  const std::optional<QString> chosen = CurrentPrompter().AskOpenFile(
      QStringLiteral("代发代扣数据文件(*.agf;*.agk)|*.agf;*.agk|代发代扣回盘文件(*.agh)|*.agh"));
  if (!chosen || chosen->isEmpty()) return;
  const FileKind kind = FileKindOfPath(*chosen);
  // The filter of the file prompt does not settle what comes back, so the kind is worked out again
  // from the chosen path before anything is read.
  if (kind != kPayrollData && kind != kWithholdingData && kind != kPayrollReturn) {
    CurrentPrompter().MsgBox(QStringLiteral("只能与代发、代扣数据文件或回盘文件比较."),
                             MsgKind::Error, MsgButtons::Ok);
    return;
  }
  // A return's succeeded and failed records together are the batch as it was sent.
  RecordTable earlier;
  DefineLaiPanTable(earlier);
  StandardFormat op;
  // Both targets are the same table, so the two parts of a return file end up together in earlier.
  // Data files are read with the same setup; only ReturnAsData differs.
  op.PrimaryTable = &earlier;
  op.SecondaryTable = &earlier;
  op.FileName = *chosen;
  op.FileKind = kind;
  op.ReturnAsData = kind == kPayrollReturn;
  op.ReturnPart = kReturnAll;
  op.ProgressDlg = &FileProgress();
  op.Read();
  // Shown before the status is tested, so that notices from a failed read also reach the clerk.
  ShowNotices(op.Notices);
  if (op.Status != kStatusOk) return;
  try {
    BatchComparisonDialog dialog(earlier, table, *chosen, parent ? parent : DialogOwner());
    // The jump goes to a record of the open document, not of the earlier file. Only the current
    // record changes.
    dialog.SetGoToRecord(GoToRecordOf(table));
    dialog.exec();
  } catch (const OrdalError& e) {
    CurrentPrompter().MsgBox(e.message(), MsgKind::Error, MsgButtons::Ok);
  }
}

}  // namespace ordal
