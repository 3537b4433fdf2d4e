#pragma once

#include "documents/document_window.h"
#include "records/file_kind.h"
#include "records/record_table.h"
#include "reports/layout_report.h"
#include "text/gbk.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;

namespace ordal {

class RecordGrid;

// The base of the two return windows: a read-only answer of the bank with the succeeded
// records on the page "成功" and the failed ones on "失败", each page a grid over a table of
// its own. The active page's table is the one find, sort and the status bar work on; the
// status bar follows the page at once. The pages are the document's two tables; a subclass
// lays out its header with cbCnvNbr and EditCnvNam in it, calls AddPages, and shows the
// opened document's header in Opened.
class ReturnPagesWindow : public DocumentWindow {
  Q_OBJECT
 public:
  ~ReturnPagesWindow() override;

  bool HasData() override;
  RecordTable* GetDataSet() override;
  int GetRecordCount() override;
  // Reads a return file of this window's kind into both tables; on success shows the
  // header, the first record of each table and the page "成功".
  bool DoOpen(const QString& fileName) override;
  // Sorts the active page and, when chosen, the other page alike; a first field the other
  // page lacks (one only the failed records have) leaves that page in its order.
  bool DoSort() override;

  // The page "成功" (0) or "失败" (1).
  bool IsSuccPageActive() const;
  // What the print command prints: the active page's records, under the kind's text with the
  // page's name.
  ReturnRecords ActiveRecords() const;
  QString ActiveReportTitle();
  void ShowPage(int page);

  RecordTable& SuccTable() { return succ_; }
  RecordTable& FailTable() { return fail_; }
  RecordGrid* SuccGrid() const { return succGrid_; }
  RecordGrid* FailGrid() const { return failGrid_; }

  QComboBox* cbCnvNbr = nullptr;    // the file's agreement number, its only item
  QLineEdit* EditCnvNam = nullptr;  // that agreement's description in the registry
  QTabWidget* PageControl1 = nullptr;

 protected:
  enum Page { kSuccPage = 0, kFailPage = 1 };

  ReturnPagesWindow(FileKind kind, QWidget* parent);

  // The two pages, "成功" first, below the header.
  void AddPages(QVBoxLayout* layout);
  // A read succeeded: show the document's header.
  virtual void Opened() = 0;
  // The page became active (also when it already was); the base tells the main window.
  virtual void PageChanged(int page);
  // The agreement box holds `number` alone; the description box its description, empty
  // when it is not registered (or the registry cannot be read, which is said).
  void ShowAgreement(const GbkString& number);

  // A pick list that shows its choice and takes neither clicks, keys nor the focus.
  static void MakeReadOnly(QComboBox* box);
  static void MakeReadOnly(QLineEdit* edit);
  static void SetBold(QWidget* widget);

  RecordTable& succ_;  // the document's pages
  RecordTable& fail_;

 private:
  void pageControlChanged(int page);

  FileKind kind_;
  RecordGrid* succGrid_ = nullptr;
  RecordGrid* failGrid_ = nullptr;
};

}  // namespace ordal
