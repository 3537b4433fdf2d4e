// The payroll data report and the two payroll return reports, read back from their PDF.

#include <QTemporaryDir>
#include <QTest>

#include "records/layouts.h"
#include "records/report_header.h"
#include "report_test_support.h"
#include "reports/payroll_report.h"
#include "reports/payroll_return_report.h"
#include "text_bytes.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// Prints payroll tables to PDF and checks the text lines and the sheet size read back from it. The
// two fill functions load the data layout and the return layout with the same three amounts, so
// both kinds of report must total 3,501.00, while this header is the same everywhere but for its
// title. Each test fills a table, gives it to a report, prints by constructing a PrintedReport and
// checks its ok flag before touching the pages.
ReportHeader payrollHeader(const QString& title) {
  return LaiPanReportHeader(title, u("CNV001"), u("测试公司代发协议"), u("十二月工资"),
                            u("2026/12"), u("10 : 人民币"));
}

// Three records of 1,000.00, 2,500.50 and 0.50 in a data table.
void fillLaiPan(RecordTable& table) {
  DefineLaiPanTable(table);
  AppendRecord(table, {{"xEacNam", u("张三")},
                       {"xEacNbr", u("6225880100001234")},
                       {"xTrxAmt", u("1000")},
                       {"xCprAct", u("R001")},
                       {"xTrxTxt", u("工资")},
                       {"xEacBnk", u("工商银行深圳分行")},
                       {"xEacCty", u("深圳")}});
  // Fields left out of the list stay unset: this record has no bank and no city, and the next one
  // has no xTrxTxt either. The lines expected for them in dataReport end sooner accordingly.
  AppendRecord(table, {{"xEacNam", u("李四")},
                       {"xEacNbr", u("6225880100005678")},
                       {"xTrxAmt", u("2500.5")},
                       {"xCprAct", u("R002")},
                       {"xTrxTxt", u("奖金")}});
  AppendRecord(table, {{"xEacNam", u("Wang Wu")},
                       {"xEacNbr", u("6225880100009999")},
                       {"xTrxAmt", u("0.5")},
                       {"xCprAct", u("R003")}});
}

// Return records; failed ones carry the original amount and the error text.
void fillHuiPan(RecordTable& table, bool succeeded) {
  // The flag picks the layout as well as the values. zCprAmt and zErrTxt are filled only for the
  // failed layout.
  DefineHuiPanTable(table, succeeded);
  const QList<QPair<const char*, const char*>> rows = {
      {"张三", "1000"}, {"李四", "2500.5"}, {"王五", "0.5"}};
  int n = 0;
  for (const auto& [name, amount] : rows) {
    // Counted up before use, so the first record gets account 6225880100000001 and reference R001.
    // returnReports rebuilds the same texts from i + 1, and the two patterns must be changed
    // together.
    ++n;
    QList<QPair<const char*, QString>> values = {
        {"zEacNam", u(name)},
        {"zEacNbr", QStringLiteral("62258801000%1").arg(n, 5, 10, QLatin1Char('0'))},
        {"zTrxAmt", u(amount)},
        {"zCprAct", QStringLiteral("R%1").arg(n, 3, 10, QLatin1Char('0'))},
        {"zTrxTxt", u("工资")}};
    if (!succeeded) {
      // No other value in the data looks like this one, so 98,765.43 on a page could only have
      // come from zCprAmt.
      values.append({"zCprAmt", u("98765.43")});
      values.append({"zErrTxt", u("户名与账号不符")});
    }
    AppendRecord(table, values);
  }
}

}  // namespace

// Every test builds its own table and report, so the tests share no state and can run in any
// order.
class ReportLaiPanTest : public QObject {
  Q_OBJECT

 private slots:
  // The data report: title, header fields, printing time, every record with its amount in
  // the display format, the total and the count, on a 15 x 11 inch sheet.
  void dataReport() {
    RecordTable table;
    fillLaiPan(table);
    PayrollReport report(payrollHeader(u("代发数据文件")), table);
    const PrintedReport printed(report);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QStringList& pages = printed.pages;
    QCOMPARE(pages.size(), 1);
    const QString& page = pages[0];
    QVERIFY(HasLine(page, {u("代发数据文件")}));
    // The printing time is compared to the second, so this line holds only with the report's clock
    // fixed at that moment.
    QVERIFY(HasLine(page, {u("协议号:"), u("CNV001"), u("协议说明:"), u("测试公司代发协议"),
                           u("2026-12-31 09:05:07")}));
    QVERIFY(HasLine(page, {u("币种:"), u("10 : 人民币"), u("代发年月:"), u("2026/12"),
                           u("公共摘要:"), u("十二月工资")}));
    QVERIFY(HasLine(page, {u("户名"), u("账号"), u("金额"), u("参考号"), u("交易摘要"),
                           u("其他行开户行"), u("其他行开户地")}));
    QVERIFY(HasLine(page, {u("张三"), u("6225880100001234"), u("1,000.00"), u("R001"), u("工资"),
                           u("工商银行深圳分行"), u("深圳")}));
    QVERIFY(HasLine(page, {u("李四"), u("6225880100005678"), u("2,500.50"), u("R002"), u("奖金")}));
    QVERIFY(HasLine(page, {u("Wang Wu"), u("6225880100009999"), u("0.50"), u("R003")}));
    // 1,000.00 + 2,500.50 + 0.50 = 3,501.00, over 3 records.
    QVERIFY(HasLine(page, {u("合计:"), u("3,501.00"), u("总记录数:"), u("3")}));
    // The page number closes the sheet. It is not the record count, as emptyFailedReport finds the
    // same 1 with no records.
    QCOMPARE(PageLines(page).last().trimmed(), u("1"));
    // A PDF point is 1/72 inch: 15 x 72 = 1080 and 11 x 72 = 792.
    QCOMPARE(PdfPageSize(printed.pdf()), u("1080 x 792 pts"));
  }

  // A withholding file prints the same caption for its period.
  void withholdingKeepsPeriodCaption() {
    RecordTable table;
    fillLaiPan(table);
    PayrollReport report(payrollHeader(u("代扣数据文件")), table);
    const PrintedReport printed(report);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QStringList& pages = printed.pages;
    QVERIFY(HasLine(pages[0], {u("代扣数据文件")}));
    // The caption does not follow the title: it reads 代发年月 even under a 代扣 title.
    QVERIFY(HasLine(pages[0], {u("代发年月:"), u("2026/12")}));
  }

  // QTest runs returnReports once for each row here. The column names must match the QFETCH names
  // there, and the types must agree as well.
  void returnReports_data() {
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("size");
    // A4 is 210 x 297 mm, which is 595 x 842 points upright. The failed report, with its error
    // column, goes on the wide sheet instead.
    QTest::newRow("succeeded, A4") << true << u("595 x 842 pts");
    QTest::newRow("failed, 15 x 11") << false << u("1080 x 792 pts");
  }

  // Both return reports: the amount that went through, its total and the count; the failed
  // one adds the error text and never prints the original amount.
  void returnReports() {
    QFETCH(bool, succeeded);
    QFETCH(QString, size);
    RecordTable table;
    fillHuiPan(table, succeeded);
    const QString title = u("代发代扣银行返回数据文件") + (succeeded ? u("(成功)") : u("(失败)"));
    // The record kind given here must agree with the layout fillHuiPan chose from the same flag,
    // since the failed report prints a field that only the failed records fill.
    PayrollReturnReport report(succeeded ? ReturnRecords::Succeeded : ReturnRecords::Failed,
                               payrollHeader(title), table);
    const PrintedReport printed(report);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QStringList& pages = printed.pages;
    QCOMPARE(pages.size(), 1);
    const QString& page = pages[0];
    QVERIFY(HasLine(page, {title}));
    QVERIFY(HasLine(page, {u("协议号:"), u("CNV001"), u("协议说明:"), u("测试公司代发协议")}));
    QVERIFY(HasLine(page, {u("公共摘要:"), u("十二月工资")}));
    QStringList headings = {u("户名"), u("账号"), u("金额"), u("参考号")};
    // The error column is the only heading in which the two reports differ.
    if (!succeeded) headings.append(u("错误信息"));
    QVERIFY(HasLine(page, headings));
    const QStringList names = {u("张三"), u("李四"), u("王五")};
    const QStringList amounts = {u("1,000.00"), u("2,500.50"), u("0.50")};
    for (int i = 0; i < 3; ++i) {
      QStringList parts = {names[i],
                           QStringLiteral("62258801000%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                           amounts[i], QStringLiteral("R%1").arg(i + 1, 3, 10, QLatin1Char('0'))};
      if (!succeeded) parts.append(u("户名与账号不符"));
      // The expected parts are joined into the failure message, so a missing line tells which of
      // the three records it belongs to.
      QVERIFY2(HasLine(page, parts), qPrintable(parts.join(u(" "))));
    }
    // Searched for in the display format, with its separator, because that is how an amount would
    // appear in print.
    QVERIFY(!page.contains(u("98,765.43")));
    // The records do carry 工资 in zTrxTxt, but the return reports have no column for it, unlike the
    // data report.
    QVERIFY(!page.contains(u("交易摘要")));
    QVERIFY(HasLine(page, {u("合计:"), u("3,501.00"), u("总记录数:"), u("3")}));
    QCOMPARE(PdfPageSize(printed.pdf()), size);
  }

  // An empty failed page still prints its headings, a total of 0.00 and a count of 0.
  void emptyFailedReport() {
    RecordTable table;
    // Only the layout is defined and no record is appended. The report must still give one full
    // page rather than none.
    DefineHuiPanTable(table, false);
    PayrollReturnReport report(ReturnRecords::Failed,
                               payrollHeader(u("代发代扣银行返回数据文件(失败)")), table);
    const PrintedReport printed(report);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QStringList& pages = printed.pages;
    QCOMPARE(pages.size(), 1);
    QVERIFY(HasLine(pages[0], {u("代发代扣银行返回数据文件(失败)")}));
    QVERIFY(HasLine(pages[0], {u("协议号:"), u("CNV001")}));
    QVERIFY(HasLine(pages[0], {u("户名"), u("账号"), u("金额"), u("参考号"), u("错误信息")}));
    // With nothing to add up, the total is printed as 0.00 and not left blank.
    QVERIFY(HasLine(pages[0], {u("合计:"), u("0.00"), u("总记录数:"), u("0")}));
    QCOMPARE(PageLines(pages[0]).last().trimmed(), u("1"));
  }
};

QTEST_MAIN(ReportLaiPanTest)
#include "payroll_report_test.moc"
