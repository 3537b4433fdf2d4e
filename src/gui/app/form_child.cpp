/*
 * Gives document windows their common behaviour: many operations are stubs with a fixed result,
 * while searching, sorting, the save question on closing and the tie to the MDI frame are worked
 * out here. DoSearch keeps the accepted conditions in lastConditions_ and their text in
 * LastFilter, and DoSearchNext repeats them from the current row. DoSort keeps the choice in
 * SortInfo, which ApplySort turns into a table index. Closing goes through CloseQuery, which may
 * call DoSave.
 */
#include "app/form_child.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

#include <exception>

#include "app/app_font.h"
#include "app/application_title.h"
#include "app/enter_to_next.h"
#include "app/icons.h"
#include "records/record_table.h"
#include "text/ordal_error.h"
#include "ui/prompter.h"
#include "windows/index_dialog.h"
#include "windows/search_dialog.h"

namespace ordal {

namespace {

// Empty until ReplaceSearchDialog sets it, and DoSearch then shows the real dialog. The
// function-local static is built on first use, so it does not depend on the order of static
// initialisation.
TFormChild::SearchDialogFn& searchDialog() {
  static TFormChild::SearchDialogFn dialog;
  return dialog;
}

TFormChild::IndexDialogFn& indexDialog() {
  static TFormChild::IndexDialogFn dialog;
  return dialog;
}

}  // namespace

TFormChild::TFormChild(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(ApplicationFont());
  setWindowIcon(ProductIcon());
  setWindowTitle(ApplicationTitle());
  EnterToNext::Install(this);
}

TFormChild::~TFormChild() = default;

void TFormChild::ReplaceSearchDialog(SearchDialogFn dialog) { searchDialog() = std::move(dialog); }

void TFormChild::ReplaceIndexDialog(IndexDialogFn dialog) { indexDialog() = std::move(dialog); }

bool TFormChild::HasData() { return false; }
QString TFormChild::GetKindText() { return QStringLiteral("未知类型"); }
RecordTable* TFormChild::GetDataSet() { return nullptr; }
int TFormChild::GetRecordCount() { return 0; }

QString TFormChild::GetSummaryText() {
  return QStringLiteral("总笔数: %1  合计金额: %2")
      .arg(GetRecordCount())
      .arg(TotalAmount.ToDisplay());
}

// The editing and saving stubs answer true, the import and export stubs false. The true of DoSave
// matters to CloseQuery, which closes the window on it.
bool TFormChild::DoAdd() { return true; }
bool TFormChild::DoModify() { return true; }
bool TFormChild::DoDelete() { return true; }
bool TFormChild::DoClear() { return true; }
bool TFormChild::DoCheck() { return true; }

bool TFormChild::DoOpen(const QString& /*fileName*/) {
  IsNewFile = false;
  return true;
}

bool TFormChild::DoSave() { return true; }
bool TFormChild::DoImportExcel() { return false; }
bool TFormChild::DoImportOldDBF() { return false; }
bool TFormChild::DoImportReturn() { return false; }
bool TFormChild::DoImportBatch() { return false; }
bool TFormChild::DoImportText() { return false; }
bool TFormChild::DoExportExcel() { return false; }
bool TFormChild::DoExportOldDBF() { return false; }
bool TFormChild::DoExportText() { return false; }
bool TFormChild::DoImportKovra() { return false; }
bool TFormChild::DoImportKovraVar() { return false; }
bool TFormChild::DoImportKovraDBF() { return false; }
bool TFormChild::DoExportKovra() { return false; }
bool TFormChild::DoExportKovraVar() { return false; }
bool TFormChild::DoExportKovraDBF() { return false; }
bool TFormChild::DoExportSZYD() { return false; }
bool TFormChild::DoImportSZYD() { return false; }
bool TFormChild::DoExportSKTX() { return false; }
bool TFormChild::DoImportSKTX() { return false; }
void TFormChild::DoPrint() {}

// The dialog edits SearchConditions in place, but the search runs on lastConditions_, which is
// copied once the conditions have proved convertible. When they fail, both LastFilter and
// lastConditions_ are cleared, so DoSearchNext does nothing instead of repeating an older search.
void TFormChild::DoSearch() {
  RecordTable* table = GetDataSet();
  if (table == nullptr) return;
  const bool chosen = searchDialog() ? searchDialog()(*table, SearchConditions)
                                     : ShowSearchDialog(*table, SearchConditions);
  if (!chosen) return;
  try {
    ToTableConditions(*table, SearchConditions);  // a value without GBK form stops here
  } catch (const OrdalError& e) {
    LastFilter.clear();
    lastConditions_.clear();
    CurrentPrompter().MsgBox(e.message(), MsgKind::Error, MsgButtons::Ok);
    return;
  }
  LastFilter = FilterText(SearchConditions);
  lastConditions_ = SearchConditions;
  findNext(*table);
}

void TFormChild::DoSearchNext() {
  RecordTable* table = GetDataSet();
  if (table == nullptr || LastFilter.isEmpty()) return;
  findNext(*table);
}

void TFormChild::findNext(RecordTable& table) {
  int row = -1;
  try {
    // On a table without one of the fields (the other page of a return window) nothing matches.
    if (const auto conditions = ToTableConditions(table, lastConditions_)) {
      // Starts after the current row and wraps once. With row 4 current, the first search begins
      // at 5 and the second at 0, so row 4 itself is found again when it is the sole match.
      row = table.Find(*conditions, table.CurrentRow() + 1);
      if (row < 0) row = table.Find(*conditions, 0);
    }
  } catch (const OrdalError& e) {
    // A value that does not fit its field (letters for an amount) matches nothing.
    CurrentPrompter().MsgBox(e.message(), MsgKind::Error, MsgButtons::Ok);
    return;
  }
  if (row < 0) {
    CurrentPrompter().MsgBox(QStringLiteral("没有找到相关记录."), MsgKind::Information,
                             MsgButtons::Ok);
    return;
  }
  table.MoveTo(row);
}

bool TFormChild::DoSort() {
  RecordTable* table = GetDataSet();
  if (table == nullptr) return false;
  // The dialog works on a copy, so a cancelled choice leaves SortInfo as it was.
  TIndexInfo choice = SortInfo;
  const bool chosen =
      indexDialog() ? indexDialog()(*table, choice) : ShowIndexDialog(*table, choice);
  if (!chosen) return false;
  SortInfo = choice;
  ApplySort(table);
  return true;
}

// The old index goes first: when SortIndexOf gives no index for SortInfo, the table stays unsorted
// rather than keeping the previous order.
void TFormChild::ApplySort(RecordTable* table) {
  if (table == nullptr) return;
  ControlsDisabledScope quiet(table);
  table->ClearIndex();
  if (const std::optional<IndexDef> index = SortIndexOf(*table, SortInfo)) {
    table->SetIndex(*index);
  }
}

QString TFormChild::GetFileStateText() const {
  // A new file that also has changes is shown as new.
  if (IsNewFile) return QStringLiteral("新文件");
  if (IsModified) return QStringLiteral("有改动");
  return QString();
}

void TFormChild::SetTitle(const QString& title) {
  title_ = title;
  setWindowTitle(title);
}

QMdiSubWindow* TFormChild::SubWindow() const {
  return qobject_cast<QMdiSubWindow*>(parentWidget());
}

// True lets the window close. After Yes that depends on DoSave, so a save that returns false or
// throws keeps the window open; Cancel does the same through the default case.
bool TFormChild::CloseQuery() {
  if (!IsModified) return true;
  const MsgResult answer =
      CurrentPrompter().MsgBox(QStringLiteral("是否保存对 %1 的修改？").arg(windowTitle()),
                               MsgKind::Question, MsgButtons::YesNoCancel);
  switch (answer) {
    case MsgResult::Yes:
      try {
        return DoSave();
      } catch (const OrdalError& e) {
        // A save that fails keeps the window, and its data, open.
        CurrentPrompter().MsgBox(e.message().isEmpty() ? QStringLiteral("未知错误.") : e.message(),
                                 MsgKind::Error, MsgButtons::Ok);
        return false;
      } catch (const std::exception&) {
        CurrentPrompter().MsgBox(QStringLiteral("未知错误."), MsgKind::Error, MsgButtons::Ok);
        return false;
      }
    case MsgResult::No:
      return true;
    default:
      return false;
  }
}

void TFormChild::closeEvent(QCloseEvent* event) { event->setAccepted(CloseQuery()); }

// The MDI frame becomes the parent after this widget is constructed, so the frame is looked up at
// the parent change and not in the constructor.
bool TFormChild::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) watchSubWindow();
  return QWidget::event(event);
}

void TFormChild::watchSubWindow() {
  QMdiSubWindow* sub = SubWindow();
  // Connecting again to the same frame would emit WindowActivated twice for one activation.
  if (sub == watched_) return;
  if (watched_ != nullptr) watched_->disconnect(this);
  watched_ = sub;
  if (sub == nullptr) return;
  sub->setAttribute(Qt::WA_DeleteOnClose);
  connect(sub, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
            // Maximising or minimising also changes the window state; comparing old and new lets
            // the signal out just on the step from inactive to active.
            if (newState.testFlag(Qt::WindowActive) && !oldState.testFlag(Qt::WindowActive)) {
              emit WindowActivated();
            }
          });
}

}  // namespace ordal
