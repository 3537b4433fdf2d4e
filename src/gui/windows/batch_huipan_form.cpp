/*
 * A document window that shows a bank's batch return file as two tables, succeeded and failed
 * records, each in a grid on its own tab page. DoOpen reads the file into both tables at once,
 * then fills the header fields above the tabs and brings up the success page. The visible tab
 * decides which table GetDataSet returns, and with it the record count, the summary text and
 * HasData. The tables are defined before the grids are built on them, and the grids let go of them
 * before they are destroyed.
 */
#include "windows/batch_huipan_form.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "datafiles/standard_file.h"
#include "records/batch_display.h"
#include "records/file_kind.h"
#include "records/header_values.h"
#include "records/layouts.h"
#include "records/pick_list.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "ui/prompter.h"
#include "windows/batch_laipan_dialog.h"
#include "windows/record_grid.h"

namespace ordal {

namespace {

// The values are tab indexes and must match the order of the addTab calls in buildForm.
enum Page { kSuccPage = 0, kFailPage = 1 };

QLabel* rowLabel(const QString& text, const QColor& colour, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setBuddy(buddy);
  return label;
}

// A pick list that shows its choice and takes neither clicks, keys nor the focus.
void makeReadOnly(QComboBox* box) {
  box->setFocusPolicy(Qt::NoFocus);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Unlike the combo box, an edit still takes the focus on a click, so its text can be selected and
// copied, but Tab passes it by.
void makeReadOnly(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
}

void setBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

QLineEdit* newEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  makeReadOnly(edit);
  return edit;
}

}  // namespace

TFormBatchHuiPan::TFormBatchHuiPan(QWidget* parent) : TFormChild(parent) {
  // Both definitions must come before buildForm, where SetUpColumns takes titles and widths from
  // the table's layout.
  DefineBatchHuiPanTable(succ_, true);
  DefineBatchHuiPanTable(fail_, false);
  buildForm();
}

TFormBatchHuiPan::~TFormBatchHuiPan() {
  // The grids go with the widgets, after the tables: detach them first.
  succGrid_->SetTable(nullptr);
  failGrid_->SetTable(nullptr);
}

void TFormBatchHuiPan::buildForm() {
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
  setBold(cbCnvNbr);
  makeReadOnly(cbCnvNbr);
  EditCnvNam = newEdit("EditCnvNam", header);
  setBold(EditCnvNam);
  grid->addWidget(rowLabel(QStringLiteral("协议号:"), green, cbCnvNbr, header), 0, 0);
  grid->addWidget(cbCnvNbr, 0, 1);
  grid->addWidget(rowLabel(QStringLiteral("协议说明:"), green, EditCnvNam, header), 0, 2);
  grid->addWidget(EditCnvNam, 0, 3, 1, 3);

  EditBthNbr = newEdit("EditBthNbr", header);
  EditOpnDat = new TDateMaskEdit(header);
  EditOpnDat->setObjectName(QStringLiteral("EditOpnDat"));
  makeReadOnly(EditOpnDat);
  EditOpnBrn = newEdit("EditOpnBrn", header);
  grid->addWidget(rowLabel(QStringLiteral("批次:"), blue, EditBthNbr, header), 1, 0);
  grid->addWidget(EditBthNbr, 1, 1);
  grid->addWidget(rowLabel(QStringLiteral("开户日期:"), blue, EditOpnDat, header), 1, 2);
  grid->addWidget(EditOpnDat, 1, 3);
  grid->addWidget(rowLabel(QStringLiteral("开户网点:"), blue, EditOpnBrn, header), 1, 4);
  grid->addWidget(EditOpnBrn, 1, 5);
  grid->setColumnStretch(5, 1);
  layout->addWidget(header);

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
  // Connected after the tabs are added, because the first addTab already moves the current index
  // from -1 to 0 and would run the slot while the form is still being built.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TFormBatchHuiPan::PageControl1Change);
}

bool TFormBatchHuiPan::IsSuccPageActive() const {
  return PageControl1->currentIndex() == kSuccPage;
}

// The tab widget emits currentChanged only when the index differs, so for the page already shown
// the slot is called directly; the document state is announced either way.
void TFormBatchHuiPan::ShowPage(int page) {
  if (PageControl1->currentIndex() == page) {
    PageControl1Change(page);
  } else {
    PageControl1->setCurrentIndex(page);
  }
}

// The status bar shows the new page's count at once.
void TFormBatchHuiPan::PageControl1Change(int /*page*/) { NotifyDocumentState(); }

// Judges the visible page alone: with 3 succeeded and no failed records it is true on the first
// tab and false on the second.
bool TFormBatchHuiPan::HasData() {
  RecordTable* table = GetDataSet();
  return table->IsOpen() && table->RecordCount() > 0;
}

QString TFormBatchHuiPan::GetKindText() { return QStringLiteral("批量开户银行返回数据文件"); }

RecordTable* TFormBatchHuiPan::GetDataSet() { return IsSuccPageActive() ? &succ_ : &fail_; }

int TFormBatchHuiPan::GetRecordCount() { return GetDataSet()->RecordCount(); }

QString TFormBatchHuiPan::GetSummaryText() { return BatchReturnSummaryText(GetRecordCount()); }

bool TFormBatchHuiPan::DoOpen(const QString& fileName) {
  TFormChild::DoOpen(fileName);
  if (FileKindOfPath(fileName) != kBatchReturn) return false;
  FileName = fileName;
  TStandardFileOpr op;
  {
    // The scopes cover the read alone; they are over before the status check and before First()
    // sets the current records.
    ControlsDisabledScope quietSucc(&succ_);
    ControlsDisabledScope quietFail(&fail_);
    op.PrimaryTable = &succ_;
    op.SecondaryTable = &fail_;
    op.FileName = FileName;
    op.FileKind = kBatchReturn;
    op.Read();
  }
  if (op.Status != kStatusOk) return false;

  fillHeader(op.HeaderValues());
  succ_.First();
  fail_.First();
  SetTitle(FileName);
  ShowPage(kSuccPage);
  succGrid_->setFocus();
  return true;
}

void TFormBatchHuiPan::fillHeader(const HeaderValues& header) {
  const GbkString number = header.Value("CnvNbr");
  PickList agreements;
  // The pick list is built from the file's number without asking the registry, so the registry
  // lookup below cannot affect it.
  SelectOrAddItem(agreements, FromGbk(number));
  cbCnvNbr->clear();
  cbCnvNbr->addItems(agreements.items);
  cbCnvNbr->setCurrentIndex(agreements.selected);
  // The description as the payroll return window shows it: from the registry, empty when the
  // number is not registered.
  GbkString description;
  // After an OrdalError the description stays empty and the remaining fields are still filled, so
  // DoOpen goes on to succeed.
  try {
    description = GetCnvList().DescriptionOf(number);
  } catch (const OrdalError& error) {
    // The return is readable without the registry; only its description is missing.
    CurrentPrompter().MsgBox(error.message(), MsgKind::Error, MsgButtons::Ok);
  }
  EditCnvNam->setText(FromGbk(description));
  EditBthNbr->setText(FromGbk(header.Value("BthNbr")));
  EditOpnDat->SetDigits(OpeningDateDigits(header.Value("OpnDat")));
  EditOpnBrn->setText(FromGbk(header.Value("OpnBrn")));
  // Setting a text leaves the cursor at its end, which scrolls a long one to its tail; position 0
  // shows the beginning.
  for (QLineEdit* edit : {EditCnvNam, EditBthNbr, EditOpnBrn}) edit->setCursorPosition(0);
}

bool TFormBatchHuiPan::DoSort() {
  if (!TFormChild::DoSort()) return false;
  RecordTable* other = IsSuccPageActive() ? &fail_ : &succ_;
  // A table that lacks the first sort field keeps its order, and the result is still true because
  // the base call succeeded. An empty FirstField skips this test and goes on to ApplySort.
  if (!SortInfo.FirstField.isEmpty() && other->FieldIndex(SortInfo.FirstField) < 0) return true;
  ApplySort(other);
  return true;
}

}  // namespace ordal
