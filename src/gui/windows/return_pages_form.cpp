/*
 * Shared base of the return windows with a succeeded and a failed page. The constructor makes only
 * the agreement boxes; AddPages creates the tabs and grids and must have run before anything that
 * asks for the active page, since PageControl1 is used there unchecked. DoOpen reads the file into
 * both tables, passes the reader to Opened for the window's own header and totals, and then shows
 * the first page.
 */
#include "windows/return_pages_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "datafiles/standard_file.h"
#include "records/pick_list.h"
#include "registry/agreement_registry.h"
#include "text/ordal_error.h"
#include "ui/prompter.h"
#include "windows/port_commands.h"
#include "windows/record_grid.h"

namespace ordal {

// The two boxes are created here but put into no layout; placing them is left to the derived
// window.
TReturnPagesForm::TReturnPagesForm(FileKind kind, QWidget* parent)
    : TFormChild(parent), kind_(kind) {
  cbCnvNbr = new QComboBox(this);
  cbCnvNbr->setObjectName(QStringLiteral("cbCnvNbr"));
  SetBold(cbCnvNbr);
  MakeReadOnly(cbCnvNbr);
  EditCnvNam = new QLineEdit(this);
  EditCnvNam->setObjectName(QStringLiteral("EditCnvNam"));
  SetBold(EditCnvNam);
  MakeReadOnly(EditCnvNam);
}

TReturnPagesForm::~TReturnPagesForm() {
  // The grids go with the widgets, after the tables: detach them first.
  if (succGrid_ != nullptr) succGrid_->SetTable(nullptr);
  // The null checks cover a window destroyed without AddPages having run.
  if (failGrid_ != nullptr) failGrid_->SetTable(nullptr);
}

// Adds the tabs at the end of the caller's layout with stretch 1, so they take the height left by
// the header rows above.
void TReturnPagesForm::AddPages(QVBoxLayout* layout) {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  succGrid_ = new TWenroDBGrid(PageControl1);
  succGrid_->setObjectName(QStringLiteral("gridSucc"));
  succGrid_->SetTable(&succ_);
  succGrid_->SetUpColumns();
  failGrid_ = new TWenroDBGrid(PageControl1);
  failGrid_->setObjectName(QStringLiteral("gridFail"));
  failGrid_->SetTable(&fail_);
  failGrid_->SetUpColumns();
  PageControl1->addTab(succGrid_, QStringLiteral("成功"));
  PageControl1->addTab(failGrid_, QStringLiteral("失败"));
  layout->addWidget(PageControl1, 1);
  // Connecting after the tabs are added keeps the handler from running during construction,
  // because the first addTab() already emits currentChanged.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TReturnPagesForm::pageControlChanged);
}

void TReturnPagesForm::MakeReadOnly(QComboBox* box) {
  box->setFocusPolicy(Qt::NoFocus);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TReturnPagesForm::MakeReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
}

void TReturnPagesForm::SetBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

bool TReturnPagesForm::IsSuccPageActive() const {
  return PageControl1->currentIndex() == kSuccPage;
}

// Runs the page handler in either case: directly when the page is already current, as
// setCurrentIndex() would then emit nothing, and otherwise through the signal.
void TReturnPagesForm::ShowPage(int page) {
  if (PageControl1->currentIndex() == page) {
    pageControlChanged(page);
  } else {
    PageControl1->setCurrentIndex(page);
  }
}

void TReturnPagesForm::pageControlChanged(int page) { PageChanged(page); }

// The status bar shows the new page's count and totals at once.
void TReturnPagesForm::PageChanged(int /*page*/) { NotifyDocumentState(); }

bool TReturnPagesForm::HasData() {
  RecordTable* table = GetDataSet();
  return table->IsOpen() && table->RecordCount() > 0;
}

RecordTable* TReturnPagesForm::GetDataSet() { return IsSuccPageActive() ? &succ_ : &fail_; }

int TReturnPagesForm::GetRecordCount() { return GetDataSet()->RecordCount(); }

// The path must be of the kind given to the constructor; another kind returns false before the
// tables are read into.
bool TReturnPagesForm::DoOpen(const QString& fileName) {
  TFormChild::DoOpen(fileName);
  if (FileKindOfPath(fileName) != kind_) return false;
  FileName = fileName;
  TStandardFileOpr op;
  {
    // Both scopes end with the inner block, so they cover the read but not the status test or the
    // moves to the first record.
    ControlsDisabledScope quietSucc(&succ_);
    ControlsDisabledScope quietFail(&fail_);
    op.PrimaryTable = &succ_;
    op.SecondaryTable = &fail_;
    op.FileName = FileName;
    op.FileKind = kind_;
    op.Read();
  }
  if (op.Status != kStatusOk) return false;

  // Runs only after a successful read, while the reader still holds its results, and before
  // ShowPage() announces the state, so totals set in Opened are in place by then.
  Opened(op);
  succ_.First();
  fail_.First();
  SetTitle(FileName);
  ShowPage(kSuccPage);
  return true;
}

// The box gets its number from the file, not from the registry. If the lookup throws, the user is
// told and the description is set to empty, which also replaces that of a file opened before.
void TReturnPagesForm::ShowAgreement(const GbkString& number) {
  PickList agreements;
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
  EditCnvNam->setCursorPosition(0);
}

// Both tables are passed, whichever page is active.
bool TReturnPagesForm::DoExportExcel() { return ExportExcelFrom(&succ_, &fail_, kind_); }

// The base call comes first, and the other page is sorted only if it returned true. A first field
// found on one page only, such as zCprAmt, leaves the other page untouched and still counts as
// success.
bool TReturnPagesForm::DoSort() {
  if (!TFormChild::DoSort()) return false;
  RecordTable* other = IsSuccPageActive() ? &fail_ : &succ_;
  // zCprAmt and zErrTxt exist only on the failed page: the succeeded page keeps its order
  // rather than falling back to the natural one.
  if (!SortInfo.FirstField.isEmpty() && other->FieldIndex(SortInfo.FirstField) < 0) return true;
  ApplySort(other);
  return true;
}

}  // namespace ordal
