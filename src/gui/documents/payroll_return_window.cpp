/*
 * Shows a bank's payroll answer read-only: two header rows above the pages of succeeded and failed
 * records. Opened fills the header from the loaded document, while the DBF route reads the two
 * record tables directly and leaves the boxes empty. The status bar and the printout then draw on
 * those tables, the document's totals and the boxes as shown.
 */
#include "documents/payroll_return_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "documents/header_rows.h"
#include "formats/port_file_choice.h"
#include "porting/dbf_return.h"
#include "records/header_values.h"
#include "records/layouts.h"
#include "records/pick_list.h"
#include "reports/payroll_return_report.h"
#include "text/gbk.h"
#include "widgets/masked_text.h"
#include "widgets/progress_dialog.h"

namespace ordal {

namespace {

void FillBox(QComboBox* box, const PickList& list) {
  box->clear();
  box->addItems(list.items);
  box->setCurrentIndex(list.selected);
}

}  // namespace

PayrollReturnWindow::PayrollReturnWindow(QWidget* parent)
    : ReturnPagesWindow(kPayrollReturn, parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // The agreement boxes of this row already exist when the body runs; only the boxes of the second
  // row are made here.
  QHBoxLayout* row1 = AddColouredRow(this, QColor(206, 236, 206), layout);
  cbCnvNbr->setMinimumWidth(170);
  AddLabelled(row1, QStringLiteral("协议号:"), cbCnvNbr);
  row1->addSpacing(12);
  AddLabelled(row1, QStringLiteral("协议说明:"), EditCnvNam, 1);

  QHBoxLayout* row2 = AddColouredRow(this, QColor(210, 226, 246), layout);
  cbCcyNbr = new QComboBox(this);
  cbCcyNbr->setObjectName(QStringLiteral("cbCcyNbr"));
  cbCcyNbr->setMinimumWidth(150);
  cbCcyNbr->addItems(CurrencyItems());
  MakeReadOnly(cbCcyNbr);
  EditYear = new QLineEdit(this);
  EditYear->setObjectName(QStringLiteral("EditYear"));
  // The slash belongs to the mask, so digits set as 202403 come out as 2024/03.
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

  AddPages(layout);
}

QString PayrollReturnWindow::GetKindText() { return QStringLiteral("代发代扣银行返回数据文件"); }

QString PayrollReturnWindow::GetSummaryText() {
  // The succeeded page keeps the general summary; otherwise the count comes from the failed table
  // and the two amounts from the document's totals.
  if (IsSuccPageActive()) return DocumentWindow::GetSummaryText();
  const DocumentTotals totals = Doc().Totals();
  return QStringLiteral("总笔数: %1  成功金额: %2  原始金额: %3")
      .arg(fail_.RecordCount())
      .arg(totals.Transacted.ToDisplay(), totals.Original.ToDisplay());
}

void PayrollReturnWindow::DoPrint() {
  PrintPayrollReturnReport(this, ActiveRecords(), ActiveReportTitle(), cbCnvNbr->currentText(),
                           EditCnvNam->text(), *GetDataSet(), EditPayRmk->text(),
                           ShownMaskedText(EditYear), cbCcyNbr->currentText());
}

bool PayrollReturnWindow::OpenOldDBFReturn() {
  const std::optional<DbfFormat::ReturnPair> pair = ChooseDbfReturnPair();
  if (!pair) return false;
  DbfReturnDocument document;
  {
    // Both guards cover the read and the step after it, end on the early return too, and are gone
    // before the cursors move.
    ControlsDisabledScope quietSucc(&succ_);
    ControlsDisabledScope quietFail(&fail_);
    if (!OpenDbfReturn(*pair, succ_, fail_, document, &FileProgress())) return false;
    ZeroMissingTransacted(fail_);
  }
  // An opened return, not a new document; the header stays empty, the pair has none.
  Doc().SetNew(false);
  succ_.First();
  fail_.First();
  SetTitle(QStringLiteral("DBF格式银行返回文件"));
  ShowPage(kSuccPage);
  return true;
}

void PayrollReturnWindow::Opened() {
  const HeaderValues& header = Doc().Header();
  ShowAgreement(header.Value("CnvNbr"));

  // The code is looked up in the full currency list, starting from no selection. The box is then
  // refilled with the resulting text alone, so the other currencies are no longer in it after
  // opening.
  PickList currencies{CurrencyItems(), -1};
  SelectCodeItem(currencies, FromGbk(header.Value("CcyNbr")));
  FillBox(cbCcyNbr, PickList{{currencies.SelectedText()}, 0});

  EditYear->setText(FromGbk(header.Value("Date")));
  EditPayRmk->setText(FromGbk(header.Value("PayRmk")));
  // Setting the text leaves the cursor at its end, which would show only the tail of a long
  // remark.
  EditPayRmk->setCursorPosition(0);
}

}  // namespace ordal
