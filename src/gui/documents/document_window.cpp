#include "documents/document_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <exception>

#include "dialogs/search_dialog.h"
#include "dialogs/sort_dialog.h"
#include "documents/port_commands.h"
#include "porting/clipboard_rows.h"
#include "porting/format_registry.h"
#include "porting/paste_format.h"
#include "records/record_history.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "widgets/app_font.h"
#include "widgets/application_title.h"
#include "widgets/enter_to_next.h"
#include "widgets/icons.h"
#include "widgets/progress_dialog.h"
#include "widgets/prompter.h"
#include "widgets/record_grid.h"
#include "widgets/show_notices.h"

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

void DocumentWindow::NotifyDocumentState() {
  setWindowTitle(IsModified() && !title_.isEmpty() ? title_ + QStringLiteral(" *") : title_);
  emit DocumentStateChanged();
}

RecordHistory* DocumentWindow::history() {
  if (!history_) {
    RecordTable* table = GetDataSet();
    if (table == nullptr) return nullptr;
    history_ = std::make_unique<RecordHistory>(*table);
  }
  return history_.get();
}

void DocumentWindow::BeginChange(const QString& label) {
  RecordHistory* h = history();
  if (h == nullptr) return;
  ++changeDepth_;
  h->BeginStep(label);
}

void DocumentWindow::EndChange() {
  RecordHistory* h = history();
  if (h == nullptr || changeDepth_ == 0) return;
  const bool changed = h->EndStep();
  if (--changeDepth_ > 0 || !changed) return;
  SetModified(true);
  NotifyDocumentState();
}

void DocumentWindow::ForgetChanges() {
  if (RecordHistory* h = history()) {
    h->Clear();
    h->MarkSaved();
  }
  noteFileOrder();
}

namespace {
bool sameIndex(const std::optional<IndexDef>& a, const std::optional<IndexDef>& b) {
  if (!a || !b) return !a && !b;
  return a->keys.size() == b->keys.size() &&
         std::equal(a->keys.begin(), a->keys.end(), b->keys.begin(),
                    [](const IndexKey& x, const IndexKey& y) {
                      return x.field == y.field && x.descending == y.descending;
                    });
}
}  // namespace

void DocumentWindow::ChangesSaved() {
  RecordHistory* h = history();
  if (h == nullptr) return;
  const RecordTable* table = GetDataSet();
  RecordTable::Order written = table->CurrentOrder();
  if (!sameIndex(written.index, fileOrder_.index)) {
    // Rows kept for the earlier order fit only the records they were taken from.
    if (h->ChangeSerial() != fileOrderSerial_) fileOrder_.rows.clear();
    h->BeginStep(written.index ? QStringLiteral("按排序后顺序保存")
                               : QStringLiteral("按原顺序保存"));
    h->OrderChanged(std::move(fileOrder_), std::move(written));
    h->EndStep();
  }
  h->MarkSaved();
  noteFileOrder();
}

void DocumentWindow::noteFileOrder() {
  const RecordTable* table = GetDataSet();
  fileOrder_ = table != nullptr ? table->CurrentOrder() : RecordTable::Order();
  fileOrderSerial_ = history_ ? history_->ChangeSerial() : 0;
}

void DocumentWindow::NoteOtherChange() {
  if (RecordHistory* h = history()) h->MarkSavedUnreachable();
}

bool DocumentWindow::CanUndo() const { return history_ && history_->CanUndo(); }
bool DocumentWindow::CanRedo() const { return history_ && history_->CanRedo(); }

QString DocumentWindow::UndoText() const {
  return QStringLiteral("撤销") + (CanUndo() ? history_->UndoLabel() : QString());
}

QString DocumentWindow::RedoText() const {
  return QStringLiteral("重做") + (CanRedo() ? history_->RedoLabel() : QString());
}

bool DocumentWindow::DoUndo() {
  if (!CanUndo()) return false;
  stepHistory(&RecordHistory::Undo);
  return true;
}

bool DocumentWindow::DoRedo() {
  if (!CanRedo()) return false;
  stepHistory(&RecordHistory::Redo);
  return true;
}

void DocumentWindow::ConnectGrid(RecordGrid* grid) {
  // The main-window command that each of the grid's requests runs.
  static constexpr std::pair<RecordGrid::Request, const char*> kCommands[] = {
      {RecordGrid::Request::Add, "actAdd"},       {RecordGrid::Request::Modify, "actModify"},
      {RecordGrid::Request::Delete, "actDelete"}, {RecordGrid::Request::Copy, "actCopy"},
      {RecordGrid::Request::Paste, "actPaste"},   {RecordGrid::Request::Find, "actSearch"},
      {RecordGrid::Request::Sort, "actIndex"}};
  connect(grid, &RecordGrid::Requested, this, [this](RecordGrid::Request request) {
    for (const auto& [asked, command] : kCommands)
      if (asked == request) emit CommandRequested(QLatin1String(command));
  });
}

QSize DocumentWindow::UsefulSize() {
  constexpr int kGridRows = 3;
  QSize size = minimumSizeHint().expandedTo(QSize(200, 80));
  if (RecordGrid* grid = GetGrid(); grid != nullptr && layout() != nullptr) {
    const int gridHeight = grid->horizontalHeader()->sizeHint().height() +
                           kGridRows * grid->RowHeight() + 2 * grid->frameWidth() +
                           grid->horizontalScrollBar()->sizeHint().height();
    const int rest = layout()->minimumSize().height() - grid->minimumSizeHint().height();
    size.setHeight(std::max(size.height(), rest + gridHeight));
  }
  return size;
}

bool DocumentWindow::DeleteSelected(const QString& nameField) {
  RecordTable* table = GetDataSet();
  if (table == nullptr || !table->IsOpen() || table->IsEmpty()) return false;
  RecordGrid* grid = GetGrid();
  std::vector<int> rows;
  if (grid != nullptr) rows = grid->SelectedRows();
  if (rows.empty() && table->CurrentRow() >= 0) rows.push_back(table->CurrentRow());
  if (rows.empty()) return false;
  const int name = table->FieldIndex(nameField.toLatin1());
  QString question;
  if (rows.size() > 1) {
    question = QStringLiteral("确定要删除选中的 %1 条数据吗？").arg(rows.size());
  } else {
    const QString who =
        name >= 0 ? FromGbk(table->TextAt(rows.front(), name)).trimmed() : QString();
    question = who.isEmpty() ? QStringLiteral("确定要删除这一条数据吗？")
                             : QStringLiteral("确定要删除“%1”这一条数据吗？").arg(who);
  }
  if (CurrentPrompter().MsgBox(question, MsgKind::Question, MsgButtons::YesNo) != MsgResult::Yes)
    return false;
  BeginChange(QStringLiteral("删除"));
  try {
    // From the last row up: a deletion moves only the rows after it.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      table->MoveTo(*it);
      table->Delete();
    }
  } catch (...) {
    EndChange();
    throw;
  }
  EndChange();
  SetModified(true);
  NotifyDocumentState();
  return true;
}

bool DocumentWindow::DoCopy() {
  RecordTable* table = GetDataSet();
  RecordGrid* grid = GetGrid();
  const int kind = ClipboardKind();
  if (table == nullptr || grid == nullptr || kind < 0 || !HasData()) return false;
  const ClipboardRows::Rows rows = PasteFormat::CopyRows(*table, kind, grid->SelectedRows());
  auto* mime = new QMimeData;
  mime->setText(ClipboardRows::ToTabText(rows));
  mime->setHtml(ClipboardRows::ToHtml(rows, PasteFormat::TextColumns(*table, kind)));
  QGuiApplication::clipboard()->setMimeData(mime);
  return false;  // the document is as it was
}

bool DocumentWindow::DoPaste() {
  RecordTable* table = GetDataSet();
  const int kind = ClipboardKind();
  if (table == nullptr || kind < 0) return false;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ClipboardRows::Rows rows;
  if (mime != nullptr && mime->hasHtml())
    if (std::optional<ClipboardRows::Rows> cells = ClipboardRows::FromHtml(mime->html()))
      rows = std::move(*cells);
  if (rows.empty() && mime != nullptr && mime->hasText())
    rows = ClipboardRows::FromTabText(mime->text());
  const bool any = std::any_of(rows.begin(), rows.end(), [](const QStringList& row) {
    return std::any_of(row.begin(), row.end(),
                       [](const QString& c) { return !c.trimmed().isEmpty(); });
  });
  if (!any) {
    CurrentPrompter().MsgBox(QStringLiteral("剪贴板中没有可以粘贴的数据."), MsgKind::Information,
                             MsgButtons::Ok);
    return false;
  }
  return PasteInto(*this, *table, uint8_t(kind), rows);
}

void DocumentWindow::stepHistory(bool (RecordHistory::*step)()) {
  const std::optional<IndexDef> indexBefore = GetDataSet()->CurrentIndex();
  (history_.get()->*step)();
  // An order taken back or redone is the document's order again: the sort choice follows it,
  // and the next save writes it without a step of its own.
  if (const RecordTable* table = GetDataSet();
      table != nullptr && !sameIndex(indexBefore, table->CurrentIndex())) {
    noteFileOrder();
    IndexInfo info;
    if (const std::optional<IndexDef> index = table->CurrentIndex()) {
      if (!index->keys.empty()) {
        info.FirstField = table->Field(index->keys[0].field).name;
        info.FirstDescending = index->keys[0].descending;
      }
      if (index->keys.size() > 1) {
        info.SecondField = table->Field(index->keys[1].field).name;
        info.SecondDescending = index->keys[1].descending;
      }
    }
    SortInfo = info;
  }
  SetModified(!history_->AtSavedState());
  NotifyDocumentState();
}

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
void DocumentWindow::DoPrint() {}

bool DocumentWindow::ImportWith(const PortFormat& format, const PortCommand& command) {
  return RunImport(*this, format, command);
}

bool DocumentWindow::ExportWith(const PortFormat& format, const PortCommand& command) {
  return RunExport(*this, format, command);
}

bool DocumentWindow::RunPortCommand(const QString& name) {
  const std::optional<FormatRegistry::Entry> entry = FormatRegistry::CommandNamed(name);
  if (!entry) return false;
  return entry->Command->Direction == PortDirection::Import
             ? ImportWith(*entry->Format, *entry->Command)
             : ExportWith(*entry->Format, *entry->Command);
}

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
  findNext(*table, false);
}

void DocumentWindow::DoSearchNext() {
  RecordTable* table = GetDataSet();
  if (table == nullptr || LastFilter.isEmpty()) return;
  findNext(*table, true);
}

void DocumentWindow::findNext(RecordTable& table, bool askAtEnd) {
  int row = -1;
  try {
    // On a table without one of the fields (the other page of a return window) nothing matches.
    if (const auto conditions = ToTableConditions(table, lastConditions_)) {
      row = table.Find(*conditions, table.CurrentRow() + 1);
      if (row < 0) {
        const int fromTop = table.Find(*conditions, 0);
        if (fromTop >= 0 && askAtEnd) {
          // Past the last match: said, and started again from the top only when asked.
          if (CurrentPrompter().MsgBox(
                  QStringLiteral("已查找到最后一条符合条件的记录，是否从头开始查找？"),
                  MsgKind::Question, MsgButtons::YesNo) != MsgResult::Yes)
            return;
        }
        row = fromTop;
      }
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
  setWindowTitle(IsModified() && !title_.isEmpty() ? title_ + QStringLiteral(" *") : title_);
}

QMdiSubWindow* DocumentWindow::SubWindow() const {
  return qobject_cast<QMdiSubWindow*>(parentWidget());
}

bool DocumentWindow::CloseQuery() {
  if (!IsModified()) return true;
  const MsgResult answer = CurrentPrompter().MsgBox(
      QStringLiteral("是否保存对 %1 的修改？").arg(title_.isEmpty() ? windowTitle() : title_),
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

bool DocumentWindow::OpenDocument(const QString& fileName) {
  const FileOutcome outcome = Doc().Open(fileName, &FileProgress());
  ShowNotices(outcome.Notices);
  return outcome.Ok();
}

bool DocumentWindow::SaveDocument(const QString& fileName) {
  const FileOutcome outcome = Doc().Save(fileName, &FileProgress());
  ShowNotices(outcome.Notices);
  return outcome.Ok();
}

}  // namespace ordal
