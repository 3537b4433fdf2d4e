/*
 * Lets the clerk look through the problems of an import and decide whether the good records go in.
 * The report's problems pass into the problem model, through the filter and on to the grid;
 * copying and exporting go the other way, with shownRows turning view rows into problem-model rows
 * whose text is then read from the model. The number of importable records is taken at
 * construction and alone decides whether the import may be accepted.
 */
#include "formats/import_review_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "datafiles/port_format.h"
#include "feedback/import_problem.h"
#include "formats/import_problem_filter.h"
#include "formats/import_problem_model.h"
#include "porting/excel_format.h"
#include "porting/xlsx_writer.h"
#include "widgets/export_outcome.h"
#include "widgets/file_filters.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"

namespace ordal {

namespace {

// Grid widths in pixels, one for each model column in the order of its enum. WriteWorkbook divides
// them by 7 for the sheet, so 70 becomes 10.
constexpr int kColumnWidths[ImportProblemModel::kColumnCount] = {70, 110, 160, 120, 56, 320};

// A cell of a tab-separated line: its own tabs and line breaks would split it.
QString asTsvCell(QString text) {
  // Replaced one for one, so the text keeps its length and a CR LF pair becomes two spaces.
  for (QChar& c : text)
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  return text;
}

}  // namespace

ImportReviewDialog::ImportReviewDialog(const ImportReport& report, QWidget* parent)
    : DialogBase(parent), takenRecords_(report.TakenRecords()) {
  // The order matters: buildForm hands filter_ to the grid, and updateButtons needs the buttons
  // buildForm makes. Both models are children of the dialog, which deletes them.
  problems_ = new ImportProblemModel(report.Problems(), this);
  filter_ = new ImportProblemFilter(problems_, this);
  buildForm(report);
  updateButtons();
}

ImportReviewDialog::~ImportReviewDialog() = default;

void ImportReviewDialog::buildForm(const ImportReport& report) {
  SetHeading(QStringLiteral("导入数据检查"));
  LetGrow();

  QWidget* area = ContentArea();
  auto* box = new QVBoxLayout(area);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(6);

  lblSummary = new QLabel(report.Summary(), area);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->addWidget(lblSummary);

  lblNothing = new QLabel(QStringLiteral("没有可以导入的记录，请修正文件后重新导入。"), area);
  lblNothing->setObjectName(QStringLiteral("lblNothing"));
  QPalette red = lblNothing->palette();
  red.setColor(QPalette::WindowText, QColor(192, 0, 0));
  lblNothing->setPalette(red);
  lblNothing->setVisible(takenRecords_ <= 0);
  box->addWidget(lblNothing);

  auto* tools = new QHBoxLayout;
  tools->setSpacing(6);
  auto* show = new QLabel(QStringLiteral("显示:"), area);
  cbSeverity = new QComboBox(area);
  cbSeverity->setObjectName(QStringLiteral("cbSeverity"));
  // severityChosen goes by position: 0 for all, 1 Error, 2 Warning, 3 LeftOut. A change of order
  // here has to be made there too.
  cbSeverity->addItems({QStringLiteral("全部"), SeverityTitle(ProblemSeverity::Error),
                        SeverityTitle(ProblemSeverity::Warning),
                        SeverityTitle(ProblemSeverity::LeftOut)});
  show->setBuddy(cbSeverity);
  btnCopy = NewButton(QStringLiteral("复制"), "btnCopy", area);
  btnCopy->setToolTip(QStringLiteral("复制选中的行（未选中时复制全部显示的行）"));
  btnExport = NewButton(QStringLiteral("导出到Excel..."), "btnExport", area);
  tools->addWidget(show);
  tools->addWidget(cbSeverity);
  tools->addStretch(1);
  tools->addWidget(btnCopy);
  tools->addWidget(btnExport);
  box->addLayout(tools);

  grid = new QTableView(area);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setModel(filter_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setWordWrap(false);
  grid->setTextElideMode(Qt::ElideRight);
  grid->setAlternatingRowColors(true);
  grid->verticalHeader()->hide();
  // Fixed row heights: the view never measures the rows, however many there are.
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  QHeaderView* header = grid->horizontalHeader();
  header->setHighlightSections(false);
  // The header has sections to resize only once setModel has given the grid its columns.
  for (int c = 0; c < ImportProblemModel::kColumnCount; ++c)
    header->resizeSection(c, kColumnWidths[c]);
  header->setStretchLastSection(true);
  // Enabling sorting sorts at once by the header's indicator, so setting the indicator first makes
  // the table open in place order.
  header->setSortIndicator(ImportProblemModel::PlaceColumn, Qt::AscendingOrder);
  grid->setSortingEnabled(true);
  grid->installEventFilter(this);
  grid->setMinimumSize(860, 360);
  box->addWidget(grid, 1);

  lblHint = new QLabel(QStringLiteral("双击一行可查看该行的全部问题。"), area);
  lblHint->setObjectName(QStringLiteral("lblHint"));
  lblHint->hide();
  box->addWidget(lblHint);

  btnOk->setText(QStringLiteral("导入正确的记录"));
  btnCancel->setText(QStringLiteral("取消"));
  // QDialog presses its default button on Enter; with both flags off this button is not chosen for
  // that.
  btnOk->setDefault(false);
  btnOk->setAutoDefault(false);

  // Connected after the box is filled: the first item added moves the index from -1 to 0, which
  // would call severityChosen while the buttons it updates are still null.
  connect(cbSeverity, &QComboBox::currentIndexChanged, this, &ImportReviewDialog::severityChosen);
  connect(btnCopy, &QPushButton::clicked, this, &ImportReviewDialog::CopyToClipboard);
  connect(btnExport, &QPushButton::clicked, this, &ImportReviewDialog::ExportToExcel);
  connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!showRow_ || !index.isValid()) return;
    // The index comes from the filter, so its row counts only the sorted and filtered rows; it
    // must be mapped before it can pick a problem.
    showRow_(problems_->Problem(filter_->mapToSource(index).row()));
  });
  grid->setFocus();
}

void ImportReviewDialog::SetShowRow(ShowRow showRow) {
  // An empty function is allowed: the hint is then hidden and a double click does nothing.
  showRow_ = std::move(showRow);
  lblHint->setVisible(bool(showRow_));
}

bool ImportReviewDialog::Review(const ImportReport& report, ShowRow showRow, QWidget* parent) {
  ImportReviewDialog dialog(report, parent != nullptr ? parent : DialogOwner());
  dialog.SetShowRow(std::move(showRow));
  return dialog.exec() == QDialog::Accepted;
}

// The same condition enables btnOk in updateButtons; the two have to stay alike.
bool ImportReviewDialog::CheckOk() { return takenRecords_ > 0; }

void ImportReviewDialog::severityChosen(int entry) {
  switch (entry) {
    case 1:
      filter_->SetSeverity(ProblemSeverity::Error);
      break;
    case 2:
      filter_->SetSeverity(ProblemSeverity::Warning);
      break;
    case 3:
      filter_->SetSeverity(ProblemSeverity::LeftOut);
      break;
    default:
      filter_->SetSeverity(std::nullopt);
      break;
  }
  updateButtons();
}

// Copy and export follow the filter, while the import does not: choosing a severity without
// problems disables the first two and leaves btnOk as it was.
void ImportReviewDialog::updateButtons() {
  const bool any = filter_->rowCount() > 0;
  btnCopy->setEnabled(any);
  btnExport->setEnabled(any);
  btnOk->setEnabled(takenRecords_ > 0);
}

std::vector<int> ImportReviewDialog::shownRows(bool selectedOnly) const {
  std::vector<int> rows;
  if (selectedOnly) {
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    std::vector<int> viewRows;
    viewRows.reserve(size_t(selected.size()));
    for (const QModelIndex& index : selected) viewRows.push_back(index.row());
    // Qt promises no order for the selected rows. Sorting has to happen on view rows, before the
    // mapping: a selection of 5 and 2 comes out as 2, 5, the order on screen, whereas sorting the
    // mapped rows would give the report's order.
    std::sort(viewRows.begin(), viewRows.end());
    for (int r : viewRows) rows.push_back(filter_->ProblemRow(r));
    return rows;
  }
  const int count = filter_->rowCount();
  rows.reserve(size_t(count));
  for (int r = 0; r < count; ++r) rows.push_back(filter_->ProblemRow(r));
  return rows;
}

QString ImportReviewDialog::CopyText() const {
  std::vector<int> rows = shownRows(true);
  if (rows.empty()) rows = shownRows(false);
  QStringList cells;
  for (int c = 0; c < ImportProblemModel::kColumnCount; ++c)
    cells.append(ImportProblemModel::Title(c));
  QString text = cells.join(u'\t') + u'\n';
  for (int r : rows) {
    cells.clear();
    for (int c = 0; c < ImportProblemModel::kColumnCount; ++c)
      cells.append(asTsvCell(problems_->Text(r, c)));
    text += cells.join(u'\t') + u'\n';
  }
  return text;
}

void ImportReviewDialog::CopyToClipboard() {
  // The copy key reaches this through eventFilter even while btnCopy is disabled; without the test
  // an empty table would replace the clipboard with a bare heading line.
  if (filter_->rowCount() == 0) return;
  QApplication::clipboard()->setText(CopyText());
}

// Takes the rows that pass the filter, in view order, and ignores the selection, unlike CopyText.
void ImportReviewDialog::WriteWorkbook(const QString& fileName) const {
  XlsxWriter writer(fileName);
  const int sheet = writer.AddSheet(QStringLiteral("导入问题"));
  // Every cell is text, so that an account stays the digits it was.
  const XlsxWriter::Style head{QStringLiteral("@"), true, true};
  const XlsxWriter::Style cell{QStringLiteral("@"), false, true};
  for (int c = 0; c < ImportProblemModel::kColumnCount; ++c) {
    writer.SetColumn(sheet, c, kColumnWidths[c] / 7.0, XlsxWriter::Style{QStringLiteral("@")});
    writer.WriteText(sheet, 0, c, ImportProblemModel::Title(c), head);
  }
  // Sheet row 0 holds the titles.
  int row = 1;
  for (int r : shownRows(false)) {
    for (int c = 0; c < ImportProblemModel::kColumnCount; ++c)
      writer.WriteText(sheet, row, c, problems_->Text(r, c), cell);
    ++row;
  }
  writer.Commit();
}

void ImportReviewDialog::ExportToExcel() {
  if (filter_->rowCount() == 0) return;
  const QString suggested = QDir::home().filePath(QStringLiteral("导入问题清单.xlsx"));
  const std::optional<QString> chosen = CurrentPrompter().AskSaveFile(
      FilterEntryFor(ExcelFormat::Port().Filter(), QStringLiteral(".xlsx")), suggested);
  if (!chosen || chosen->trimmed().isEmpty()) return;
  const QString target = QDir::toNativeSeparators(*chosen);
  // Case is ignored, so "a.XLSX" passes; "a.csv" or a name without an extension gets the message
  // and nothing is written.
  if (!chosen->endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
    CurrentPrompter().MsgBox(
        QStringLiteral("问题清单是 .xlsx 格式的工作簿，不能保存为 %1，请使用扩展名 .xlsx。")
            .arg(target),
        MsgKind::Error, MsgButtons::Ok);
    return;
  }
  WriteAndTell(
      *chosen, [this](const QString& fileName) { WriteWorkbook(fileName); },
      QStringLiteral("无法导出问题清单到 %1：%2"), QStringLiteral("问题清单已导出到 %1"));
}

bool ImportReviewDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    CopyToClipboard();
    // Returning true ends the event here, so the table does not handle the copy key a second time
    // and put its own text on the clipboard.
    return true;
  }
  return DialogBase::eventFilter(watched, event);
}

}  // namespace ordal
