/*
 * Shows what changed between two batches of records and passes the same result on to a workbook or
 * a printed page. Recompute is the one path that produces it: it takes the percentage from the
 * box, lets comparison_ compare the two tables and refills both lists. The report and the workbook
 * read comparison_ and not the widgets, so they agree with the last Recompute. cell() gives the
 * text of a change for the list, the report and the detail sheet alike, so the three cannot drift
 * apart. A double-click on a change turns its record number back into a row for goTo_.
 */
#include "dialogs/batch_comparison_dialog.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "porting/xlsx_writer.h"
#include "records/currency.h"
#include "text/gbk.h"
#include "widgets/export_outcome.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"

namespace ordal {

namespace {

// The order is a contract: fill, ReportHtml and the summary sheet write the title, the count and
// the two sums by position under these headings.
QStringList groupColumns() {
  return {QStringLiteral("类别"), QStringLiteral("人数"), QStringLiteral("本期金额"),
          QStringLiteral("上期金额")};
}

// The parent owns the table. With editing off, a double-click opens no editor and is free to mean
// "go to the record".
QTableWidget* newTable(QWidget* parent, const QStringList& titles, const char* name) {
  auto* t = new QTableWidget(0, int(titles.size()), parent);
  t->setObjectName(QLatin1String(name));
  t->setHorizontalHeaderLabels(titles);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

// The caller must hand the item to a table with setItem, which takes ownership of it.
QTableWidgetItem* item(const QString& text, bool number = false) {
  auto* i = new QTableWidgetItem(text);
  if (number) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return i;
}

}  // namespace

// The positions match the cases of cell(). Column 1 is also read back by the double-click handler,
// and fill right-aligns columns 1, 4 and 7, so moving a column means changing all of these.
QStringList BatchComparisonDialog::ChangeColumns() {
  return {QStringLiteral("类别"),     QStringLiteral("记录"),    QStringLiteral("户名"),
          QStringLiteral("账号"),     QStringLiteral("金额"),    QStringLiteral("上期户名"),
          QStringLiteral("上期账号"), QStringLiteral("上期金额")};
}

BatchComparisonDialog::BatchComparisonDialog(const RecordTable& earlier, const RecordTable& current,
                                             const QString& earlierName, QWidget* parent)
    : DialogBase(parent), earlier_(earlier), current_(current), earlierName_(earlierName) {
  SetHeading(QStringLiteral("与上期比较"));
  LetGrow();
  QWidget* area = ContentArea();
  auto* box = new QVBoxLayout(area);
  box->setContentsMargins(0, 0, 0, 0);

  lblSource =
      new QLabel(QStringLiteral("上期文件: %1").arg(QDir::toNativeSeparators(earlierName)), area);
  box->addWidget(lblSource);
  auto* tools = new QHBoxLayout;
  auto* lblPercent = new QLabel(QStringLiteral("金额变化超过(%):"), area);
  editPercent = new QDoubleSpinBox(area);
  editPercent->setObjectName(QStringLiteral("editPercent"));
  editPercent->setRange(0, 10000);
  editPercent->setDecimals(1);
  editPercent->setValue(30);
  lblPercent->setBuddy(editPercent);
  btnExport = NewButton(QStringLiteral("导出到Excel..."), "btnExport", area);
  btnPrint = NewButton(QStringLiteral("打印..."), "btnPrint", area);
  tools->addWidget(lblPercent);
  tools->addWidget(editPercent);
  tools->addStretch(1);
  tools->addWidget(btnExport);
  tools->addWidget(btnPrint);
  box->addLayout(tools);

  groups = newTable(area, groupColumns(), "groups");
  // The groups keep to seven default row heights at most; the height left over goes to the
  // changes, which have the stretch.
  groups->setMaximumHeight(groups->verticalHeader()->defaultSectionSize() * 7);
  box->addWidget(groups);
  changes = newTable(area, ChangeColumns(), "changes");
  changes->setMinimumSize(860, 320);
  box->addWidget(changes, 1);

  btnOk->hide();
  btnCancel->setText(QStringLiteral("关闭"));
  // Connected only after the starting value was set and both tables exist. An earlier connection
  // would run Recompute from setValue(30), while groups and changes are still null.
  connect(editPercent, &QDoubleSpinBox::valueChanged, this, [this] { Recompute(); });
  connect(btnExport, &QPushButton::clicked, this, &BatchComparisonDialog::ExportToExcel);
  connect(btnPrint, &QPushButton::clicked, this, &BatchComparisonDialog::Print);
  // Column 1 holds the record number counted from one, so "5" goes to row 4. A change without a
  // record in this batch has an empty cell there, which toInt reads as 0, and the double-click
  // does nothing.
  connect(changes, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    const QTableWidgetItem* first = changes->item(row, 1);
    const int record = first ? first->text().toInt() : 0;
    if (goTo_ && record > 0) goTo_(record - 1);
  });
  // The first comparison is started by hand, as no signal has reached Recompute yet.
  Recompute();
}

// The percentage must be set before Compare, which works with it, and fill must come last, as it
// only shows what comparison_ holds.
void BatchComparisonDialog::Recompute() {
  comparison_.amountPercent = editPercent->value();
  comparison_.Compare(earlier_, current_);
  fill();
}

// A negative row or earlierRow means that the change has no record on that side. Its number and
// amount are then left empty, so that a missing record does not look like one with an amount of
// zero. Row 0 is shown as record 1.
QString BatchComparisonDialog::cell(const PayeeChange& c, int column) const {
  switch (column) {
    case 0:
      return BatchComparison::TitleOf(c.kind);
    case 1:
      return c.row >= 0 ? QString::number(c.row + 1) : QString();
    case 2:
      return FromGbk(c.name);
    case 3:
      return FromGbk(c.account);
    case 4:
      return c.row >= 0 ? c.amount.ToDisplay() : QString();
    case 5:
      return FromGbk(c.earlierName);
    case 6:
      return FromGbk(c.earlierAccount);
    case 7:
      return c.earlierRow >= 0 ? c.earlierAmount.ToDisplay() : QString();
  }
  return {};
}

void BatchComparisonDialog::fill() {
  // The rows must exist before setItem can place anything in them. There is one row per kind, in
  // the order of the enumeration, including groups with a count of zero.
  groups->setRowCount(kPayeeChangeKinds);
  for (int k = 0; k < kPayeeChangeKinds; ++k) {
    const ComparisonGroup& g = comparison_.Group(PayeeChangeKind(k));
    groups->setItem(k, 0, item(BatchComparison::TitleOf(PayeeChangeKind(k))));
    groups->setItem(k, 1, item(QString::number(g.count), true));
    groups->setItem(k, 2, item(g.amount.ToDisplay(), true));
    groups->setItem(k, 3, item(g.earlierAmount.ToDisplay(), true));
  }
  const std::vector<PayeeChange>& list = comparison_.Changes();
  // Fewer rows than before delete their old items, and setItem replaces those in the rows that
  // stay, so nothing of an earlier percentage is left.
  changes->setRowCount(int(list.size()));
  for (int r = 0; r < int(list.size()); ++r)
    for (int c = 0; c < int(ChangeColumns().size()); ++c)
      changes->setItem(r, c, item(cell(list[size_t(r)], c), c == 1 || c == 4 || c == 7));
}

QString BatchComparisonDialog::ReportHtml() const {
  QString html = QStringLiteral("<h3>与上期比较</h3><p>上期文件: %1；金额变化超过 %2%</p>")
                     .arg(QDir::toNativeSeparators(earlierName_).toHtmlEscaped())
                     .arg(comparison_.amountPercent);
  html += QStringLiteral("<table border=1 cellspacing=0 cellpadding=3><tr>");
  for (const QString& t : groupColumns()) html += QStringLiteral("<th>%1</th>").arg(t);
  html += QStringLiteral("</tr>");
  for (int k = 0; k < kPayeeChangeKinds; ++k) {
    const ComparisonGroup& g = comparison_.Group(PayeeChangeKind(k));
    html += QStringLiteral(
                "<tr><td>%1</td><td align=right>%2</td><td align=right>%3</td>"
                "<td align=right>%4</td></tr>")
                .arg(BatchComparison::TitleOf(PayeeChangeKind(k)))
                .arg(g.count)
                .arg(g.amount.ToDisplay(), g.earlierAmount.ToDisplay());
  }
  html += QStringLiteral("</table><br><table border=1 cellspacing=0 cellpadding=3><tr>");
  for (const QString& t : ChangeColumns()) html += QStringLiteral("<th>%1</th>").arg(t);
  html += QStringLiteral("</tr>");
  for (const PayeeChange& c : comparison_.Changes()) {
    html += QStringLiteral("<tr>");
    // Names and accounts come from the batch files and may hold "<" or "&", so each cell is
    // escaped before it enters the HTML.
    for (int col = 0; col < int(ChangeColumns().size()); ++col)
      html += QStringLiteral("<td>%1</td>").arg(cell(c, col).toHtmlEscaped());
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table>");
}

void BatchComparisonDialog::WriteWorkbook(const QString& fileName) const {
  XlsxWriter writer(fileName);
  const XlsxWriter::Style head{QStringLiteral("@"), true, true};
  const XlsxWriter::Style text{QStringLiteral("@"), false, true};
  const XlsxWriter::Style money{QStringLiteral("#,##0.00"), false, true};
  const int summary = writer.AddSheet(QStringLiteral("汇总"));
  const QStringList g = groupColumns();
  for (int c = 0; c < int(g.size()); ++c) {
    writer.SetColumn(summary, c, c == 0 ? 20 : 16, text);
    writer.WriteText(summary, 0, c, g[c], head);
  }
  // Row 0 has the headings, so kind k goes to row k + 1. Count and sums are written as numbers, so
  // that Excel can calculate with them, unlike the detail sheet.
  for (int k = 0; k < kPayeeChangeKinds; ++k) {
    const ComparisonGroup& group = comparison_.Group(PayeeChangeKind(k));
    writer.WriteText(summary, k + 1, 0, BatchComparison::TitleOf(PayeeChangeKind(k)), text);
    writer.WriteNumber(summary, k + 1, 1, group.count, XlsxWriter::Style{QString(), false, true});
    writer.WriteNumber(summary, k + 1, 2, group.amount.ToDouble(), money);
    writer.WriteNumber(summary, k + 1, 3, group.earlierAmount.ToDouble(), money);
  }
  const int detail = writer.AddSheet(QStringLiteral("明细"));
  const QStringList titles = ChangeColumns();
  for (int c = 0; c < int(titles.size()); ++c) {
    // Every cell is text, so that an account stays the digits it was.
    writer.SetColumn(detail, c, c == 0 ? 20 : 16, text);
    writer.WriteText(detail, 0, c, titles[c], head);
  }
  // Row 0 has the headings here too; the first change goes to row 1.
  int row = 1;
  for (const PayeeChange& change : comparison_.Changes()) {
    for (int c = 0; c < int(titles.size()); ++c)
      writer.WriteText(detail, row, c, cell(change, c), text);
    ++row;
  }
  // Commit comes last, when both sheets are complete.
  writer.Commit();
}

// A cancelled file question or a blank name ends the export without a message. Otherwise
// WriteAndTell gets the writing as a function, together with the texts for failure and success.
void BatchComparisonDialog::ExportToExcel() {
  const std::optional<QString> chosen =
      CurrentPrompter().AskSaveFile(QStringLiteral("Excel文件(*.xlsx)|*.xlsx"),
                                    QDir::home().filePath(QStringLiteral("与上期比较.xlsx")));
  if (!chosen || chosen->trimmed().isEmpty()) return;
  WriteAndTell(
      *chosen, [this](const QString& fileName) { WriteWorkbook(fileName); },
      QStringLiteral("无法导出到 %1：%2"), QStringLiteral("比较结果已导出到 %1"));
}

void BatchComparisonDialog::Print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle(QStringLiteral("打印预览"));
  // The preview asks for the pages again whenever it has to redraw them, for instance after a
  // change of paper or orientation. The document is therefore built inside the handler and laid
  // out for the printer it is given.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
    QTextDocument doc;
    doc.setHtml(ReportHtml());
    doc.print(p);
  });
  preview.exec();
}

}  // namespace ordal
