// Text files as people have them: the encodings, CSV files and a spreadsheet's own CSV.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include "feedback/import_problem.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text_file_fixture.h"

namespace ordal {
namespace {

using namespace text_test;

class TextImportTest : public TextFileTest {};

// The encoder is opened without the flag that writes a byte-order mark, so the mark is put in
// front by hand: FF FE for little-endian, FE FF for big-endian. Without it the UTF-16 cases would
// test files that have no mark.
QByteArray utf16(const QString& text, bool littleEndian) {
  QStringEncoder encoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
  return QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder.encode(text));
}

// The rows as the table should hold them, seven values to a row. Amounts lose their trailing zeros
// on the way in: 1234.50 in the file is 1234.5 here, and 0.50 is 0.5.
const QList<QByteArrayList> kTwoPayees = {
    {g("张三"), "6222021001123456789", "1234.5", "R1", g("工资"), "", ""},
    {g("欧阳晐"), "6222", "0.5", "", "", g("招商银行"), g("深圳")},
};

TEST_F(TextImportTest, EveryEncodingImportsTheSameRecords) {
  const QString lines =
      u("张三,6222021001123456789,1234.50,R1,工资,,\r\n"
        "欧阳晐,6222,0.50,,,招商银行,深圳\r\n");
  const QString lf = QString(lines).replace(u("\r\n"), u("\n"));
  const QByteArray eof(1, '\x1A');
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"GBK", ToGbk(lines)},
      {"GBK, LF, end-of-file byte", ToGbk(lf) + eof},
      {"UTF-8", lines.toUtf8()},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + lines.toUtf8()},
      {"UTF-8 with mark, LF, end-of-file byte", "\xEF\xBB\xBF" + lf.toUtf8() + eof},
      {"UTF-16LE", utf16(lines, true)},
      {"UTF-16BE", utf16(lines, false)},
      {"UTF-16LE, end-of-file character", utf16(lines + QChar(0x1A), true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case, so that rows left by one encoding cannot pass for those of the
    // next.
    RecordTable table;
    DefineLaiPanTable(table);
    const auto op = import(put("in.txt", c.bytes), kPayrollData, table, ',');
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(rowsOf(table), kTwoPayees);
    EXPECT_TRUE(op->Report.IsEmpty()) << describe(op->Report);
    // 1234.50 and 0.50 add up to 1235. The total comes from the report, so it also shows that both
    // records were counted as taken.
    EXPECT_EQ(op->Report.TakenAmount(), Currency::Parse("1235"));
  }
  for (const char* file : {"utf8_mark.txt", "utf16_mark.txt"}) {
    SCOPED_TRACE(file);
    RecordTable table;
    DefineLaiPanTable(table);
    const auto op = import(dataFile(file), kPayrollData, table, ',');
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(rowsOf(table),
              (QList<QByteArrayList>{{g("张三"), "12345678", "1234.5", "", "", "", ""}}));
  }
}

// The end-of-file byte alone on the last line is no line at all; before it, a line is read
// as it stands.
TEST_F(TextImportTest, EndOfFileByteMakesNoLine) {
  RecordTable table;
  DefineLaiPanTable(table);
  const auto op = import(put("in.txt", g("张三,1,5,\r\n\x1A")), kPayrollData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_TRUE(op->Report.IsEmpty()) << describe(op->Report);
  // A count of 2 would mean that the lone byte after the last line break had been taken for a
  // line.
  EXPECT_EQ(op->RecordTotal, 1);
}

// Bytes that are GBK and UTF-8 alike are read as UTF-8, and the reading is shown beside the
// GBK one, so that the clerk can cancel.
TEST_F(TextImportTest, BytesOfBothEncodingsAreReadAsUtf8WithAWarning) {
  RecordTable table;
  DefineLaiPanTable(table);
  const auto op = import(put("in.txt", "A,1,5,\r\n" + g("茅,2,5,\r\n")), kPayrollData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk);
  ASSERT_EQ(table.RecordCount(), 2);
  EXPECT_EQ(table.TextAt(1, 0), g("é"));
  // This check has to stop the test when it fails: the next line takes the first problem without
  // asking whether there is one.
  ASSERT_EQ(findingsOf(op->Report), QStringList{u("第2行  warning")});
  const ImportProblem& p = op->Report.Problems()[0];
  EXPECT_EQ(p.value, u("茅,2,5,"));
  EXPECT_EQ(p.after, u("é,2,5,"));
  EXPECT_TRUE(p.message.contains(u("GBK")));
}

TEST_F(TextImportTest, CsvValuesAreUnquoted) {
  const struct {
    const char* what;
    QByteArray text;
    char separator;
    // In the first case the quotes protect the comma of 1,234.56, which is then dropped from the
    // amount, and a doubled quote becomes a single one. In the last case the line break at the end
    // of the quoted value is gone from the record, and no finding tells of it.
    QList<QByteArrayList> rows;
    QStringList findings;
  } cases[] = {
      {"quoted separator and doubled quotes",
       g("\"张三\",6222,\"1,234.56\",R1,\"工资,\"\"奖金\"\"\"\r\n"),
       ',',
       {{g("张三"), "6222", "1234.56", "R1", g("工资,\"奖金\""), "", ""}},
       {}},
      {"heading line of a spreadsheet, UTF-8 with mark",
       "\xEF\xBB\xBF" + u("户名,账号,金额,参考号,交易摘要,其他行账户开户行,其他行账户开户地\r\n"
                          "张三,6222,5,,,,\r\n")
                            .toUtf8(),
       ',',
       {{g("张三"), "6222", "5", "", "", "", ""}},
       {u("第1行  left-out")}},
      {"semicolons, a quoted heading",
       g("\"户名\";\"账号\";\"金额\"\r\n\"李四\";\"6222\";\"7\"\r\n"),
       ';',
       {{g("李四"), "6222", "7", "", "", "", ""}},
       {u("第1行  left-out")}},
      {"a quoted value over two lines",
       g("\"张三\",6222,5,R1,\"工资\r\n\"\r\n李四,1,2,,\r\n"),
       ',',
       {{g("张三"), "6222", "5", "R1", g("工资"), "", ""}, {g("李四"), "1", "2", "", "", "", ""}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordTable table;
    DefineLaiPanTable(table);
    const auto op = import(put("in.csv", c.text), kPayrollData, table, c.separator);
    ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
    EXPECT_EQ(rowsOf(table), c.rows) << describe(op->Report);
    EXPECT_EQ(findingsOf(op->Report), c.findings) << describe(op->Report);
  }
}

// A text file is no CSV file: its quotes are characters, as the export wrote them.
TEST_F(TextImportTest, QuotesOfATextFileStayAsWritten) {
  RecordTable table;
  DefineLaiPanTable(table);
  const auto op = import(put("in.txt", g("\"张三\",1,5,\r\n")), kPayrollData, table, ',');
  ASSERT_EQ(table.RecordCount(), 1) << describe(op->Report);
  EXPECT_EQ(table.TextAt(0, 0), g("\"张三\""));
}

// A workbook written by openpyxl and saved as CSV by LibreOffice: its heading, its quoting
// and its UTF-8 without a byte-order mark.
TEST_F(TextImportTest, CsvSavedByLibreOfficeImports) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no python3";
  const QString book = path("payees.xlsx");
  // Exit code 3 is kept for a missing openpyxl, so that the test can tell it from a script that
  // failed. Below the heading and two good payees come an empty row and a payee with the amount 0,
  // rows 4 and 5 of the sheet, which the import should leave out and report.
  const char* script = R"(
import sys
try:
    import openpyxl
except ImportError:
    sys.exit(3)
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["户名", "账号", "金额", "参考号", "交易摘要", "其他行账户开户行", "其他行账户开户地"])
ws.append(["张三", "6222021001123456789", 1234.5, "R1", '工资,"奖金"', None, None])
ws.append(["O'Neil 李", "6222 0000", 0.5, None, None, "招商银行", "深圳"])
ws.append([None, None, None, None, None, None, None])
ws.append(["王五", "6222", 0, None, None, None, None])
wb.save(sys.argv[1])
)";
  QProcess python;
  // With -c Python takes the script from the argument itself, and what follows becomes
  // sys.argv[1], the path the workbook is saved to.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromUtf8(script), book});
  ASSERT_TRUE(python.waitForFinished(60000));
  if (python.exitCode() == 3) GTEST_SKIP() << "openpyxl is not installed";
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

  QProcess office;
  // A profile of its own, inside the test's directory, keeps the conversion apart from the user's
  // settings and from a LibreOffice that may already be running. The result takes the workbook's
  // base name, hence payees.csv below.
  office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + path("profile"),
                         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                         QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                         QStringLiteral("--outdir"), dir.path(), book});
  ASSERT_TRUE(office.waitForFinished(180000));
  const QString csv = path("payees.csv");
  ASSERT_TRUE(QFileInfo::exists(csv)) << office.readAllStandardError().toStdString();
  // Guards the premise: with a mark the file would no longer show that UTF-8 is recognised without
  // one.
  EXPECT_FALSE(contentOf(csv).startsWith("\xEF\xBB\xBF"));

  RecordTable table;
  DefineLaiPanTable(table);
  const auto op = import(csv, kPayrollData, table, ',');
  ASSERT_EQ(op->Status, kStatusOk) << op->FailMessage.toStdString();
  EXPECT_EQ(rowsOf(table),
            (QList<QByteArrayList>{
                {g("张三"), "6222021001123456789", "1234.5", "R1", g("工资,\"奖金\""), "", ""},
                {g("O'Neil 李"), "62220000", "0.5", "", "", g("招商银行"), g("深圳")}}))
      << contentOf(csv).toStdString();
  EXPECT_EQ(findingsOf(op->Report), (QStringList{u("第1行  left-out"), u("第3行 账号 warning"),
                                                 u("第4行  left-out"), u("第5行 金额 left-out")}))
      << describe(op->Report) << contentOf(csv).toStdString();
}

// A comma-separated file read with TAB holds each line in one value: the line is left out,
// and the finding points at the separator.
TEST_F(TextImportTest, AWrongSeparatorIsNamedInTheFinding) {
  RecordTable table;
  DefineLaiPanTable(table);
  const auto op = import(put("in.txt", g("张三,1,5\r\n李四,2,6\r\n")), kPayrollData, table, '\t');
  // The import succeeds although it takes no record: lines left out are a matter for the report,
  // not a failure.
  ASSERT_EQ(op->Status, kStatusOk);
  EXPECT_EQ(table.RecordCount(), 0);
  ASSERT_EQ(op->Report.Problems().size(), 2u) << describe(op->Report);
  for (const ImportProblem& p : op->Report.Problems()) {
    EXPECT_EQ(p.severity, ProblemSeverity::LeftOut);
    EXPECT_TRUE(p.message.contains(QStringLiteral("请检查选择的分隔符")))
        << p.message.toStdString();
  }
}

}  // namespace
}  // namespace ordal
