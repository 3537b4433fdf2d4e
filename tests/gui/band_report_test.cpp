// The band engine under the reports: page breaks of long tables, page numbers, the snapshot
// of the records, the PDF file and the preview.

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "records/code_tables.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/report_header.h"
#include "report_test_support.h"
#include "reports/batch_opening_report.h"
#include "reports/batch_return_report.h"
#include "reports/payroll_report.h"
#include "reports/payroll_return_report.h"
#include "text/ordal_error.h"
#include "text_bytes.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// The name of record i: unique, so that each record can be found once in the text.
QString nameOf(int i) { return u("客户") + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')); }

// One row ties a report to the table it prints. fileKind and firstTable together select the record
// layout, so the succeeded and failed returns share a file kind and differ in firstTable.
struct ReportCase {
  ReportKind kind;
  int fileKind;
  bool firstTable;
  const char* nameField;
  const char* amountField;  // nullptr when the report has no total
};

// longTables reads a row by the integer value of its kind, so the rows must stand in the order of
// the enum values. Other tests pick rows by fixed number, for example 2 for the failed payroll
// returns, so a new row belongs at the end.
const ReportCase kReports[] = {
    {ReportKind::LaiPan, kPayrollData, true, "xEacNam", "xTrxAmt"},
    {ReportKind::HuiPanSucc, kPayrollReturn, true, "zEacNam", "zTrxAmt"},
    {ReportKind::HuiPanFail, kPayrollReturn, false, "zEacNam", "zTrxAmt"},
    {ReportKind::BatchLaiPan, kBatchData, true, "XCLTNAM", "XTRXAMT"},
    {ReportKind::BatchHuiPanSucc, kBatchReturn, true, "zCltNam", nullptr},
    {ReportKind::BatchHuiPanFail, kBatchReturn, false, "zCltNam", nullptr},
};

// Builds the report of one kind over the given table. The title is the same text for each kind,
// which lets longTables check the first line of a page without knowing the kind.
std::unique_ptr<LayoutReport> makeReport(ReportKind kind, const RecordTable& table) {
  const ReportHeader payroll = LaiPanReportHeader(u("标题"), u("CNV001"), u("说明"), u("摘要"),
                                                  u("2026/12"), u("10 : 人民币"));
  const ReportHeader batch =
      BatchHuiPanReportHeader(u("标题"), u("CNV001"), u("B01"), u("网点"), u("2026/12/31"));
  switch (kind) {
    case ReportKind::LaiPan:
      return std::make_unique<PayrollReport>(payroll, table);
    case ReportKind::HuiPanSucc:
      return std::make_unique<PayrollReturnReport>(ReturnRecords::Succeeded, payroll, table);
    case ReportKind::HuiPanFail:
      return std::make_unique<PayrollReturnReport>(ReturnRecords::Failed, payroll, table);
    case ReportKind::BatchLaiPan:
      // This report takes a bare title instead of a header. The code tables are empty, which is
      // enough here because fillNumbered sets just the name and the amount.
      return std::make_unique<BatchOpeningReport>(u("标题"), table,
                                                  std::make_shared<const CodeTables>());
    case ReportKind::BatchHuiPanSucc:
      return std::make_unique<BatchReturnReport>(ReturnRecords::Succeeded, batch, table);
    case ReportKind::BatchHuiPanFail:
      return std::make_unique<BatchReturnReport>(ReturnRecords::Failed, batch, table);
  }
  // Reached for a value that matches no case. longTables uses the result without a null check, so
  // a new kind needs its own case above.
  return nullptr;
}

// Records 1..count with amounts 1.01, 2.02, ...
void fillNumbered(RecordTable& table, const ReportCase& rc, int count) {
  // The layout has to be defined first: the field indexes below are looked up in it.
  DefineTableForKind(table, rc.fileKind, rc.firstTable);
  const int name = table.FieldIndex(rc.nameField);
  // An index of -1 marks a report without an amount, and the loop then leaves the amount out.
  const int amount = rc.amountField ? table.FieldIndex(rc.amountField) : -1;
  for (int i = 1; i <= count; ++i) {
    table.Append();
    table.SetAsText(name, ToGbk(nameOf(i)));
    // A raw unit is a ten-thousandth, so 10100 is 1.01 and record 3 gets 30300, which is 3.03.
    if (amount >= 0) table.SetAsCurrency(amount, Currency::FromRaw(int64_t(i) * 10100));
    table.Post();
  }
}

}  // namespace

class ReportEngineTest : public QObject {
  Q_OBJECT

 private slots:
  // One data row per report. The kind number is part of the row name because the name field alone
  // would repeat: zEacNam and zCltNam each serve two reports.
  void longTables_data() {
    QTest::addColumn<int>("kind");
    for (const ReportCase& rc : kReports)
      QTest::addRow("%d %s", int(rc.kind), rc.nameField) << int(rc.kind);
  }

  // Long tables of every report run over several pages: each record prints exactly once, in
  // order, the column titles head every page, the header fields only the first, the totals
  // follow the last record, and every page carries its number at the foot.
  void longTables() {
    QFETCH(int, kind);
    const ReportCase& rc = kReports[kind];
    const int count = 130;
    RecordTable table;
    fillNumbered(table, rc, count);
    std::unique_ptr<LayoutReport> report = makeReport(rc.kind, table);
    // The engine's own page division is the expectation: it tells how many records each printed
    // page must hold.
    const std::vector<ReportPage> layoutPages = report->Engine().Pages();
    // With three pages there is at least one in the middle, which must show neither the header
    // fields nor the totals.
    QVERIFY(layoutPages.size() >= 3);
    const PrintedReport printed(*report);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QStringList& pages = printed.pages;
    QCOMPARE(pages.size(), qsizetype(layoutPages.size()));
    const QString heading = report->Layout().columns.front().title;
    // Runs on across the pages and is not reset. If page 1 held 40 records, page 2 would have to
    // begin with record 41.
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
      const QString& page = pages[p];
      const QStringList lines = PageLines(page);
      QCOMPARE(lines.first().trimmed(), u("标题"));
      QCOMPARE(lines.last().trimmed(), QString::number(p + 1));
      QVERIFY(HasLine(page, {heading}));
      // Compares two booleans, so the text must be present on the first page and absent from the
      // others. Two texts are tried because the reports do not share the same header fields.
      QCOMPARE(page.contains(u("协议号:")) || page.contains(u("2026-12-31 09:05:07")), p == 0);
      QCOMPARE(page.contains(ReportCountCaption()), p + 1 == pages.size());
      const ReportPage& expected = layoutPages[size_t(p)];
      for (int r = 0; r < expected.recordCount; ++r, ++next) {
        // The names are padded to four digits, so none is part of another. Unpadded, the search
        // for 客户1 would also hit 客户12 and the count would be wrong.
        QCOMPARE(page.count(nameOf(next)), 1);
      }
    }
    // After the last page next is 131, so the record counts of the pages add up to 130 and no
    // record was dropped at a page break.
    QCOMPARE(next, count + 1);
    for (const QString& page : pages) QVERIFY(!page.contains(nameOf(count + 1)));
    const QString last = pages.last();
    QVERIFY(HasLine(last, {ReportCountCaption(), QString::number(count)}));
    if (rc.amountField) {
      // 1.01 * (1 + 2 + ... + 130) = 1.01 * 8515
      QVERIFY(HasLine(last, {ReportTotalCaption(), u("8,600.15")}));
    }
  }

  // The report keeps a copy in the order the window shows: later changes do not reach it.
  void printsASnapshotInTheShownOrder() {
    const ReportCase& rc = kReports[0];
    RecordTable table;
    fillNumbered(table, rc, 3);
    // The index sorts by name in descending order, so the window shows records 3, 2, 1 although
    // they were appended as 1, 2, 3.
    table.SetIndex({"MyIndex", {{table.FieldIndex("xEacNam"), true}}});
    // The report is built before the edits below. Moving this line after them would put the
    // changes into the copy and defeat the test.
    PayrollReport report(LaiPanReportHeader(u("标题"), u("CNV001"), u("说明"), u("摘要"),
                                            u("2026/12"), u("10 : 人民币")),
                         table);
    // Under the index the first record is number 3. Its name is overwritten here, so a report
    // reading the live table would no longer print the old name.
    table.First();
    table.Edit();
    table.SetAsText(table.FieldIndex("xEacNam"), ToGbk(u("改过的名字")));
    table.Post();
    table.Append();
    table.SetAsText(table.FieldIndex("xEacNam"), ToGbk(u("新加的")));
    table.Post();
    const PrintedReport printed(report);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QStringList& pages = printed.pages;
    // value() gives an empty string when there is no page, so the checks below fail instead of
    // reading past the end.
    const QString& page = pages.value(0);
    QVERIFY(!page.contains(u("改过的名字")));
    QVERIFY(!page.contains(u("新加的")));
    const qsizetype third = page.indexOf(nameOf(3));
    const qsizetype second = page.indexOf(nameOf(2));
    const qsizetype first = page.indexOf(nameOf(1));
    // indexOf gives -1 for a missing name. Since third is at least 0 and the other two lie beyond
    // it, the chain also proves that they were found.
    QVERIFY(third >= 0 && third < second && second < first);
    QVERIFY(HasLine(page, {ReportCountCaption(), u("3")}));
  }

  // A table of another layout is refused with a message, not printed half empty.
  void refusesATableWithoutTheFields() {
    RecordTable table;
    DefineBatchLaiPanTable(table);
    bool refused = false;
    try {
      // The constructor itself must throw, before anything is printed. The table has the fields of
      // the batch opening layout, and zEacNam is not among them.
      PayrollReturnReport report(ReturnRecords::Succeeded, ReportHeader{}, table);
    } catch (const OrdalError& e) {
      // Being refused is not enough: the message has to name the missing field, otherwise refused
      // stays false.
      refused = e.message().contains(u("zEacNam"));
    }
    QVERIFY(refused);
  }

  // An existing file is replaced whole; a folder that does not exist is a failure with a
  // reason and leaves nothing behind.
  void pdfFile() {
    RecordTable table;
    fillNumbered(table, kReports[0], 2);
    PayrollReport report(ReportHeader{}, table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    // Closing writes the old text to disk and releases the file before the report replaces it.
    old.close();
    QString error;
    QVERIFY2(report.PrintToPdf(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-"));
    // The folder must hold out.pdf and no other file, so a leftover temporary file would fail the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});

    const QString missing = dir.filePath(QStringLiteral("no-such-folder/out.pdf"));
    // Emptied so that the text checked below can come from the failing call alone.
    error.clear();
    QVERIFY(!report.PrintToPdf(missing, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(missing));
  }

  // The preview shows the report's pages, lays them out again on the sheet the user turns,
  // and closes without printing.
  void preview() {
    RecordTable table;
    fillNumbered(table, kReports[2], 100);
    PayrollReturnReport report(ReturnRecords::Failed,
                               ReportHeader{u("预览"), {}, {}, {}, {}, {}, {}, {}, {}}, table);
    const int expected = int(report.Engine().Pages().size());
    // Both counts start at -1, a value no page count takes, so the checks at the end fail if the
    // preview never appeared.
    int shown = -1;
    int turned = -1;
    QString caption;
    // Preview blocks until its dialog closes, so the timer is set beforehand. It fires inside the
    // dialog's event loop, where the dialog is the active modal widget. The captured locals are
    // still alive then, as Preview has not returned.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      caption = dialog->windowTitle();
      if (auto* widget = dialog->findChild<QPrintPreviewWidget*>()) {
        shown = widget->pageCount();
        // Turned on the preview, the sheet is taller: the same records take fewer pages.
        widget->setLandscapeOrientation();
        // Lays the pages out again for the turned sheet, so the count has to be read after it.
        widget->updatePreview();
        turned = widget->pageCount();
      }
      // Ends the dialog's event loop. Without it Preview would not return and the test would hang.
      dialog->reject();
    });
    report.Preview(nullptr);
    QCOMPARE(shown, expected);
    QVERIFY2(turned > 0 && turned < shown, qPrintable(QString::number(turned)));
    QCOMPARE(caption, u("预览"));
  }

  // The print operations the windows call each open the preview of their report, named
  // after the title.
  void printOperations() {
    // The operations below capture these tables by reference, so they are declared outside the
    // list and outlive it.
    RecordTable laiPan, huiPanSucc, huiPanFail, batch, batchSucc, batchFail;
    fillNumbered(laiPan, kReports[0], 2);
    fillNumbered(huiPanSucc, kReports[1], 2);
    fillNumbered(huiPanFail, kReports[2], 2);
    fillNumbered(batch, kReports[3], 2);
    fillNumbered(batchSucc, kReports[4], 2);
    fillNumbered(batchFail, kReports[5], 2);
    const QString cnv = u("CNV001"), nam = u("说明"), rmk = u("摘要"), ym = u("2026/12"),
                  ccy = u("10 : 人民币"), bth = u("B01"), brn = u("网点"), dat = u("2026/12/31");
    // Each entry pairs the expected caption with a call that passes the same title, so a mismatch
    // means the title was lost on the way to the preview.
    const std::vector<std::pair<QString, std::function<void()>>> operations = {
        {u("代发数据文件"),
         [&] { PrintLaiPanReport(nullptr, u("代发数据文件"), cnv, nam, laiPan, rmk, ym, ccy); }},
        {u("返回(成功)"),
         [&] {
           PrintPayrollReturnReport(nullptr, ReturnRecords::Succeeded, u("返回(成功)"), cnv, nam,
                                    huiPanSucc, rmk, ym, ccy);
         }},
        {u("返回(失败)"),
         [&] {
           PrintPayrollReturnReport(nullptr, ReturnRecords::Failed, u("返回(失败)"), cnv, nam,
                                    huiPanFail, rmk, ym, ccy);
         }},
        {u("批量开户数据文件"),
         [&] { PrintBatchLaiPanReport(nullptr, u("批量开户数据文件"), batch); }},
        {u("批量(成功)"),
         [&] {
           PrintBatchReturnReport(nullptr, ReturnRecords::Succeeded, u("批量(成功)"), cnv, bth,
                                  batchSucc, brn, dat);
         }},
        {u("批量(失败)"),
         [&] {
           PrintBatchReturnReport(nullptr, ReturnRecords::Failed, u("批量(失败)"), cnv, bth,
                                  batchFail, brn, dat);
         }},
    };
    // Each operation gets a fresh timer and fresh results, so a preview that fails to open cannot
    // pass on the values of the one before.
    for (const auto& [title, operation] : operations) {
      QString caption;
      int pages = -1;
      QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        caption = dialog->windowTitle();
        if (auto* widget = dialog->findChild<QPrintPreviewWidget*>()) pages = widget->pageCount();
        dialog->reject();
      });
      operation();
      QCOMPARE(caption, title);
      // Two records fit on one page. A value of -1 would mean that the dialog had no preview
      // widget.
      QCOMPARE(pages, 1);
    }
  }
};

// Supplies main() with a QApplication, which the preview dialogs need. The .moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ReportEngineTest)
#include "band_report_test.moc"
