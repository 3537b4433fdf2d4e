// The printed payroll reports, as pdftotext reads their PDF, against the committed text. The
// reports print the moment of printing: the fixed clock gives it.

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "config/clock.h"
#include "golden_files.h"
#include "records/layouts.h"
#include "records/report_header.h"
#include "report_test_support.h"
#include "reports/payroll_report.h"
#include "reports/payroll_return_report.h"

namespace ordal::golden {
namespace {

using testing::AppendRecord;

// Both reports get the same agreement number, batch, period and currency from here, so the title
// is the one header value in which they differ.
ReportHeader Header(const char* title) {
  return LaiPanReportHeader(u(title), u("0755001"), u("工资"), u("三月工资"), u("2009/03"),
                            u("10 : 人民币"));
}

// Prints the report under the fixed clock and compares its text with `expected`.
void ExpectReport(const LayoutReport& report, const QString& expected) {
  // The temporary folder goes away when this function returns, so the PDF has to be read back
  // before then. A failed ASSERT here leaves this helper and not the calling test.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
  {
    // The fixed time of 09:05:07 on 16 March 2009 holds for the inner block alone: printing needs
    // it, reading the finished PDF does not.
    const FixedClockScope clock(QDate(2009, 3, 16), QUuid(), QTime(9, 5, 7));
    QString error;
    ASSERT_TRUE(report.PrintToPdf(pdf, &error)) << error.toStdString();
  }
  const std::optional<QByteArray> text = Review(pdf);
  // Printing has already been checked at this point, so a failing PrintToPdf is still caught on a
  // machine without the reader. Only the comparison of the text is skipped.
  if (!text) GTEST_SKIP() << "pdftotext is missing";
  ExpectGolden(expected, *text, true);
}

TEST(GoldenReportTest, PayrollDataReport) {
  RecordTable table;
  DefineLaiPanTable(table);
  AppendRecord(table, {{"xEacNam", u("张三")},
                       {"xEacNbr", u("6222000011112222")},
                       {"xTrxAmt", u("1000")},
                       {"xCprAct", u("R1")},
                       {"xTrxTxt", u("工资")}});
  // This row also fills the bank and city fields, while the last row below leaves even the
  // reference and the text out, so the expected text shows both full and sparse records.
  AppendRecord(table, {{"xEacNam", u("欧阳小明明")},
                       {"xEacNbr", u("622200001111")},
                       {"xTrxAmt", u("1234.5")},
                       {"xCprAct", u("R2")},
                       {"xTrxTxt", u("奖金")},
                       {"xEacBnk", u("某某银行")},
                       {"xEacCty", u("深圳")}});
  AppendRecord(table,
               {{"xEacNam", u("李四")}, {"xEacNbr", u("800012345678901")}, {"xTrxAmt", u("0.01")}});
  ExpectReport(PayrollReport(Header("代发数据文件"), table),
               QStringLiteral("payroll_report.pdf.txt"));
}

TEST(GoldenReportTest, PayrollFailedReturnReport) {
  RecordTable table;
  DefineHuiPanTable(table, false);
  // The two amount fields differ, 0 and 200.25, so a report that took one for the other would show
  // in the text.
  AppendRecord(table, {{"zEacNam", u("李四")},
                       {"zEacNbr", u("955880001")},
                       {"zTrxAmt", u("0")},
                       {"zCprAmt", u("200.25")},
                       {"zCprAct", u("R2")},
                       {"zErrTxt", u("账户余额不足(E000003)")}});
  ExpectReport(
      PayrollReturnReport(ReturnRecords::Failed, Header("代发回盘文件（失败记录）"), table),
      QStringLiteral("return_failed_report.pdf.txt"));
}

}  // namespace
}  // namespace ordal::golden

int main(int argc, char** argv) {
  // This has to come before QApplication is made, because Qt picks its platform plugin there. The
  // offscreen plugin needs no display, and a platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
