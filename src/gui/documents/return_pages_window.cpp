/*
 * Shows a bank return as two grids over the document's two tables and directs every page-dependent
 * command to the table of the active tab. GetDataSet makes that choice from the tab index, so
 * AddPages must have run before anything asks for data, a count or a title. DoOpen reads the file,
 * lets the subclass fill its header through Opened, then goes to the succeeded page. Page changes
 * arrive through pageControlChanged, which passes them to the virtual PageChanged.
 */
#include "documents/return_pages_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "records/pick_list.h"
#include "registry/agreement_registry.h"
#include "text/ordal_error.h"
#include "widgets/prompter.h"
#include "widgets/record_grid.h"

namespace ordal {

// succ_ and fail_ are references into the document owned by the base, so they can be bound only
// after DocumentWindow is constructed. The two header controls are created here but placed by the
// subclass.
ReturnPagesWindow::ReturnPagesWindow(FileKind kind, QWidget* parent)
    : DocumentWindow(kind, parent), succ_(Doc().Table(0)), fail_(Doc().Table(1)), kind_(kind) {
  cbCnvNbr = new QComboBox(this);
  cbCnvNbr->setObjectName(QStringLiteral("cbCnvNbr"));
  SetBold(cbCnvNbr);
  MakeReadOnly(cbCnvNbr);
  EditCnvNam = new QLineEdit(this);
  EditCnvNam->setObjectName(QStringLiteral("EditCnvNam"));
  SetBold(EditCnvNam);
  MakeReadOnly(EditCnvNam);
}

ReturnPagesWindow::~ReturnPagesWindow() {
  // The grids go with the widgets, after the tables: detach them first.
  if (succGrid_ != nullptr) succGrid_->SetTable(nullptr);
  // The pointers stay null in a window whose AddPages was never called.
  if (failGrid_ != nullptr) failGrid_->SetTable(nullptr);
}

void ReturnPagesWindow::AddPages(QVBoxLayout* layout) {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  succGrid_ = new RecordGrid(PageControl1);
  succGrid_->setObjectName(QStringLiteral("gridSucc"));
  succGrid_->SetTable(&succ_);
  succGrid_->SetUpColumns();
  failGrid_ = new RecordGrid(PageControl1);
  failGrid_->setObjectName(QStringLiteral("gridFail"));
  failGrid_->SetTable(&fail_);
  failGrid_->SetUpColumns();
  PageControl1->addTab(succGrid_, QStringLiteral("成功"));
  PageControl1->addTab(failGrid_, QStringLiteral("失败"));
  layout->addWidget(PageControl1, 1);
  // Connected last: the first addTab already makes that tab current and emits currentChanged,
  // which would otherwise call PageChanged in a half-built window.
  connect(PageControl1, &QTabWidget::currentChanged, this, &ReturnPagesWindow::pageControlChanged);
}

// QComboBox has no read-only mode. Refusing focus and letting mouse events through has that effect
// without the grey look of a disabled box.
void ReturnPagesWindow::MakeReadOnly(QComboBox* box) {
  box->setFocusPolicy(Qt::NoFocus);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// ClickFocus keeps the field out of the Tab order but still lets its text be selected and copied
// with the mouse.
void ReturnPagesWindow::MakeReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
}

void ReturnPagesWindow::SetBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

bool ReturnPagesWindow::IsSuccPageActive() const {
  return PageControl1->currentIndex() == kSuccPage;
}

ReturnRecords ReturnPagesWindow::ActiveRecords() const {
  return IsSuccPageActive() ? ReturnRecords::Succeeded : ReturnRecords::Failed;
}

QString ReturnPagesWindow::ActiveReportTitle() {
  return GetKindText() + (IsSuccPageActive() ? QStringLiteral("(成功)") : QStringLiteral("(失败)"));
}

// setCurrentIndex emits nothing when the index stays the same, so the handler is called directly
// then; either way PageChanged runs once.
void ReturnPagesWindow::ShowPage(int page) {
  if (PageControl1->currentIndex() == page) {
    pageControlChanged(page);
  } else {
    PageControl1->setCurrentIndex(page);
  }
}

void ReturnPagesWindow::pageControlChanged(int page) { PageChanged(page); }

// The status bar shows the new page's count and totals at once.
void ReturnPagesWindow::PageChanged(int /*page*/) { NotifyDocumentState(); }

bool ReturnPagesWindow::HasData() {
  RecordTable* table = GetDataSet();
  return table->IsOpen() && table->RecordCount() > 0;
}

RecordTable* ReturnPagesWindow::GetDataSet() { return IsSuccPageActive() ? &succ_ : &fail_; }

int ReturnPagesWindow::GetRecordCount() { return GetDataSet()->RecordCount(); }

bool ReturnPagesWindow::DoOpen(const QString& fileName) {
  // The kind is checked before anything is read, so a file of another kind leaves the window as it
  // was.
  if (FileKindOfPath(fileName) != kind_) return false;
  if (!OpenDocument(fileName)) return false;

  Opened();
  succ_.First();
  fail_.First();
  SetTitle(FileName());
  ShowPage(kSuccPage);
  return true;
}

void ReturnPagesWindow::ShowAgreement(const GbkString& number) {
  PickList agreements;
  // The list starts empty, so the number becomes its only item and the selected one.
  SelectOrAddItem(agreements, FromGbk(number));
  cbCnvNbr->clear();
  cbCnvNbr->addItems(agreements.items);
  cbCnvNbr->setCurrentIndex(agreements.selected);
  GbkString description;
  try {
    description = GetCnvList().DescriptionOf(number);
  } catch (const OrdalError& error) {
    // The return is readable without the registry; only its description is missing.
    CurrentPrompter().MsgBox(error.message(), MsgKind::Error, MsgButtons::Ok);
  }
  EditCnvNam->setText(FromGbk(description));
  // Shows the beginning of a long description instead of its end.
  EditCnvNam->setCursorPosition(0);
}

// The base sorts the active page first; if it returns false, the other page is not touched. For
// example, sorting the failed page by zErrTxt finds no such field in succ_, so the index is
// negative and the method returns true with succ_ unsorted.
bool ReturnPagesWindow::DoSort() {
  if (!DocumentWindow::DoSort()) return false;
  RecordTable* other = IsSuccPageActive() ? &fail_ : &succ_;
  // zCprAmt and zErrTxt exist only on the failed page: the succeeded page keeps its order
  // rather than falling back to the natural one.
  if (!SortInfo.FirstField.isEmpty() && other->FieldIndex(SortInfo.FirstField) < 0) return true;
  ApplySort(other);
  return true;
}

}  // namespace ordal
