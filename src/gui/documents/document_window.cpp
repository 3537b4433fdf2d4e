#include "documents/document_window.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

#include <exception>

#include "dialogs/search_dialog.h"
#include "dialogs/sort_dialog.h"
#include "feedback/prompter.h"
#include "records/record_table.h"
#include "text/ordal_error.h"
#include "widgets/app_font.h"
#include "widgets/application_title.h"
#include "widgets/enter_to_next.h"
#include "widgets/icons.h"

namespace ordal {

namespace {

DocumentWindow::SearchDialogFn& searchDialog() {
  static DocumentWindow::SearchDialogFn dialog;
  return dialog;
}

DocumentWindow::IndexDialogFn& indexDialog() {
  static DocumentWindow::IndexDialogFn dialog;
  return dialog;
}

}  // namespace

DocumentWindow::DocumentWindow(QWidget* parent) : DocumentWindow(kKindUndecided, parent) {}

DocumentWindow::DocumentWindow(FileKind kind, QWidget* parent) : QWidget(parent), document_(kind) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(ApplicationFont());
  setWindowIcon(ProductIcon());
  setWindowTitle(ApplicationTitle());
  EnterToNext::Install(this);
}

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::ReplaceSearchDialog(SearchDialogFn dialog) {
  searchDialog() = std::move(dialog);
}

void DocumentWindow::ReplaceIndexDialog(IndexDialogFn dialog) { indexDialog() = std::move(dialog); }

bool DocumentWindow::HasData() { return false; }
QString DocumentWindow::GetKindText() { return QStringLiteral("未知类型"); }
RecordTable* DocumentWindow::GetDataSet() { return nullptr; }
int DocumentWindow::GetRecordCount() { return 0; }

QString DocumentWindow::GetSummaryText() {
  return QStringLiteral("总笔数: %1  合计金额: %2")
      .arg(GetRecordCount())
      .arg(TotalAmount().ToDisplay());
}

bool DocumentWindow::DoAdd() { return true; }
bool DocumentWindow::DoModify() { return true; }
bool DocumentWindow::DoDelete() { return true; }
bool DocumentWindow::DoClear() { return true; }
bool DocumentWindow::DoCheck() { return true; }

bool DocumentWindow::DoOpen(const QString& /*fileName*/) {
  document_.SetNew(false);
  return true;
}

bool DocumentWindow::DoSave() { return true; }
bool DocumentWindow::DoImportExcel() { return false; }
bool DocumentWindow::DoImportOldDBF() { return false; }
bool DocumentWindow::DoImportReturn() { return false; }
bool DocumentWindow::DoImportBatch() { return false; }
bool DocumentWindow::DoImportText() { return false; }
bool DocumentWindow::DoExportExcel() { return false; }
bool DocumentWindow::DoExportOldDBF() { return false; }
bool DocumentWindow::DoExportText() { return false; }
bool DocumentWindow::DoImportKovra() { return false; }
bool DocumentWindow::DoImportKovraVar() { return false; }
bool DocumentWindow::DoImportKovraDBF() { return false; }
bool DocumentWindow::DoExportKovra() { return false; }
bool DocumentWindow::DoExportKovraVar() { return false; }
bool DocumentWindow::DoExportKovraDBF() { return false; }
bool DocumentWindow::DoExportSZYD() { return false; }
bool DocumentWindow::DoImportSZYD() { return false; }
bool DocumentWindow::DoExportSKTX() { return false; }
bool DocumentWindow::DoImportSKTX() { return false; }
void DocumentWindow::DoPrint() {}

void DocumentWindow::DoSearch() {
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

void DocumentWindow::DoSearchNext() {
  RecordTable* table = GetDataSet();
  if (table == nullptr || LastFilter.isEmpty()) return;
  findNext(*table);
}

void DocumentWindow::findNext(RecordTable& table) {
  int row = -1;
  try {
    // On a table without one of the fields (the other page of a return window) nothing matches.
    if (const auto conditions = ToTableConditions(table, lastConditions_)) {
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

bool DocumentWindow::DoSort() {
  RecordTable* table = GetDataSet();
  if (table == nullptr) return false;
  IndexInfo choice = SortInfo;
  const bool chosen =
      indexDialog() ? indexDialog()(*table, choice) : ShowIndexDialog(*table, choice);
  if (!chosen) return false;
  SortInfo = choice;
  ApplySort(table);
  return true;
}

void DocumentWindow::ApplySort(RecordTable* table) {
  if (table == nullptr) return;
  ControlsDisabledScope quiet(table);
  table->ClearIndex();
  if (const std::optional<IndexDef> index = SortIndexOf(*table, SortInfo)) {
    table->SetIndex(*index);
  }
}

QString DocumentWindow::GetFileStateText() const {
  if (IsNewFile()) return QStringLiteral("新文件");
  if (IsModified()) return QStringLiteral("有改动");
  return QString();
}

void DocumentWindow::SetTitle(const QString& title) {
  title_ = title;
  setWindowTitle(title);
}

QMdiSubWindow* DocumentWindow::SubWindow() const {
  return qobject_cast<QMdiSubWindow*>(parentWidget());
}

bool DocumentWindow::CloseQuery() {
  if (!IsModified()) return true;
  const MsgResult answer =
      CurrentPrompter().MsgBox(QStringLiteral("是否保存对 %1 的修改？").arg(windowTitle()),
                               MsgKind::Question, MsgButtons::YesNoCancel);
  switch (answer) {
    case MsgResult::Yes:
      try {
        return DoSave();
      } catch (const OrdalError& e) {
        // A save that fails keeps the window, and its data, open.
        CurrentPrompter().MsgBox(e.message().isEmpty() ? UnknownErrorText() : e.message(),
                                 MsgKind::Error, MsgButtons::Ok);
        return false;
      } catch (const std::exception&) {
        CurrentPrompter().MsgBox(UnknownErrorText(), MsgKind::Error, MsgButtons::Ok);
        return false;
      }
    case MsgResult::No:
      return true;
    default:
      return false;
  }
}

void DocumentWindow::closeEvent(QCloseEvent* event) { event->setAccepted(CloseQuery()); }

bool DocumentWindow::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) watchSubWindow();
  return QWidget::event(event);
}

void DocumentWindow::watchSubWindow() {
  QMdiSubWindow* sub = SubWindow();
  if (sub == watched_) return;
  if (watched_ != nullptr) watched_->disconnect(this);
  watched_ = sub;
  if (sub == nullptr) return;
  sub->setAttribute(Qt::WA_DeleteOnClose);
  connect(sub, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
            if (newState.testFlag(Qt::WindowActive) && !oldState.testFlag(Qt::WindowActive)) {
              emit WindowActivated();
            }
          });
}

}  // namespace ordal
