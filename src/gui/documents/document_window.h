#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "datafiles/document.h"
#include "records/currency.h"
#include "records/record_table.h"
#include "widgets/search_types.h"

class QMdiSubWindow;

namespace ordal {

class HeaderValues;
class PortFormat;
class RecordGrid;
class RecordHistory;
struct PortCommand;
class RecordTable;

// Which of the document windows a DocumentWindow is; the main window enables its commands by it.
enum class WindowKind { Unknown, Payroll, PayrollReturn, BatchOpening, BatchReturn };

// The base of the document windows: one per open file, shown inside the main window's
// document area. It holds the Document it shows (file name, state, records and totals come
// from it), asks to save changes on closing, and declares one operation per main-window
// command. The base implements find, find next and sort for any document that names its
// record table; the rest are defaults to override.
//
// A subclass marks the document modified and calls NotifyDocumentState() whenever its
// records or file state change; the totals follow the records by themselves.
class DocumentWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DocumentWindow(QWidget* parent = nullptr);
  ~DocumentWindow() override;

  Document& Doc() { return document_; }
  const Document& Doc() const { return document_; }
  const QString& FileName() const { return document_.FileName(); }
  bool IsNewFile() const { return document_.IsNew(); }
  bool IsModified() const { return document_.IsModified(); }
  void SetModified(bool modified) { document_.SetModified(modified); }
  // The amount the status bar shows: the document's amount total.
  virtual Currency TotalAmount() const { return document_.Totals().Amount; }

  QString LastFilter;
  ordal::SearchConditions SearchConditions;
  IndexInfo SortInfo;

  virtual WindowKind WindowClass() const { return WindowKind::Unknown; }

  // The operations the main window's commands call. Those returning bool report whether
  // something changed (the main window then refreshes the document state); false also when
  // the person cancelled.
  virtual bool HasData();
  virtual QString GetKindText();
  virtual RecordTable* GetDataSet();
  virtual int GetRecordCount();
  virtual QString GetSummaryText();
  virtual bool DoAdd();
  virtual bool DoModify();
  virtual bool DoDelete();
  virtual bool DoClear();
  virtual bool DoCheck();
  virtual bool DoOpen(const QString& fileName);
  virtual bool DoSave();
  virtual void DoPrint();
  // The import and export commands of every format (FormatRegistry): the file and options
  // are asked for, then the format reads into the document or writes it. False when the
  // format does not take the document's kind.
  bool ImportWith(const PortFormat& format, const PortCommand& command);
  bool ExportWith(const PortFormat& format, const PortCommand& command);
  // The registry's command of that name (its menu entry's object name).
  bool RunPortCommand(const QString& name);
  // An import delivered the header values its format reads (agreement, currency, period).
  virtual void TakeImportedHeader(const HeaderValues& /*values*/) {}
  virtual void DoSearch();
  virtual void DoSearchNext();
  virtual bool DoSort();
  // 检查本批数据 and 与上期比较: the data windows list what the whole-batch check finds and
  // what changed since an earlier batch; nothing changes in the document.
  virtual bool CanCheckBatch() const { return false; }
  virtual bool CanCompareBatch() const { return false; }
  virtual void DoCheckBatch() {}
  virtual void DoCompareBatch() {}

  // Undo and redo of the records' changes (every change a window makes between BeginChange
  // and EndChange). The modified mark comes back with the records: undoing to the saved
  // state clears it, unless something besides the records changed since.
  virtual bool DoUndo();
  virtual bool DoRedo();
  bool CanUndo() const;
  bool CanRedo() const;
  QString UndoText() const;  // "撤销添加" ...; "撤销" when there is nothing to undo
  QString RedoText() const;
  // Copy puts the grid's selected records on the clipboard (tab-separated text and an HTML
  // table, with the titles); paste takes rows from it through the import review. Only the
  // windows that name their grid and the kind of their records (ClipboardKind) do either.
  virtual bool DoCopy();
  virtual bool DoPaste();
  virtual RecordGrid* GetGrid() { return nullptr; }
  // The least size that still shows the whole header and a few rows of the grid; tiling
  // gives no window less.
  QSize UsefulSize();
  virtual int ClipboardKind() { return -1; }

  // One undo step of the records, named by the command (添加, 删除 ...). Steps nest: the
  // outermost one counts.
  void BeginChange(const QString& label);
  // Ends the step; when it changed records, the document is marked modified and told.
  void EndChange();
  // A file was read into the window: nothing before can be undone, and that is the saved
  // state.
  void ForgetChanges();
  // The document was written as it stands. A save that wrote the records in another order
  // than the file had (a sorted order, or the natural one again) is an undo step of its own.
  void ChangesSaved();
  // Something besides the records changed (a header field): no undo clears the mark now.
  void NoteOtherChange();

  // The payroll windows reload their agreement pick lists after the agreements changed.
  virtual void RefreshAgreements() {}

  // May the window close? Asks whether to save its changes (是 saves, 否 drops them, 取消
  // keeps the window); true at once when nothing changed.
  bool CloseQuery();

  // "新文件", "有改动" or empty.
  QString GetFileStateText() const;
  // Applies SortInfo to the table as the index "MyIndex", or the natural order.
  void ApplySort(RecordTable* table);

  // The caption: the application title, then the document's own title, with "*" while the
  // document has unsaved changes.
  void SetTitle(const QString& title);
  QString Title() const { return title_; }

  // The document-area window that holds this one; nullptr before it is placed.
  QMdiSubWindow* SubWindow() const;

  // The find and sort dialogs behind DoSearch and DoSort: ShowSearchDialog and
  // ShowIndexDialog unless replaced (tests put scripted answers in their place; an empty
  // function restores the dialog).
  using SearchDialogFn = std::function<bool(RecordTable&, ordal::SearchConditions&)>;
  using IndexDialogFn = std::function<bool(RecordTable&, IndexInfo&)>;
  static void ReplaceSearchDialog(SearchDialogFn dialog);
  static void ReplaceIndexDialog(IndexDialogFn dialog);

 signals:
  // Queued to the main window: recompute every command.
  void WindowActivated();
  // The records, totals or file state changed.
  void DocumentStateChanged();
  // The grid asks for a main-window command by its name (actAdd, actModify ...).
  void CommandRequested(const QString& command);

 public slots:
  void NotifyDocumentState();

 protected:
  // A window of a document of that kind, with the kind's empty tables.
  DocumentWindow(FileKind kind, QWidget* parent);

  // Deletes the grid's selected records (the current one without a grid) after one question
  // that names their count, or the record's name when it is one. One undo step.
  bool DeleteSelected(const QString& nameField);
  // Hands the grid's requests (keys, double click, context menu) to the main window's
  // commands, so that they run as the menu's do.
  void ConnectGrid(RecordGrid* grid);
  // Opens or saves the document under the progress dialog and then tells the clerk what the
  // reader or writer had to say, whatever the outcome. True when it succeeded.
  bool OpenDocument(const QString& fileName);
  bool SaveDocument(const QString& fileName);

  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Searches with LastFilter's conditions from the record after the current one, wrapping to
  // the first; tells the person when nothing matches. With askAtEnd, going past the last
  // match is said and done only when the person agrees.
  void findNext(RecordTable& table, bool askAtEnd);
  void watchSubWindow();
  RecordHistory* history();
  // Undoes or redoes one step; the sort choice and the modified mark follow the records.
  void stepHistory(bool (RecordHistory::*step)());
  // The records' order as the file last read or written has it.
  void noteFileOrder();

  Document document_;
  QString title_;
  ordal::SearchConditions lastConditions_;  // those LastFilter shows
  QMdiSubWindow* watched_ = nullptr;
  std::unique_ptr<RecordHistory> history_;  // after document_: it goes first
  int changeDepth_ = 0;
  // The order the document's file has; its rows fit the records while the history's change
  // serial is still fileOrderSerial_.
  RecordTable::Order fileOrder_;
  uint64_t fileOrderSerial_ = 0;
};

}  // namespace ordal
