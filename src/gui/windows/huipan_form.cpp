/*
 * Shows one bank return file as two read-only tables, succeeded and failed records, each bound to
 * a grid on its own tab page. The constructor defines both tables before it builds the widgets,
 * since the grids are bound to them there. DoOpen reads the file into the two tables in a single
 * pass, then takes totals and header values from the reader and brings up the first page. The
 * active tab decides which table GetDataSet returns, so the record count and the test for data
 * follow it.
 */
#include "windows/huipan_form.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "datafiles/standard_file.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/layouts.h"
#include "records/pick_list.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "ui/prompter.h"
#include "windows/record_grid.h"

namespace ordal {

namespace {

// These are tab indexes, so they must match the order of the addTab() calls in buildForm.
enum Page { kSuccPage = 0, kFailPage = 1 };

// A header row on its colour, as the payroll data window has it.
QHBoxLayout* ColouredRow(QWidget* parent, const QColor& colour, QVBoxLayout* outer) {
  auto* row = new QFrame(parent);
  // A child widget paints its palette's Window colour only with auto-fill on; without this the row
  // would show its parent's background.
  row->setAutoFillBackground(true);
  QPalette palette = row->palette();
  palette.setColor(QPalette::Window, colour);
  row->setPalette(palette);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 5, 8, 5);
  layout->setSpacing(6);
  outer->addWidget(row);
  return layout;
}

// The layout is installed on the coloured frame, so parentWidget() is that frame, and addWidget()
// moves the box there from the form it was created on. A box with stretch 1 takes the spare width
// of its row.
void AddLabelled(QHBoxLayout* row, const QString& text, QWidget* box, int stretch = 0) {
  auto* label = new QLabel(text, row->parentWidget());
  label->setBuddy(box);
  row->addWidget(label);
  row->addWidget(box, stretch);
}

// A pick list that shows its choice and takes neither clicks, keys nor the focus.
void MakeReadOnly(QComboBox* box) {
  box->setFocusPolicy(Qt::NoFocus);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Click focus still lets the user select and copy the text, while Tab passes over the box.
void MakeReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
}

void SetBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

// Clearing comes first because addItems() appends. A selected index of -1 leaves the box without a
// choice.
void FillBox(QComboBox* box, const PickList& list) {
  box->clear();
  box->addItems(list.items);
  box->setCurrentIndex(list.selected);
}

}  // namespace

TFormHuiPan::TFormHuiPan(QWidget* parent) : TFormChild(parent) {
  DefineHuiPanTable(succ_, true);
  DefineHuiPanTable(fail_, false);
  buildForm();
}

TFormHuiPan::~TFormHuiPan() {
  // The grids go with the widgets, after the tables: detach them first.
  succGrid_->SetTable(nullptr);
  failGrid_->SetTable(nullptr);
}

void TFormHuiPan::buildForm() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  QHBoxLayout* row1 = ColouredRow(this, QColor(206, 236, 206), layout);
  cbCnvNbr = new QComboBox(this);
  cbCnvNbr->setObjectName(QStringLiteral("cbCnvNbr"));
  cbCnvNbr->setMinimumWidth(170);
  SetBold(cbCnvNbr);
  MakeReadOnly(cbCnvNbr);
  EditCnvNam = new QLineEdit(this);
  EditCnvNam->setObjectName(QStringLiteral("EditCnvNam"));
  SetBold(EditCnvNam);
  MakeReadOnly(EditCnvNam);
  AddLabelled(row1, QStringLiteral("协议号:"), cbCnvNbr);
  row1->addSpacing(12);
  AddLabelled(row1, QStringLiteral("协议说明:"), EditCnvNam, 1);

  QHBoxLayout* row2 = ColouredRow(this, QColor(210, 226, 246), layout);
  cbCcyNbr = new QComboBox(this);
  cbCcyNbr->setObjectName(QStringLiteral("cbCcyNbr"));
  cbCcyNbr->setMinimumWidth(150);
  cbCcyNbr->addItems(CurrencyItems());
  MakeReadOnly(cbCcyNbr);
  EditYear = new QLineEdit(this);
  EditYear->setObjectName(QStringLiteral("EditYear"));
  // The mask supplies the slash, so the digits 202401 show as 2024/01; positions without a digit
  // show an underscore.
  EditYear->setInputMask(QStringLiteral("9999/99;_"));
  EditYear->setFixedWidth(EditYear->fontMetrics().horizontalAdvance(QStringLiteral("0000/00")) +
                          24);
  MakeReadOnly(EditYear);
  EditPayRmk = new QLineEdit(this);
  EditPayRmk->setObjectName(QStringLiteral("EditPayRmk"));
  MakeReadOnly(EditPayRmk);
  AddLabelled(row2, QStringLiteral("货币:"), cbCcyNbr);
  row2->addSpacing(12);
  AddLabelled(row2, QStringLiteral("代发年月:"), EditYear);
  row2->addSpacing(12);
  AddLabelled(row2, QStringLiteral("公共摘要:"), EditPayRmk, 1);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  succGrid_ = new TWenroDBGrid(PageControl1);
  succGrid_->setObjectName(QStringLiteral("gridSucc"));
  succGrid_->SetTable(&succ_);
  failGrid_ = new TWenroDBGrid(PageControl1);
  failGrid_->setObjectName(QStringLiteral("gridFail"));
  failGrid_->SetTable(&fail_);
  PageControl1->addTab(succGrid_, QStringLiteral("成功"));
  PageControl1->addTab(failGrid_, QStringLiteral("失败"));
  layout->addWidget(PageControl1, 1);
  // Connected last on purpose: adding the first tab already changes the current index from -1 to
  // 0, and the handler would otherwise run in the middle of construction.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TFormHuiPan::PageControl1Change);
}

bool TFormHuiPan::IsSuccPageActive() const { return PageControl1->currentIndex() == kSuccPage; }

// Guarantees that the page handler runs. setCurrentIndex() emits nothing when the index stays the
// same, as when a file is opened with the first page already showing, so that case calls the
// handler directly.
void TFormHuiPan::ShowPage(int page) {
  if (PageControl1->currentIndex() == page) {
    PageControl1Change(page);
  } else {
    PageControl1->setCurrentIndex(page);
  }
}

// Only the succeeded page sets TotalAmount. The failed page has two totals of its own, which
// GetSummaryText reads directly, and leaves TotalAmount as it was.
void TFormHuiPan::PageControl1Change(int page) {
  if (page == kSuccPage) TotalAmount = SuccTotal;
  NotifyDocumentState();
}

// Answers for the active page alone: with 3 succeeded and 0 failed records it is true on the first
// page and false on the second.
bool TFormHuiPan::HasData() {
  RecordTable* table = GetDataSet();
  return table->IsOpen() && table->RecordCount() > 0;
}

QString TFormHuiPan::GetKindText() { return QStringLiteral("代发代扣银行返回数据文件"); }

RecordTable* TFormHuiPan::GetDataSet() { return IsSuccPageActive() ? &succ_ : &fail_; }

int TFormHuiPan::GetRecordCount() { return GetDataSet()->RecordCount(); }

// The first arg() fills %1, the lowest marker; the two-string overload then fills %2 and %3 in one
// step.
QString TFormHuiPan::GetSummaryText() {
  if (IsSuccPageActive()) return TFormChild::GetSummaryText();
  return QStringLiteral("总笔数: %1  成功金额: %2  原始金额: %3")
      .arg(fail_.RecordCount())
      .arg(FailTransactedTotal.ToDisplay(), FailOriginalTotal.ToDisplay());
}

// A path of another kind is refused before the tables are read into, and totals, header and title
// are taken over only after a read that ended with kStatusOk.
bool TFormHuiPan::DoOpen(const QString& fileName) {
  TFormChild::DoOpen(fileName);
  if (FileKindOfPath(fileName) != kPayrollReturn) return false;
  FileName = fileName;
  TStandardFileOpr op;
  {
    // The inner block limits both scopes to the setup and Read(). They have ended before the
    // status is tested, so neither is still active on the early return or when First() and
    // ShowPage() run.
    ControlsDisabledScope quietSucc(&succ_);
    ControlsDisabledScope quietFail(&fail_);
    op.PrimaryTable = &succ_;
    op.SecondaryTable = &fail_;
    op.FileName = FileName;
    op.FileKind = kPayrollReturn;
    op.Read();
  }
  if (op.Status != kStatusOk) return false;

  // The totals must be in place before ShowPage(), whose handler copies SuccTotal into TotalAmount
  // and announces the document state.
  SuccTotal = op.AmountTotal;
  FailTransactedTotal = op.TransactedTotal;
  FailOriginalTotal = op.OriginalTotal;
  TotalAmount = SuccTotal;
  fillHeader(op.HeaderValues());
  succ_.First();
  fail_.First();
  SetTitle(FileName);
  ShowPage(kSuccPage);
  return true;
}

void TFormHuiPan::fillHeader(const HeaderValues& header) {
  const GbkString number = header.Value("CnvNbr");
  // The list starts empty and the registry is not asked for it, so the file's own number is shown
  // even if the registry does not know it.
  PickList agreements;
  SelectOrAddItem(agreements, FromGbk(number));
  FillBox(cbCnvNbr, agreements);
  GbkString description;
  try {
    description = GetCnvList().DescriptionOf(number);
  } catch (const OrdalError& error) {
    // The return is readable without the registry; only its description is missing.
    CurrentPrompter().MsgBox(error.message(), MsgKind::Error, MsgButtons::Ok);
  }
  // After an error the description is still empty, so this also removes the text of a file opened
  // earlier in the window.
  EditCnvNam->setText(FromGbk(description));

  // The full currency list serves only to find the item for the header's code; the box then gets
  // that one text as its sole item, at index 0.
  PickList currencies{CurrencyItems(), -1};
  SelectCodeItem(currencies, FromGbk(header.Value("CcyNbr")));
  FillBox(cbCcyNbr, PickList{{currencies.SelectedText()}, 0});

  EditYear->setText(FromGbk(header.Value("Date")));
  EditPayRmk->setText(FromGbk(header.Value("PayRmk")));
  // setText() leaves the cursor at the end, which would scroll a long remark to its tail; this
  // shows its beginning.
  EditPayRmk->setCursorPosition(0);
}

// A false result from the base call ends the method before the other page is touched. After a sort
// of the failed page by zErrTxt, FieldIndex() is negative for the succeeded table and that table
// is left alone. An empty first field is not treated as missing and goes on to ApplySort().
bool TFormHuiPan::DoSort() {
  if (!TFormChild::DoSort()) return false;
  RecordTable* other = IsSuccPageActive() ? &fail_ : &succ_;
  // zCprAmt and zErrTxt exist only on the failed page: the succeeded page keeps its order
  // rather than falling back to the natural one.
  if (!SortInfo.FirstField.isEmpty() && other->FieldIndex(SortInfo.FirstField) < 0) return true;
  ApplySort(other);
  return true;
}

}  // namespace ordal
