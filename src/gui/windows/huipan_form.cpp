#include "windows/huipan_form.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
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

enum Page { kSuccPage = 0, kFailPage = 1 };

QLabel* RowLabel(const QString& text, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// A pick list that shows its choice and takes neither clicks, keys nor the focus.
void MakeReadOnly(QComboBox* box) {
  box->setFocusPolicy(Qt::NoFocus);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MakeReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
}

void SetBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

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

  auto* header = new QFrame(this);
  header->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(header);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  const QColor green(0, 128, 0);
  const QColor blue(0, 0, 160);

  cbCnvNbr = new QComboBox(header);
  cbCnvNbr->setObjectName(QStringLiteral("cbCnvNbr"));
  cbCnvNbr->setMinimumWidth(160);
  SetBold(cbCnvNbr);
  MakeReadOnly(cbCnvNbr);
  EditCnvNam = new QLineEdit(header);
  EditCnvNam->setObjectName(QStringLiteral("EditCnvNam"));
  SetBold(EditCnvNam);
  MakeReadOnly(EditCnvNam);
  grid->addWidget(RowLabel(QStringLiteral("协议号:"), green, header), 0, 0);
  grid->addWidget(cbCnvNbr, 0, 1);
  grid->addWidget(RowLabel(QStringLiteral("协议说明:"), green, header), 0, 2);
  grid->addWidget(EditCnvNam, 0, 3, 1, 3);

  cbCcyNbr = new QComboBox(header);
  cbCcyNbr->setObjectName(QStringLiteral("cbCcyNbr"));
  cbCcyNbr->addItems(CurrencyItems());
  MakeReadOnly(cbCcyNbr);
  EditYear = new QLineEdit(header);
  EditYear->setObjectName(QStringLiteral("EditYear"));
  EditYear->setInputMask(QStringLiteral("9999/99;_"));
  EditYear->setFixedWidth(EditYear->fontMetrics().horizontalAdvance(QStringLiteral("0000/00")) +
                          16);
  MakeReadOnly(EditYear);
  EditPayRmk = new QLineEdit(header);
  EditPayRmk->setObjectName(QStringLiteral("EditPayRmk"));
  MakeReadOnly(EditPayRmk);
  grid->addWidget(RowLabel(QStringLiteral("货币:"), blue, header), 1, 0);
  grid->addWidget(cbCcyNbr, 1, 1);
  grid->addWidget(RowLabel(QStringLiteral("代发年月:"), blue, header), 1, 2);
  grid->addWidget(EditYear, 1, 3);
  grid->addWidget(RowLabel(QStringLiteral("公共摘要:"), blue, header), 1, 4);
  grid->addWidget(EditPayRmk, 1, 5);
  grid->setColumnStretch(5, 1);
  layout->addWidget(header);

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
  connect(PageControl1, &QTabWidget::currentChanged, this, &TFormHuiPan::PageControl1Change);
}

bool TFormHuiPan::IsSuccPageActive() const { return PageControl1->currentIndex() == kSuccPage; }

void TFormHuiPan::ShowPage(int page) {
  if (PageControl1->currentIndex() == page) {
    PageControl1Change(page);
  } else {
    PageControl1->setCurrentIndex(page);
  }
}

void TFormHuiPan::PageControl1Change(int page) {
  if (page == kSuccPage) TotalAmount = SuccTotal;
  NotifyDocumentState();
}

bool TFormHuiPan::HasData() {
  RecordTable* table = GetDataSet();
  return table->IsOpen() && table->RecordCount() > 0;
}

QString TFormHuiPan::GetKindText() { return QStringLiteral("代发代扣银行返回数据文件"); }

RecordTable* TFormHuiPan::GetDataSet() { return IsSuccPageActive() ? &succ_ : &fail_; }

int TFormHuiPan::GetRecordCount() { return GetDataSet()->RecordCount(); }

QString TFormHuiPan::GetSummaryText() {
  if (IsSuccPageActive()) return TFormChild::GetSummaryText();
  return QStringLiteral("总笔数: %1  成功金额: %2  原始金额: %3")
      .arg(fail_.RecordCount())
      .arg(FailTransactedTotal.ToDisplay(), FailOriginalTotal.ToDisplay());
}

bool TFormHuiPan::DoOpen(const QString& fileName) {
  TFormChild::DoOpen(fileName);
  if (FileKindOfPath(fileName) != kPayrollReturn) return false;
  FileName = fileName;
  TStandardFileOpr op;
  {
    ControlsDisabledScope quietSucc(&succ_);
    ControlsDisabledScope quietFail(&fail_);
    op.PrimaryTable = &succ_;
    op.SecondaryTable = &fail_;
    op.FileName = FileName;
    op.FileKind = kPayrollReturn;
    op.Read();
  }
  if (op.Status != kStatusOk) return false;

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
  EditCnvNam->setText(FromGbk(description));

  PickList currencies{CurrencyItems(), -1};
  SelectCodeItem(currencies, FromGbk(header.Value("CcyNbr")));
  FillBox(cbCcyNbr, PickList{{currencies.SelectedText()}, 0});

  EditYear->setText(FromGbk(header.Value("Date")));
  EditPayRmk->setText(FromGbk(header.Value("PayRmk")));
  EditPayRmk->setCursorPosition(0);
}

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
