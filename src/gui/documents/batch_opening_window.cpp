#include "documents/batch_opening_window.h"

#include "documents/batch_check_command.h"

#include <QVBoxLayout>

#include "datafiles/standard_format.h"
#include "dialogs/batch_opening_record_dialog.h"
#include "records/batch_display.h"
#include "records/code_tables.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/layouts.h"
#include "records/save_file_name.h"
#include "reports/batch_opening_report.h"
#include "widgets/prompter.h"
#include "widgets/record_grid.h"

namespace ordal {

namespace {

// Batch account-opening windows count on their own: the first new one of a run is number 1.
int nextRunningNumber() {
  static int counter = 0;
  return ++counter;
}

const QString& saveFilter() {
  static const QString filter = QStringLiteral("批量开户数据文件(*.btk)|*.btk");
  return filter;
}

QString fileTitle(const QString& fileName) { return QStringLiteral("批量开户数据 ") + fileName; }

}  // namespace

BatchOpeningWindow::BatchOpeningWindow(QWidget* parent)
    : DataWindow(kBatchData, QStringLiteral("XCLTNAM"), parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  MakeGrid();
  grid_->SetCellText(
      [rules = BatchDisplayRules(table_)](const RecordTable& table, int row, int field) {
        return rules.TextAt(*CodeTableCache(), table, row, field);
      });
  grid_->SetUpColumns();
  ConnectGrid(grid_);
  layout->addWidget(grid_);
}

void BatchOpeningWindow::InitNewTitle() {
  SetTitle(QStringLiteral("新建批量开户数据 %1").arg(nextRunningNumber()));
}

QString BatchOpeningWindow::GetKindText() { return QStringLiteral("批量开户数据文件"); }

bool BatchOpeningWindow::ShowRecordDialog(RecordCommand command) {
  Currency delta;
  return ShowBatchLaiPanDialog(
      this, table_, command == RecordCommand::Add ? BatchDialogMode::Add : BatchDialogMode::Modify,
      delta);
}

int BatchOpeningWindow::ClipboardKind() { return kBatchData; }

// The batch window has no check of its records.
bool BatchOpeningWindow::DoCheck() { return false; }

bool BatchOpeningWindow::DoOpen(const QString& fileName) {
  if (FileKindOfPath(fileName) != kBatchData) return false;
  SetTitle(fileTitle(fileName));
  if (!OpenDocument(fileName)) return false;
  // The window saves no header values, whatever the file held.
  Doc().SetHeader(HeaderValues());
  table_.First();
  ForgetChanges();
  return true;
}

void BatchOpeningWindow::DoPrint() { PrintBatchLaiPanReport(this, GetKindText(), table_); }

bool BatchOpeningWindow::DoSave() {
  const bool unchanged =
      !IsNewFile() && !IsModified() && LoadedVersion() >= StandardFormat::ProgramFileVersion();
  if (unchanged && !table_.CurrentIndex().has_value()) {
    TellUnchanged();
    return true;
  }

  if (table_.CurrentIndex().has_value()) {
    const MsgResult answer = CurrentPrompter().MsgBox(QStringLiteral("是否按排序后的顺序保存？"),
                                                      MsgKind::Question, MsgButtons::YesNoCancel);
    if (answer != MsgResult::Yes && answer != MsgResult::No) return false;
    if (answer == MsgResult::No && unchanged) {
      // Only the order was changed, and it is not wanted in the file: nothing to write.
      TellUnchanged();
      return true;
    }
    if (answer == MsgResult::No) {
      SortInfo.FirstField.clear();
      ApplySort(&table_);
    }
  }

  // An unchanged file that is only brought to the current version is not the clerk's batch
  // to judge: refusing it would leave it unsaveable.
  if ((IsNewFile() || IsModified()) &&
      !BatchCheckCommand(this).BeforeSave(table_, checkOptions(), passedWarnings_,
                                          GoToRecordOf(table_)))
    return false;

  QString fileName = FileName();
  if (IsNewFile()) {
    const std::optional<QString> chosen = CurrentPrompter().AskSaveFile(saveFilter(), QString());
    if (!chosen || chosen->isEmpty()) return false;
    fileName = ApplySaveExtension(saveFilter(), 1, *chosen);
  }

  // No agreement, no key of its own (the standard key) and no header values.
  const bool wasNew = IsNewFile();
  if (!SaveDocument(fileName)) return false;
  ChangesSaved();
  if (wasNew) SetTitle(fileTitle(fileName));
  NotifyDocumentState();
  return true;
}

BatchCheckOptions BatchOpeningWindow::checkOptions() const {
  BatchCheckOptions options;
  options.kind = kBatchData;
  options.openingDate = OpeningDate;
  return options;
}

void BatchOpeningWindow::DoCheckBatch() {
  BatchCheckCommand(this).Show(table_, checkOptions(), GoToRecordOf(table_));
}

BatchOpeningWindow* NewBatchLaiPanWindow() {
  auto* window = new BatchOpeningWindow;
  window->InitNewTitle();
  return window;
}

}  // namespace ordal
