#include "documents/batch_return_window.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/batch_opening_record_dialog.h"
#include "records/batch_display.h"
#include "records/header_values.h"
#include "records/layouts.h"
#include "reports/batch_return_report.h"
#include "text/gbk.h"
#include "widgets/masked_text.h"
#include "widgets/record_grid.h"

namespace ordal {

namespace {

QLabel* rowLabel(const QString& text, const QColor& colour, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

BatchReturnWindow::BatchReturnWindow(QWidget* parent) : ReturnPagesWindow(kBatchReturn, parent) {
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

  cbCnvNbr->setMinimumWidth(160);
  grid->addWidget(rowLabel(QStringLiteral("协议号:"), green, cbCnvNbr, header), 0, 0);
  grid->addWidget(cbCnvNbr, 0, 1);
  grid->addWidget(rowLabel(QStringLiteral("协议说明:"), green, EditCnvNam, header), 0, 2);
  grid->addWidget(EditCnvNam, 0, 3, 1, 3);

  const auto newEdit = [header](const char* name) {
    auto* edit = new QLineEdit(header);
    edit->setObjectName(QLatin1String(name));
    MakeReadOnly(edit);
    return edit;
  };
  EditBthNbr = newEdit("EditBthNbr");
  EditOpnDat = new DateMaskEdit(header);
  EditOpnDat->setObjectName(QStringLiteral("EditOpnDat"));
  MakeReadOnly(EditOpnDat);
  EditOpnBrn = newEdit("EditOpnBrn");
  grid->addWidget(rowLabel(QStringLiteral("批次:"), blue, EditBthNbr, header), 1, 0);
  grid->addWidget(EditBthNbr, 1, 1);
  grid->addWidget(rowLabel(QStringLiteral("开户日期:"), blue, EditOpnDat, header), 1, 2);
  grid->addWidget(EditOpnDat, 1, 3);
  grid->addWidget(rowLabel(QStringLiteral("开户网点:"), blue, EditOpnBrn, header), 1, 4);
  grid->addWidget(EditOpnBrn, 1, 5);
  grid->setColumnStretch(5, 1);
  layout->addWidget(header);

  AddPages(layout);
}

QString BatchReturnWindow::GetKindText() { return QStringLiteral("批量开户银行返回数据文件"); }

QString BatchReturnWindow::GetSummaryText() { return BatchReturnSummaryText(GetRecordCount()); }

bool BatchReturnWindow::DoOpen(const QString& fileName) {
  if (!ReturnPagesWindow::DoOpen(fileName)) return false;
  SuccGrid()->setFocus();
  return true;
}

void BatchReturnWindow::DoPrint() {
  PrintBatchReturnReport(this, ActiveRecords(), ActiveReportTitle(), cbCnvNbr->currentText(),
                         EditBthNbr->text(), *GetDataSet(), EditOpnBrn->text(),
                         ShownMaskedText(EditOpnDat));
}

void BatchReturnWindow::Opened() {
  const HeaderValues& header = Doc().Header();
  // The description as the payroll return window shows it: from the registry, empty when the
  // number is not registered.
  ShowAgreement(header.Value("CnvNbr"));
  EditBthNbr->setText(FromGbk(header.Value("BthNbr")));
  EditOpnDat->SetDigits(OpeningDateDigits(header.Value("OpnDat")));
  EditOpnBrn->setText(FromGbk(header.Value("OpnBrn")));
  for (QLineEdit* edit : {EditBthNbr, EditOpnBrn}) edit->setCursorPosition(0);
}

}  // namespace ordal
