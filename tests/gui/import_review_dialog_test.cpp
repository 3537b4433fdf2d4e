// The review of an import: the counts, the problem table with its filter, sort, copy and
// Excel export, the two choices, and the double click that shows a row.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "feedback/source_place.h"
#include "formats/import_problem_filter.h"
#include "formats/import_review_dialog.h"
#include "scripted_prompter.h"
#include "shell_modal.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

// Rows and columns count from 1, with the column turned into sheet letters: Cell(10, 2) is B10,
// and Cell(3, 27) is AA3 because Z is column 26.
SourcePlace Cell(int row, int column, const char* title) {
  return SourcePlace{ExcelCellName(row, column), row, QString::fromUtf8(title), QString()};
}

// Places whose text order differs from their sheet order: C2 < AA3 < B7 < B10.
ImportReport Report(int taken = 1992) {
  // The problems go in out of sheet order (B10, AA3, B7, C2), so the order the tests expect cannot
  // be the order of adding.
  ImportReport report;
  report.AddError(Cell(10, 2, "账号"), QStringLiteral("6222021001123456789"),
                  QStringLiteral("数字单元格最多只能保存15位数字，请把该列设置为文本格式"));
  // The tab inside the original value is there for the copy test, where a raw tab would split the
  // cell in two.
  report.AddWarning(Cell(3, 27, "户名"), QStringLiteral("王\t明"), QStringLiteral("王明"),
                    QStringLiteral("户名中的空白已去掉"));
  report.AddLeftOut(Cell(7, 2, "金额"), QStringLiteral("金额为空，该行未导入"));
  report.AddError(Cell(2, 3, "金额"), QStringLiteral("abc"), QStringLiteral("金额\"abc\"不是数字"));
  // The count taken is set apart from the problems, so Report(0) still holds all four problems but
  // has nothing to import.
  report.SetTaken(taken, Currency::Parse("12345.6"));
  return report;
}

// The places the view shows, top to bottom.
QStringList ShownPlaces(const ImportReviewDialog& d) {
  // Reads through the filter model and not the report, so the list reflects both the severity
  // chosen and the current sort.
  QStringList places;
  for (int r = 0; r < d.Filter()->rowCount(); ++r)
    places.append(d.Filter()->index(r, 0).data().toString());
  return places;
}

// Copied text starts with this line, whether some rows or all rows are taken.
const QString kHeading = QStringLiteral("位置\t列\t原值\t导入后\t类别\t说明\n");

// The import itself is the test: python3 ends with a non-zero code when the module is missing.
// waitForFinished also returns false when the program cannot be started, so a machine without
// Python gives false here too.
bool HaveOpenpyxl() {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

class ImportReviewDialogTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // Qt Test runs init and cleanup around every test function and every data row, so no dialog test
  // sees prompts queued by another.
  void init() { Begin({.configFolder = false}); }
  void cleanup() { End(); }

  void countsStandAtTheTop() {
    // Declared before the dialog and so destroyed after it; the tests here keep this order
    // wherever a dialog is built on a report.
    const ImportReport report = Report();
    ImportReviewDialog d(report);
    // Report() has 1992 records and a total of 12345.6, shown with thousands separators and two
    // decimals. The three other counts add up to the four problems.
    QCOMPARE(d.lblSummary->text(),
             QStringLiteral("可导入 1,992 笔，合计 12,345.60；错误 2 笔；警告 1 笔；未导入 1 行"));
    QCOMPARE(d.lblSummary->text(), report.Summary());
    // isHidden is asked because the dialog is not shown yet: isVisible would be false for every
    // label in it.
    QVERIFY(d.lblNothing->isHidden());
    QCOMPARE(d.btnOk->text(), QStringLiteral("导入正确的记录"));
    QCOMPARE(d.btnCancel->text(), QStringLiteral("取消"));
    QCOMPARE(d.grid->model()->columnCount(), 6);
    QStringList titles;
    for (int c = 0; c < 6; ++c)
      titles.append(d.grid->model()->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(titles, (QStringList{"位置", "列", "原值", "导入后", "类别", "说明"}));
  }

  // The row names double as the texts expected in the severity box, so a renamed entry has to be
  // renamed here too.
  void filterBySeverity_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("places");
    QTest::newRow("全部") << 0 << QStringList{"C2", "AA3", "B7", "B10"};
    QTest::newRow("错误") << 1 << QStringList{"C2", "B10"};
    QTest::newRow("警告") << 2 << QStringList{"AA3"};
    QTest::newRow("未导入") << 3 << QStringList{"B7"};
  }

  void filterBySeverity() {
    QFETCH(int, entry);
    QFETCH(QStringList, places);
    const ImportReport report = Report();
    ImportReviewDialog d(report);
    QCOMPARE(d.cbSeverity->count(), 4);
    QCOMPARE(d.cbSeverity->itemText(entry), QString::fromUtf8(QTest::currentDataTag()));
    d.cbSeverity->setCurrentIndex(entry);
    QCOMPARE(ShownPlaces(d), places);
    // Going back to the first entry must bring all four rows back, which shows that filtering
    // removes nothing from the model.
    d.cbSeverity->setCurrentIndex(0);
    QCOMPARE(ShownPlaces(d).size(), 4);
  }

  // The place sorts by row, then column: not as text (which would give AA3, B10, B7, C2).
  void sortByPlace() {
    const ImportReport report = Report();
    ImportReviewDialog d(report);
    QCOMPARE(ShownPlaces(d), (QStringList{"C2", "AA3", "B7", "B10"}));
    d.grid->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(ShownPlaces(d), (QStringList{"B10", "B7", "AA3", "C2"}));
    // Severities from the worst; equal ones keep their place order.
    d.grid->sortByColumn(0, Qt::AscendingOrder);
    // The earlier sort by place matters: the two errors, C2 and B10, tie on severity and must come
    // out in that order, ahead of the warning and the row left out.
    d.grid->sortByColumn(4, Qt::AscendingOrder);
    QCOMPARE(ShownPlaces(d), (QStringList{"C2", "B10", "AA3", "B7"}));
    // A click on the header sorts too.
    const QHeaderView* header = d.grid->horizontalHeader();
    d.resize(1000, 600);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The click goes to the viewport, since that is the widget of a header view that receives
    // mouse events. Ten pixels into the section keeps clear of the edge, where a press would start
    // resizing the column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), 0);
    const QStringList once = ShownPlaces(d);
    // Either direction passes: the point is that the click sorts by place, not which way it turns
    // first.
    QVERIFY(once == (QStringList{"C2", "AA3", "B7", "B10"}) ||
            once == (QStringList{"B10", "B7", "AA3", "C2"}));
  }

  void copyTakesTheSelectionOrAll() {
    const ImportReport report = Report();
    ImportReviewDialog d(report);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // An error has no imported value, so two tabs stand together and the columns after them keep
    // their position. The quotes are copied as they are, not doubled.
    const QString c2 = QStringLiteral("C2\t金额\tabc\t\t错误\t金额\"abc\"不是数字\n");
    // The tab in the original value comes out as a space; left alone it would make a seventh
    // column when pasted.
    const QString aa3 = QStringLiteral("AA3\t户名\t王 明\t王明\t警告\t户名中的空白已去掉\n");
    const QString b7 = QStringLiteral("B7\t金额\t\t\t未导入\t金额为空，该行未导入\n");
    const QString b10 = QStringLiteral(
        "B10\t账号\t6222021001123456789\t\t错误\t数字单元格最多只能保存15位数字，请把该列设置为文本"
        "格式\n");
    // Nothing selected: every row shown.
    d.btnCopy->click();
    QCOMPARE(QApplication::clipboard()->text(), kHeading + c2 + aa3 + b7 + b10);
    // Selected rows in the order shown, through Ctrl+C.
    d.grid->selectionModel()->select(d.Filter()->index(2, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 2 is selected before row 0, so the expected C2, B7 can only come from the order of the
    // view and not from the order of selecting.
    d.grid->selectionModel()->select(d.Filter()->index(0, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    d.grid->setFocus();
    // Emptied first, or the text left by the button above could be mistaken for what Ctrl+C
    // copied.
    QApplication::clipboard()->clear();
    QTest::keyClick(d.grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), kHeading + c2 + b7);
    // The filter limits what "all" is.
    d.grid->clearSelection();
    d.cbSeverity->setCurrentIndex(1);
    QCOMPARE(d.CopyText(), kHeading + c2 + b10);
  }

  void exportWritesTheRowsShown() {
    if (!HaveOpenpyxl()) QSKIP("/usr/bin/python3 with openpyxl is not installed");
    const ImportReport report = Report();
    ImportReviewDialog d(report);
    d.cbSeverity->setCurrentIndex(1);
    d.grid->sortByColumn(0, Qt::DescendingOrder);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("问题.xlsx"));
    // The scripted prompter answers the save dialog with this path, so it has to be queued before
    // the click.
    prompter_->QueueFile(file);
    d.btnExport->click();
    QCOMPARE(prompter_->AskedFilters(), QStringList{QStringLiteral("Excel文件(*.xlsx)|*.xlsx")});
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("问题清单已导出到 ") + file});
    QProcess p;
    // Python reads the workbook independently of the code that wrote it and prints what it found
    // as JSON. openpyxl counts rows from 1, so ws[1] is the heading and ws[2] the first problem.
    // With -c, the file name arrives as sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps({"title": ws.title,
                  "rows": [[c.value for c in r] for r in ws.iter_rows()],
                  "formats": [c.number_format for c in ws[2]],
                  "bold": [bool(c.font.b) for c in ws[1]]}, ensure_ascii=False))
)"),
                                                 file});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QJsonObject book = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    QCOMPARE(book["title"].toString(), QStringLiteral("导入问题"));
    const QJsonArray rows = book["rows"].toArray();
    // The heading and the two errors; the warning and the row left out are filtered away and must
    // not be written.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].toArray().toVariantList(),
             (QVariantList{"位置", "列", "原值", "导入后", "类别", "说明"}));
    QCOMPARE(rows[1].toArray()[0].toString(), QStringLiteral("B10"));
    // The long account stays a text of all its digits.
    QCOMPARE(rows[1].toArray()[2].toString(), QStringLiteral("6222021001123456789"));
    QCOMPARE(rows[1].toArray()[4].toString(), QStringLiteral("错误"));
    QCOMPARE(rows[2].toArray()[0].toString(), QStringLiteral("C2"));
    QCOMPARE(rows[2].toArray()[5].toString(), QStringLiteral("金额\"abc\"不是数字"));
    // "@" is the number format Excel uses for text. Without it, editing the cell could turn the 19
    // digits into a number, which keeps only 15.
    QCOMPARE(book["formats"].toArray()[2].toString(), QStringLiteral("@"));
    QVERIFY(book["bold"].toArray()[0].toBool());
  }

  void exportSaysWhyNot_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("xls") << "问题.xls"
                         << "问题清单是 .xlsx 格式的工作簿，不能保存为 %1，请使用扩展名 .xlsx。";
    // The message is compared by its start only, because the reason after the colon depends on the
    // system.
    QTest::newRow("no folder") << "无此目录/问题.xlsx"
                               << "无法导出问题清单到 %1：";
  }

  void exportSaysWhyNot() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    const ImportReport report = Report();
    ImportReviewDialog d(report);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    prompter_->QueueFile(file);
    d.ExportToExcel();
    QCOMPARE(prompter_->ShownTexts().size(), 1);
    QVERIFY2(prompter_->ShownTexts()[0].startsWith(message.arg(file)),
             qPrintable(prompter_->ShownTexts()[0]));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
    QVERIFY(!QFile::exists(file));
    // Cancelling the file dialog says nothing.
    prompter_->Clear();
    prompter_->QueueFile(std::nullopt);
    d.ExportToExcel();
    QVERIFY(prompter_->ShownTexts().isEmpty());
  }

  void buttonsFollowWhatThereIs() {
    {
      const ImportReport report = Report(0);
      ImportReviewDialog d(report);
      QVERIFY(!d.btnOk->isEnabled());
      QVERIFY(!d.lblNothing->isHidden());
      QVERIFY(d.btnCancel->isEnabled());
      QVERIFY(d.btnCopy->isEnabled());
      QVERIFY(d.btnExport->isEnabled());
      // 确定 cannot be reached another way either.
      d.accept();
      QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    ImportReport warningsOnly;
    warningsOnly.AddWarning(Cell(3, 2, "账号"), QStringLiteral("6222-0210"),
                            QStringLiteral("62220210"), QStringLiteral("账号中的空格和横线已去掉"));
    warningsOnly.SetTaken(1, Currency::Parse("1"));
    ImportReviewDialog d(warningsOnly);
    QVERIFY(d.btnOk->isEnabled());
    // A filter that shows nothing leaves nothing to copy or export.
    d.cbSeverity->setCurrentIndex(1);
    QVERIFY(!d.btnCopy->isEnabled());
    QVERIFY(!d.btnExport->isEnabled());
    d.cbSeverity->setCurrentIndex(2);
    QVERIFY(d.btnCopy->isEnabled());
    QVERIFY(d.btnExport->isEnabled());
  }

  void doubleClickShowsTheRow() {
    const ImportReport report = Report();
    ImportReviewDialog d(report);
    QList<SourcePlace> shown;
    // Stores the place of the problem handed over, so that the checks below can tell which row was
    // meant.
    d.SetShowRow([&shown](const ImportProblem& p) { shown.append(p.where); });
    QVERIFY(!d.lblHint->isHidden());
    d.grid->sortByColumn(0, Qt::DescendingOrder);
    d.resize(1000, 600);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // In descending order the rows are B10, B7, AA3, C2, so row 1 is B7; a wrong mapping from view
    // to report would give another place. The rectangle is taken after the dialog is shown, when
    // the table has its final layout.
    const QRect second = d.grid->visualRect(d.Filter()->index(1, 5));
    // A double click is a press and release followed by a second press read as a double one.
    QTest::mouseClick(d.grid->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(d.grid->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].place, QStringLiteral("B7"));
    QCOMPARE(shown[0].row, 7);
    QCOMPARE(shown[0].column, QStringLiteral("金额"));
  }

  void reviewAnswersWhetherToImport_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("imports");
    QTest::newRow("import") << "btnOk" << true;
    QTest::newRow("cancel") << "btnCancel" << false;
    QTest::newRow("escape") << "" << false;
  }

  void reviewAnswersWhetherToImport() {
    QFETCH(QString, button);
    QFETCH(bool, imports);
    const ImportReport report = Report();
    // Registered before Review is called, because Review does not return until the dialog has been
    // closed. An empty button name stands for the Escape key.
    ordal::testing::WhenShown<ImportReviewDialog>([button](ImportReviewDialog* d) {
      if (button.isEmpty())
        QTest::keyClick(d->grid, Qt::Key_Escape);
      else
        d->findChild<QPushButton*>(button)->click();
    });
    QCOMPARE(ImportReviewDialog::Review(report), imports);
  }

  // Enter in the table does not import behind the clerk's back.
  void enterDoesNotImport() {
    const ImportReport report = Report();
    ImportReviewDialog d(report);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.grid->setFocus();
    // A QDialog passes an unhandled Enter to its default button, which would close it with an
    // answer; the table must keep the key.
    QTest::keyClick(d.grid, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
  }
};

QTEST_MAIN(ImportReviewDialogTest)
#include "import_review_dialog_test.moc"
