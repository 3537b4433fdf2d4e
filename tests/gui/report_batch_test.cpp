// The batch account-opening data report and the two batch return reports, read back from
// their PDF.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/param_ini.h"
#include "records/report_header.h"
#include "report_test_support.h"
#include "reports/batch_opening_report.h"
#include "reports/batch_return_report.h"
#include "text_bytes.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// Prints the batch reports to PDF and checks the text read back from it, line by line. The fill
// functions build small record tables, and paramIni supplies a GBK code file with just the codes
// those records use. checkBatchPage holds the page expected from fillBatch, whichever way the
// report got its code tables, so the two have to change together. Printing goes through the shared
// support code, which fixes the print time, so the time on the page can be compared as plain text.
QByteArray paramIni() {
  return ToGbk(
      u("[SYCNRCOD]\r\nCHN=中国\r\nHKG=中国香港\r\n[CICOPTYP]\r\nP01=居民身份证\r\n"
        "P08=港澳居民来往内地通行证\r\n[CIVCTCOD]\r\n2=专业技术人员\r\n3=办事人员和有关人员\r\n"));
}

// The amounts come with one decimal so that the page shows the formatting: 1234.5 prints as
// 1,234.50 and 0.5 as 0.50.
void fillBatch(RecordTable& table) {
  DefineBatchLaiPanTable(table);
  AppendRecord(table, {{"XCNRCOD", u("CHN")},
                       {"XCTFTYP", u("P01")},
                       {"XCTFIDC", u("440301199001011234")},
                       {"XCLTNAM", u("张三")},
                       {"XISUDAT", u("20200101")},
                       {"XVALDAT", u("20400101")},
                       {"XCLTGND", u("M")},
                       {"XTRXAMT", u("1234.5")},
                       {"XCLTEML", u("zhang@example.com")},
                       {"XCLTMBL", u("13800138000")},
                       {"XVCTCOD", u("2")}});
  // This record has no XCLTEML. Its amount is then followed directly by the mobile number on the
  // page, as HasLine allows nothing but blanks between neighbouring texts.
  AppendRecord(table, {{"XCNRCOD", u("HKG")},
                       {"XCTFTYP", u("P08")},
                       {"XCTFIDC", u("H12345678")},
                       {"XCLTNAM", u("李四")},
                       {"XISUDAT", u("20190515")},
                       {"XVALDAT", u("20290514")},
                       {"XCLTGND", u("F")},
                       {"XTRXAMT", u("0.5")},
                       {"XCLTMBL", u("13900139000")},
                       {"XVCTCOD", u("3")}});
}

// Two lines per record: the identity on the first, sex, amount, contact and occupation on
// the second, with the batch window's display rules.
void checkBatchPage(const QString& page) {
  // A failing QVERIFY returns from this helper only. The calling slot runs on, but the test is
  // already marked as failed.
  QVERIFY(HasLine(page, {u("批量开户数据文件")}));
  QVERIFY(HasLine(page, {u("2026-12-31 09:05:07")}));
  QVERIFY(HasLine(page, {u("证件国别"), u("证件类别"), u("证件号码"), u("客户姓名"),
                         u("证件签发日"), u("证件到期日")}));
  QVERIFY(
      HasLine(page, {u("客户性别"), u("交易金额"), u("电子邮件地址"), u("手机号码"), u("职业")}));
  QVERIFY(HasLine(page, {u("中国"), u("居民身份证"), u("440301199001011234"), u("张三"),
                         u("2020-01-01"), u("2040-01-01")}));
  QVERIFY(HasLine(
      page, {u("男"), u("1,234.50"), u("zhang@example.com"), u("13800138000"), u("专业技术人员")}));
  // A value wider than its field is cut with an ellipsis.
  QVERIFY(HasLine(page, {u("中国香港"), u("港澳居民来往内地…"), u("H12345678"), u("李四"),
                         u("2019-05-15"), u("2029-05-14")}));
  QVERIFY(HasLine(page, {u("女"), u("0.50"), u("13900139000"), u("办事人员和有关人员")}));
  // 1234.5 + 0.5 = 1235, printed as 1,235.00. The count is of records, 2, not of the four lines
  // they fill.
  QVERIFY(HasLine(page, {u("合计:"), u("1,235.00"), u("总记录数:"), u("2")}));
  // HasLine proves only that the names are there. These two lines also catch a raw code printed
  // anywhere else, such as beside its name.
  QVERIFY(!page.contains(u("CHN")));
  QVERIFY(!page.contains(u("P01")));
}

// The flag picks the table's layout and decides whether a failure reason is filled in, so it has
// to agree with the kind of records given to the report.
void fillBatchReturn(RecordTable& table, bool succeeded) {
  DefineBatchHuiPanTable(table, succeeded);
  for (int i = 1; i <= 3; ++i) {
    // The numbers are padded with zeros to a fixed width: i = 2 gives 440301199001010002,
    // 6225880100000002 and PZ000002.
    QList<QPair<const char*, QString>> values = {
        {"zCltNam", u("客户") + QString::number(i)},
        {"zCtfIdc", QStringLiteral("44030119900101%1").arg(i, 4, 10, QLatin1Char('0'))},
        {"zEacNbr", QStringLiteral("62258801%1").arg(i, 8, 10, QLatin1Char('0'))},
        {"zPsbNbr", QStringLiteral("PZ%1").arg(i, 6, 10, QLatin1Char('0'))}};
    if (!succeeded) values.append({"zErrTxt", u("证件号码校验失败")});
    AppendRecord(table, values);
  }
}

}  // namespace

class ReportBatchTest : public QObject {
  Q_OBJECT

 private slots:
  // Codes print as their names, the sex as 男/女, dates with hyphens, on A4.
  void dataReport() {
    RecordTable table;
    fillBatch(table);
    auto tables = std::make_shared<const CodeTables>(ParseParamIni(paramIni()));
    BatchOpeningReport report(u("批量开户数据文件"), table, tables);
    // The constructor already prints and reads back, so ok is checked before the pages are used.
    const PrintedReport printed(report);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QStringList& pages = printed.pages;
    QCOMPARE(pages.size(), 1);
    checkBatchPage(pages[0]);
    // A4, 210 x 297 mm, in points of 1/72 inch.
    QCOMPARE(PdfPageSize(printed.pdf()), u("595 x 842 pts"));
  }

  // The report the window prints takes the program's code tables (Param.ini).
  void dataReportTakesTheProgramsCodeTables() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Param.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(paramIni());
    // Closing writes out the buffered bytes before the loader opens the same file.
    file.close();
    LoadCodeTablesFrom(ini);
    RecordTable table;
    fillBatch(table);
    BatchOpeningReport report(u("批量开户数据文件"), table);
    // The reset comes after the report is built but before it prints, so the page also shows that
    // the report keeps the tables it took at construction.
    ResetCodeTables();
    QStringList pages;
    QString error;
    QVERIFY2(PrintAndRead(report, dir, pages, error), qPrintable(error));
    // value(0) gives an empty string when there is no page, so the checks fail instead of reading
    // past the end of the list.
    checkBatchPage(pages.value(0));
  }

  void returnReports_data() {
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("size");
    QTest::newRow("succeeded, A4") << true << u("595 x 842 pts");
    // 15 x 11 inches at 72 points to the inch: 15 * 72 = 1080 and 11 * 72 = 792.
    QTest::newRow("failed, 15 x 11") << false << u("1080 x 792 pts");
  }

  // The agreement, batch, opening date and branch above the records, the count below and
  // no total.
  void returnReports() {
    QFETCH(bool, succeeded);
    QFETCH(QString, size);
    RecordTable table;
    fillBatchReturn(table, succeeded);
    const QString title = u("批量开户银行返回数据文件") + (succeeded ? u("(成功)") : u("(失败)"));
    // The opening date is handed over as text and prints with its slashes, unlike the print time,
    // which has hyphens.
    const ReportHeader header = BatchHuiPanReportHeader(title, u("CNV009"), u("20261231001"),
                                                        u("深圳分行营业部"), u("2026/12/31"));
    BatchReturnReport report(succeeded ? ReturnRecords::Succeeded : ReturnRecords::Failed, header,
                             table);
    const PrintedReport printed(report);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    const QStringList& pages = printed.pages;
    QCOMPARE(pages.size(), 1);
    const QString& page = pages[0];
    QVERIFY(HasLine(page, {title}));
    // On A4 the header takes two lines, with the time closing the first. The wide sheet holds
    // everything on one line, with the time at its end.
    if (succeeded) {
      QVERIFY(HasLine(page, {u("协议号:"), u("CNV009"), u("2026-12-31 09:05:07")}));
      QVERIFY(HasLine(page, {u("批次:"), u("20261231001"), u("开户日期:"), u("2026/12/31"),
                             u("开户网点:"), u("深圳分行营业部")}));
    } else {
      QVERIFY(HasLine(
          page, {u("协议号:"), u("CNV009"), u("批次:"), u("20261231001"), u("开户日期:"),
                 u("2026/12/31"), u("开户网点:"), u("深圳分行营业部"), u("2026-12-31 09:05:07")}));
    }
    QStringList headings = {u("客户姓名"), u("证件号码"), u("账号"), u("凭证号")};
    if (!succeeded) headings.append(u("失败原因"));
    QVERIFY(HasLine(page, headings));
    for (int i = 1; i <= 3; ++i) {
      // These patterns repeat those of fillBatchReturn and must be changed along with them.
      QStringList parts = {u("客户") + QString::number(i),
                           QStringLiteral("44030119900101%1").arg(i, 4, 10, QLatin1Char('0')),
                           QStringLiteral("62258801%1").arg(i, 8, 10, QLatin1Char('0')),
                           QStringLiteral("PZ%1").arg(i, 6, 10, QLatin1Char('0'))};
      if (!succeeded) parts.append(u("证件号码校验失败"));
      QVERIFY2(HasLine(page, parts), qPrintable(parts.join(u(" "))));
    }
    QVERIFY(HasLine(page, {u("总记录数:"), u("3")}));
    QVERIFY(!page.contains(u("合计:")));
    // The last non-blank line holds a 1 and nothing else. It cannot be the record count, which is
    // 3.
    QCOMPARE(PageLines(page).last().trimmed(), u("1"));
    QCOMPARE(PdfPageSize(printed.pdf()), size);
  }
};

QTEST_MAIN(ReportBatchTest)
#include "report_batch_test.moc"
