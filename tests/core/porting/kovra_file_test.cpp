/*
 * These tests drive KovraFormat through temporary source pairs, a summary and a detail file, in
 * three forms: fixed width, separated values and DBF. An import reads a pair into a staging table
 * and stores it into the document's table after success; the tests then look at the records, the
 * header values and the findings of each line. An answer takes the same source pair again, matches
 * each detail with a record of the bank's succeeded or failed table, and writes copies whose names
 * end in _H. The import and answer helpers copy the operation's results into the fixture, where
 * the next call overwrites them. Several tests therefore depend on the order in which files are
 * rewritten and tables are cleared.
 */
#include "porting/kovra_format.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "child_process.h"

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "datafiles/staged_import.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "feedback/scripted_progress.h"
#include "format_fixture.h"
#include "import_findings.h"
#include "porting/dbf_reader.h"
#include "porting/dbf_table_editor.h"
#include "porting/dbf_writer.h"
#include "porting/kovra_line.h"
#include "porting/kovra_return_cursor.h"
#include "porting/mobile_format.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "text_bytes.h"

namespace ordal {
namespace {

// A fixed-width summary record, built field by field.
QByteArray summaryRecord(const QByteArray& type, const QByteArray& count, const QByteArray& amount,
                         const QByteArray& currency = "0") {
  // Offsets: currency 10, type 11, count 23, amount 31, then the answer's count at 45 and amount
  // at 53 as zeros, the date at 67, and 16 blanks from 75 whose last eight receive the answer's
  // date.
  QByteArray r = "00000" + QByteArray("54321") + currency + type + QByteArray(11, ' ') +
                 count.rightJustified(8, '0') + amount.rightJustified(14, '0') +
                 QByteArray(8, '0') + QByteArray(14, '0') + "20090315" + QByteArray(16, ' ');
  // rightJustified pads but does not cut, so a count over 8 or an amount over 14 characters would
  // move every later column; the size check catches that in the test data itself.
  EXPECT_EQ(r.size(), 91);
  return r;
}

QByteArray detailRecord(const QByteArray& name, const QByteArray& bank, const QByteArray& account,
                        const QByteArray& amount, char flag = 'X') {
  // The columns start at 0, 10, 12, 33 and 45. Widths count GBK bytes, so 张三 takes four of the ten
  // name bytes and is followed by six blanks.
  QByteArray r = name.leftJustified(10, ' ') + bank + account.leftJustified(21, ' ') +
                 amount.rightJustified(12, ' ') + flag;
  EXPECT_EQ(r.size(), 46);
  return r;
}

// The pointers are borrowed: whoever builds a Payee from something other than a literal must keep
// the bytes alive until the DBF file is written.
struct Payee {
  const char* name;
  const char* account;
  const char* amount;
};

// The members at the end hold what the last import or answer left, because the operation object
// itself is gone when a helper returns.
class KovraFileTest : public FormatFixture {
 protected:
  QString folder() const { return dir.path() + QLatin1Char('/'); }

  // A fixed pair PAY.ttl / PAY.dat in the temporary folder.
  QString fixedPair(const QByteArray& summary, const QList<QByteArray>& details) {
    // Both files end with a line break. Calling this again overwrites the same two files, so the
    // path returned earlier then names the new pair. With no details the detail file is a lone
    // line break.
    writeBytes(path("PAY.ttl"), summary + "\r\n");
    writeBytes(path("PAY.dat"), details.join("\r\n") + "\r\n");
    return path("PAY.ttl");
  }

  // An import as the windows run it: read into a staging table, the records stored into
  // `data` only when the read succeeded and took any.
  uint8_t import(uint8_t form, const QString& fileName, uint8_t kind = kPayrollData) {
    StagedImport staged(data);
    KovraFormat opr;
    opr.ProgressDlg = &progress;
    opr.KovraForm = form;
    opr.FileKind = kind;
    opr.PrimaryTable = &staged.Table();
    opr.FileName = fileName;
    opr.Read();
    // The results are copied before the status is looked at, so a refused or cancelled import can
    // still be examined for its message and findings.
    failMessage = opr.FailMessage;
    amountTotal = opr.AmountTotal;
    header = opr.HeaderValues();
    report = opr.Report;
    clearExisting = opr.ClearExisting;
    if (opr.Status == kStatusOk && !staged.Table().IsEmpty())
      staged.StoreInto(data, opr.ClearExisting);
    return opr.Status;
  }

  // Rows count from 1, like the lines of the detail file. Each finding reads
  // "severity|column|message", with an empty column when the whole line is meant.
  QStringList findingsAt(int row) const { return testing::FindingsAt(report, row); }

  uint8_t answer(uint8_t form, const QString& fileName) {
    KovraFormat opr;
    opr.ProgressDlg = &progress;
    return answerWith(opr, form, fileName);
  }
  // The operation is passed in by reference so that a class derived from KovraFormat can be run
  // through the same steps.
  uint8_t answerWith(KovraFormat& opr, uint8_t form, const QString& fileName) {
    opr.KovraForm = form;
    opr.FileKind = kPayrollReturn;
    opr.PrimaryTable = &succeeded;
    opr.SecondaryTable = &failed;
    opr.FileName = fileName;
    opr.Write();
    failMessage = opr.FailMessage;
    // Notices are taken over on every call, so a successful answer also replaces those of a failed
    // one before it.
    notices = opr.Notices;
    return opr.Status;
  }

  void addSucceeded(const QByteArray& name, const QByteArray& account, const QByteArray& amount) {
    succeeded.Append();
    succeeded.SetAsText(succeeded.FieldIndex("zEacNam"), name);
    succeeded.SetAsText(succeeded.FieldIndex("zEacNbr"), account);
    succeeded.SetAsCurrency(succeeded.FieldIndex("zTrxAmt"), Currency::Parse(amount));
    succeeded.Post();
  }
  // A failed record keeps its amount in zCprAmt, while zTrxAmt gets a default Currency. The
  // matching tests find failed records by their amount, so the two fields must not be swapped
  // here.
  void addFailed(const QByteArray& name, const QByteArray& account, const QByteArray& amount,
                 const QByteArray& error) {
    failed.Append();
    failed.SetAsText(failed.FieldIndex("zEacNam"), name);
    failed.SetAsText(failed.FieldIndex("zEacNbr"), account);
    failed.SetAsCurrency(failed.FieldIndex("zTrxAmt"), Currency());
    failed.SetAsCurrency(failed.FieldIndex("zCprAmt"), Currency::Parse(amount));
    failed.SetAsText(failed.FieldIndex("zErrTxt"), error);
    failed.Post();
  }

  QByteArray text(int row, const char* field) const {
    return data.TextAt(row, data.FieldIndex(field));
  }
  // Name, account, amount, bank and city of every record.
  QStringList Records() const {
    QStringList rows;
    // Empty values keep their separators: a record of the bank itself, with no bank and no city,
    // reads "甲|111|10||".
    for (int r = 0; r < data.RecordCount(); ++r) {
      QStringList values;
      for (const char* f : {"xEacNam", "xEacNbr", "xTrxAmt", "xEacBnk", "xEacCty"})
        values << FromGbk(text(r, f));
      rows << values.join(QLatin1Char('|'));
    }
    return rows;
  }
  // Puts a record into the document before an import, so that a test can tell whether the import
  // replaced the records or left them alone.
  void addData(const QByteArray& name) {
    data.Append();
    data.SetAsText(data.FieldIndex("xEacNam"), name);
    data.Post();
  }

  QString failMessage;
  Notices notices;
  Currency amountTotal;
  ordal::HeaderValues header;
  ImportReport report;
  bool clearExisting = false;
};

// --- imports -----------------------------------------------------------------------------

TEST_F(KovraFileTest, FixedImportFillsRecordsAndHeader) {
  // This record has to disappear: the count of 3 below is that of the file alone.
  addData("old");
  ASSERT_EQ(import(kKovraFixed, QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/PAY.ttl")), kStatusOk)
      << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 3);
  EXPECT_EQ(text(0, "xEacNam"), g("张三"));
  EXPECT_EQ(text(0, "xEacNbr"), "6222000011112222");
  EXPECT_EQ(data.CurrencyAt(1, data.FieldIndex("xTrxAmt")), Currency::Parse("200.25"));
  // Bank type 09 is the bank itself; 05 a payee bank of the code table, in Shenzhen.
  EXPECT_TRUE(text(0, "xEacBnk").isEmpty());
  EXPECT_TRUE(text(0, "xEacCty").isEmpty());
  EXPECT_EQ(text(1, "xEacBnk"), g("交通银行"));
  EXPECT_EQ(text(1, "xEacCty"), g("深圳"));
  EXPECT_EQ(amountTotal, Currency::Parse("1234.50"));
  EXPECT_EQ(header.Value("CnvNbr"), "12345");
  // The summary's currency digit is translated: 0 gives 10 here, and the next test shows 1 giving
  // 21.
  EXPECT_EQ(header.Value("CcyNbr"), "10");
  EXPECT_EQ(header.Value("Year"), "2009");
  EXPECT_EQ(header.Value("Month"), "03");
  EXPECT_EQ(progress.Title(), u("读取明细文件"));
  // The pair replaces the document's records, and says so to the store.
  EXPECT_TRUE(clearExisting);
  EXPECT_TRUE(report.IsEmpty());
  EXPECT_EQ(report.TakenRecords(), 3);
  EXPECT_EQ(report.TakenAmount(), Currency::Parse("1234.50"));
}

TEST_F(KovraFileTest, FixedImportChecksTheKindAndTheCurrency) {
  // Type 0 is a payroll file and type 1 a withholding file. Currency 1 is the other thing varied
  // here.
  const QString file =
      fixedPair(summaryRecord("0", "1", "5", "1"), {detailRecord("A", "09", "1", "5")});
  EXPECT_EQ(import(kKovraFixed, file, kWithholdingData), kStatusFailed);
  EXPECT_EQ(failMessage, u("该文件不是Kovra代扣来盘文件."));
  ASSERT_EQ(import(kKovraFixed, file, kPayrollData), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(header.Value("CcyNbr"), "21");
  // This rewrites the same PAY files with the other type, so from here on the pair that was
  // accepted as payroll is refused, and the one refused as withholding is accepted.
  const QString other =
      fixedPair(summaryRecord("1", "1", "5"), {detailRecord("A", "09", "1", "5")});
  EXPECT_EQ(import(kKovraFixed, other, kPayrollData), kStatusFailed);
  EXPECT_EQ(failMessage, u("该文件不是Kovra代发来盘文件."));
  EXPECT_EQ(import(kKovraFixed, other, kWithholdingData), kStatusOk);
}

TEST_F(KovraFileTest, FixedImportComparesTheTotals) {
  struct Case {
    const char* summary;
    uint8_t status;
    const char* message;
  };
  // The details add up to 100.00. A summary that is 0.0005 off in either direction is accepted,
  // while one that is 0.01 off is refused. The last case shows that the message groups the
  // thousands of the amount.
  const Case cases[] = {
      {"100.01", kStatusFailed, "汇总文件中金额(100.01)与明细文件中总金额(100.00)不符."},
      {"100.0005", kStatusOk, ""},
      {"99.9995", kStatusOk, ""},
      {"1000100.00", kStatusFailed, "汇总文件中金额(1,000,100.00)与明细文件中总金额(100.00)不符."},
  };
  for (const Case& c : cases) {
    const QString file =
        fixedPair(summaryRecord("0", "2", c.summary),
                  {detailRecord("A", "09", "1", "60.00"), detailRecord("B", "09", "2", "40.00")});
    EXPECT_EQ(import(kKovraFixed, file), c.status) << c.summary;
    // An accepted pair must also leave an empty message, which is why the two cases that pass
    // carry an empty text.
    EXPECT_EQ(failMessage, u(c.message)) << c.summary;
  }
}

TEST_F(KovraFileTest, DamagedFixedPairsAreRefusedAndChangeNothing) {
  struct Case {
    const char* file;
    const char* message;
  };
  const QString e = QStringLiteral(ORDAL_TEST_ERRORS_DIR "/kovra/");
  const Case cases[] = {
      {"empty.ttl", "汇总文件空."},
      {"badcount.ttl", "文件中的总户数字段非法: 00A00003"},
      {"badamount.ttl", "文件中的总金额字段非法: 000001234.5.00"},
      // A summary line cut short reads as blanks: the amount is what is left of it.
      {"short.ttl", "汇总文件中金额(12.00)与明细文件中总金额(0.00)不符."},
  };
  for (const Case& c : cases) {
    // Every round starts again from one known record, so a file that wrongly changed the document
    // cannot hide behind the round before it.
    data.Clear();
    addData("keep");
    EXPECT_EQ(import(kKovraFixed, e + QString::fromLatin1(c.file)), kStatusFailed) << c.file;
    EXPECT_EQ(failMessage, u(c.message)) << c.file;
    ASSERT_EQ(data.RecordCount(), 1) << c.file;
    EXPECT_EQ(text(0, "xEacNam"), "keep");
  }
  // The summary can be opened but the detail file beside it does not exist; the message names the
  // path derived from the summary's name.
  EXPECT_EQ(import(kKovraFixed, e + "nodetail.ttl"), kStatusFailed);
  EXPECT_EQ(failMessage, u("明细文件 %1 不存在.").arg(e + "nodetail.dat"));
}

TEST_F(KovraFileTest, ADetailFileWithItsExtensionInCapitalsIsFound) {
  // The files are written by hand because fixedPair would create PAY.dat in small letters. The
  // answer is still named PAY_H.dat, with the small extension.
  writeBytes(path("PAY.ttl"), summaryRecord("0", "1", "5") + "\r\n");
  writeBytes(path("PAY.DAT"), detailRecord("A", "09", "1", "5") + "\r\n");
  ASSERT_EQ(import(kKovraFixed, path("PAY.ttl")), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(data.RecordCount(), 1);
  addSucceeded("A", "1", "5");
  ASSERT_EQ(answer(kKovraFixed, path("PAY.ttl")), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(readBytes(path("PAY_H.dat")), detailRecord("A", "09", "1", "5", 'Y') + "\r\n");
}

// A wrong debit flag is a finding of its line: the other records are taken.
TEST_F(KovraFileTest, AWrongDebitFlagIsAnErrorOfItsLine) {
  addData("keep");
  // The import as a whole succeeds, so the document's old record is replaced even though one line
  // was rejected.
  ASSERT_EQ(import(kKovraFixed, QStringLiteral(ORDAL_TEST_ERRORS_DIR "/kovra/flag.ttl")), kStatusOk)
      << failMessage.toStdString();
  EXPECT_EQ(findingsAt(3), QStringList(u("error|扣款标志|明细文件第3行\"扣款标志\"字段错误: N")));
  ASSERT_EQ(report.Problems().size(), 1u);
  EXPECT_EQ(report.Problems()[0].where.source, QStringLiteral("flag.dat"));
  EXPECT_EQ(report.Problems()[0].where.place, u("第3行"));
  ASSERT_EQ(data.RecordCount(), 2);
  EXPECT_EQ(text(1, "xEacNbr"), "2");
  // The total covers the records that were taken; the rejected third line is not part of it.
  EXPECT_EQ(amountTotal, Currency::Parse("1200.25"));
}

// Every problem of the detail records at once, each at its line of the detail file; the
// summary's total is that of all the details as written.
TEST_F(KovraFileTest, EveryDetailProblemIsAFindingOfItsLine) {
  // Each row changes one thing against the first, good one. An error drops the record, a warning
  // keeps it with a corrected or emptied value.
  const struct {
    QByteArray name, bank, account, amount;
    char flag;
    const char* finding;  // "severity|column|start of the message"; empty: none
  } cases[] = {
      {g("甲"), "09", "6222000011112222", "100.00", 'X', ""},
      {g("乙"), "09", "6222000011113333", "-10.00", 'X', "error|金额|金额 \"-10.00\" 不能导入："},
      {g("丙"), "09", "6222000011114444", "0.00", 'X', "error|金额|金额 \"0.00\" 不能导入："},
      {g("丁"), "09", "6222-0000-1111", "10.00", 'X', "warning|账号|账号 \"6222-0000-1111\"："},
      {"", "09", "6222000011115555", "10.00", 'X', "error|户名|户名为空，该记录不能导入."},
      {g("戊"), "09", "", "10.00", 'X', "error|账号|账号为空，该记录不能导入."},
      {g("己"), "77", "6222000011116666", "10.00", 'X',
       "warning|其他行账户开户行|开户行代码 \"77\" 不在代码表中"},
      {g("庚"), "09", "6222000011117777", "1.005", 'X',
       "warning|金额|金额 \"1.005\"：超过两位小数，已四舍五入为 1.01"},
      {g("辛"), "09", "6222000011118888", "10.00", 'Y', "error|扣款标志|明细文件第9行"},
  };
  QList<QByteArray> details;
  for (const auto& c : cases) details << detailRecord(c.name, c.bank, c.account, c.amount, c.flag);
  // The details as read: 100 - 10 + 0 + 10 + 10 + 10 + 10 + 1.01 + 10.
  const QString file = fixedPair(summaryRecord("0", "9", "141.01"), details);
  // The summary has to agree with the details as written, including those rejected, or the pair
  // would be refused before its findings could be compared.
  ASSERT_EQ(import(kKovraFixed, file), kStatusOk) << failMessage.toStdString();
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(i + 1);
    const QStringList found = findingsAt(i + 1);
    // An empty text in the table means that the line must have no finding at all, not merely one
    // with an unknown message.
    if (!*cases[i].finding) {
      EXPECT_EQ(found, QStringList());
    } else {
      ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
      // The table gives just the beginning of each message, so the rest of the wording may change
      // without breaking this test.
      EXPECT_TRUE(found[0].startsWith(u(cases[i].finding))) << found[0].toStdString();
    }
  }
  for (const ImportProblem& p : report.Problems()) {
    EXPECT_EQ(p.where.source, QStringLiteral("PAY.dat"));
    EXPECT_EQ(p.where.place, u("第%1行").arg(p.where.row));
  }
  ASSERT_EQ(data.RecordCount(), 4);
  EXPECT_EQ(text(1, "xEacNbr"), "622200001111");
  EXPECT_TRUE(text(2, "xEacBnk").isEmpty());
  EXPECT_EQ(text(2, "xEacCty"), g("深圳"));
  // 100 + 10 + 10 + 1.01 = 121.01: the four records taken, with 1.005 counted as rounded. The
  // summary's 141.01 also includes the rejected lines.
  EXPECT_EQ(amountTotal, Currency::Parse("121.01"));
  EXPECT_EQ(report.TakenAmount(), amountTotal);
  EXPECT_EQ(report.ErrorRows(), 5);
}

TEST_F(KovraFileTest, ABadAmountInADetailIsRefused) {
  addData("keep");
  // An amount that cannot be read adds nothing to the detail total, so 5.00 stands against 0.00
  // and the whole pair is refused. The message adds how many amounts were unreadable, to explain
  // the difference.
  const QString file =
      fixedPair(summaryRecord("0", "1", "5"), {detailRecord("A", "09", "1", "5x")});
  EXPECT_EQ(import(kKovraFixed, file), kStatusFailed);
  EXPECT_EQ(
      failMessage,
      u("汇总文件中金额(5.00)与明细文件中总金额(0.00)不符.（明细文件中有1条记录的金额无法识别）"));
  // The detail's own finding is there for whoever prints the report.
  EXPECT_EQ(findingsAt(1), QStringList(u("error|金额|金额 \"5x\" 不是有效的金额")));
  ASSERT_EQ(data.RecordCount(), 1);
  EXPECT_EQ(text(0, "xEacNam"), "keep");
}

// A summary of no records announces nothing: nothing is taken and the document keeps its
// records (no store happens).
TEST_F(KovraFileTest, ACountOfZeroTakesNothing) {
  addData("old");
  const QString file = fixedPair(summaryRecord("0", "0", "0"), {});
  // The status is success, yet the staging table is empty, so the helper's second condition
  // prevents the store that would otherwise clear the document.
  ASSERT_EQ(import(kKovraFixed, file), kStatusOk);
  EXPECT_EQ(report.TakenRecords(), 0);
  EXPECT_TRUE(report.IsEmpty());
  ASSERT_EQ(data.RecordCount(), 1);
  // The header values stay unset as well, although the summary does contain them.
  EXPECT_FALSE(header.Has("CnvNbr"));
}

TEST_F(KovraFileTest, CancelledImportLeavesTheDocument) {
  addData("old");
  // The cancellation comes after the first progress message. The status is then not kStatusOk, so
  // nothing read up to that point reaches the document.
  progress.CancelAfterMessages(1);
  EXPECT_EQ(import(kKovraFixed, QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/PAY.ttl")),
            kStatusCancelled);
  ASSERT_EQ(data.RecordCount(), 1);
  EXPECT_EQ(text(0, "xEacNam"), "old");
}

TEST_F(KovraFileTest, VariableImportSplitsAtBlanksAndSkipsEmptyLines) {
  ASSERT_EQ(import(kKovraVariable, QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/var/")), kStatusOk)
      << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 3);
  EXPECT_EQ(text(1, "xEacBnk"), g("交通银行"));
  EXPECT_EQ(text(2, "xEacNbr"), "6222000033334444");
  // The separated form yields currency, year and month but no CnvNbr, unlike the fixed and DBF
  // forms.
  EXPECT_FALSE(header.Has("CnvNbr"));
  EXPECT_EQ(header.Value("CcyNbr"), "10");
  EXPECT_EQ(header.Value("Year"), "2009");
  EXPECT_EQ(header.Value("Month"), "03");

  // A blank in the name moves the values on: the second half of the name becomes the bank
  // type and the bank type the account.
  writeBytes(path("Head.txt"), "0|1|2|3|ACR|5|1|123|0|0|2009-03-15|");
  writeBytes(path("Data.txt"), g("张 三|09|123|10|0|X"));
  ASSERT_EQ(import(kKovraVariable, folder()), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(text(0, "xEacNam"), g("张"));
  EXPECT_EQ(text(0, "xEacNbr"), "09");
  EXPECT_EQ(data.CurrencyAt(0, data.FieldIndex("xTrxAmt")), Currency::FromUnits(123));
  // Quotes keep the name together, so the amount is now 10. The summary still says 123, and the
  // totals no longer agree.
  writeBytes(path("Data.txt"), g("\"张 三\"|09|123|10|0|X"));
  EXPECT_EQ(import(kKovraVariable, folder()), kStatusFailed);
  // With the total corrected to 10 the same detail file is accepted.
  writeBytes(path("Head.txt"), "0|1|2|3|ACR|5|1|10|0|0|2009-03-15|");
  ASSERT_EQ(import(kKovraVariable, folder()), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(text(0, "xEacNam"), g("张 三"));
  EXPECT_EQ(text(0, "xEacNbr"), "123");
}

TEST_F(KovraFileTest, VariableSummaryIsChecked) {
  struct Case {
    const char* head;
    uint8_t kind;
    const char* message;
  };
  // The fifth value gives the kind, the seventh the count and the eighth the amount. "1O" ends
  // with the letter O, not a zero.
  const Case cases[] = {
      {"", kPayrollData, "汇总文件空."},
      {"0|1|2|3|ADR|5|1|10|0|0|2009-03-15|", kPayrollData, "该文件不是Kovra代发来盘文件(ADR)."},
      {"0|1|2|3|ACR|5|1|10|0|0|2009-03-15|", kWithholdingData, "该文件不是Kovra代扣来盘文件(ACR)."},
      {"0|1|2|3|ACR|5|x1|10|0|0|2009-03-15|", kPayrollData, "文件中的总笔数字段非法: x1"},
      {"0|1|2|3|ACR|5|1|1O|0|0|2009-03-15|", kPayrollData, "文件中的总金额字段非法: 1O"},
  };
  // The detail line is good and adds up to the 10 of the summaries, so each refusal comes from the
  // summary.
  writeBytes(path("Data.txt"), "A|09|1|10|0|X");
  for (const Case& c : cases) {
    writeBytes(path("Head.txt"), c.head);
    EXPECT_EQ(import(kKovraVariable, folder(), c.kind), kStatusFailed) << c.head;
    EXPECT_EQ(failMessage, u(c.message)) << c.head;
  }
  // Six values are too few to reach the amount, which is the eighth, so the line is refused for
  // its length.
  writeBytes(path("Head.txt"), "0|1|2|3|ACR|5");
  EXPECT_EQ(import(kKovraVariable, folder()), kStatusFailed);
  EXPECT_TRUE(failMessage.contains(u("字段数少于8个"))) << failMessage.toStdString();
}

// --- DBF pairs ---------------------------------------------------------------------------

void writeHeadDbf(const QString& file, const QByteArray& type, const QByteArray& count,
                  const QByteArray& amount, int answerCountWidth = 8) {
  // BZ and the three answer fields, YHKHS, YHKJE and YHKRQ, are created but not set. A test passes
  // a small answerCountWidth to make the answer's count overflow its field.
  DbfWriter w(file, {{"DWDM", 'C', 10, 0},
                     {"BZ", 'C', 2, 0},
                     {"SFBZ", 'C', 1, 0},
                     {"ZHS", 'N', 8, 0},
                     {"ZJE", 'N', 14, 2},
                     {"SYHRQ", 'C', 8, 0},
                     {"YHKHS", 'N', answerCountWidth, 0},
                     {"YHKJE", 'N', 14, 2},
                     {"YHKRQ", 'C', 8, 0}});
  w.SetField("DWDM", "88888");
  w.SetField("SFBZ", type);
  w.SetField("ZHS", count);
  w.SetField("ZJE", amount);
  w.SetField("SYHRQ", "20091105");
  // The field values are set first and then appended as a record; Commit comes last, after the
  // single record.
  w.Append();
  w.Commit();
}

void writeDataDbf(const QString& file, const std::vector<Payee>& payees) {
  DbfWriter w(file, {{"HTH", 'C', 20, 0},
                     {"HB", 'C', 2, 0},
                     {"ZH", 'C', 21, 0},
                     {"JE", 'N', 12, 2},
                     {"KKBZ", 'C', 1, 0}});
  // Every payee gets bank type 05 and the unanswered flag X, so a test that needs other values
  // builds its own table.
  for (const Payee& p : payees) {
    w.SetField("HTH", g(p.name));
    w.SetField("HB", "05");
    w.SetField("ZH", p.account);
    w.SetField("JE", p.amount);
    w.SetField("KKBZ", "X");
    w.Append();
  }
  w.Commit();
}

TEST_F(KovraFileTest, DbfImportTakesTheHeaderFromTheSummaryTable) {
  // Type 1 is withholding here too. The stated total of 30.00 differs from the 15.00 of the
  // details on purpose.
  writeHeadDbf(path("Head.dbf"), "1", "2", "30.00");
  writeDataDbf(path("Data.dbf"), {{"甲", "111", "10.00"}, {"乙", "222", "5.00"}});
  ASSERT_EQ(import(kKovraDbf, folder(), kWithholdingData), kStatusOk) << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 2);
  EXPECT_EQ(text(1, "xEacNam"), g("乙"));
  EXPECT_EQ(text(1, "xEacBnk"), g("交通银行"));
  EXPECT_EQ(amountTotal, Currency::Parse("15"));  // the DBF form compares no totals
  EXPECT_EQ(header.Value("CnvNbr"), "88888");
  EXPECT_EQ(header.Value("Year"), "2009");
  EXPECT_EQ(header.Value("Month"), "11");

  // The same files are now read as payroll; the message quotes the type found in the table.
  EXPECT_EQ(import(kKovraDbf, folder(), kPayrollData), kStatusFailed);
  EXPECT_EQ(failMessage, u("该文件不是Kovra代发来盘文件(1)."));
  // The count is written as text into a numeric field, and the reader has to notice that 2x is no
  // number.
  writeHeadDbf(path("Head.dbf"), "1", "2x", "30.00");
  EXPECT_EQ(import(kKovraDbf, folder(), kWithholdingData), kStatusFailed);
  EXPECT_EQ(failMessage, u("文件中的总户数字段非法: 2x"));
}

// The variable form: a line of one value is no record and is named as left out, a line of
// too few values is an error of its line, and the good lines are taken.
TEST_F(KovraFileTest, VariableDetailProblemsAreFindingsOfTheirLines) {
  addData("old");
  // The total of 30 is 10 - 1 + 21: the rejected -1 counts, while the lines without an amount add
  // nothing.
  writeBytes(path("Head.txt"), "0|1|2|3|ACR|5|4|30|0|0|2009-03-15|");
  writeBytes(path("Data.txt"), g("甲|09|111|10|0|X\r\n"
                                 "只有一个\r\n"
                                 "乙|09|222\r\n"
                                 "\r\n"
                                 "丙|09|333|-1|0|X\r\n"
                                 "丁|05|444|21|0|X\r\n"));
  ASSERT_EQ(import(kKovraVariable, folder()), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(findingsAt(1), QStringList());
  EXPECT_EQ(findingsAt(2), QStringList(u("left-out||第2行只有一个字段，不是明细记录，未导入.")));
  EXPECT_EQ(findingsAt(3),
            QStringList(u("error||文件 %1 第3行的字段数少于4个.").arg(path("Data.txt"))));
  EXPECT_EQ(findingsAt(4), QStringList());
  ASSERT_EQ(findingsAt(5).size(), 1);
  EXPECT_TRUE(findingsAt(5)[0].startsWith(u("error|金额|金额 \"-1\" 不能导入：")));
  for (const ImportProblem& p : report.Problems())
    EXPECT_EQ(p.where.source, QStringLiteral("Data.txt"));
  EXPECT_EQ(Records(), QStringList({u("甲|111|10||"), u("丁|444|21|交通银行|深圳")}));
  // The taken records add up to 10 + 21 = 31, one more than the summary, because the -1 was
  // rejected.
  EXPECT_EQ(amountTotal, Currency::FromUnits(31));
  EXPECT_EQ(report.LeftOutRows(), 1);
  EXPECT_EQ(report.ErrorRows(), 2);
}

// The DBF form: each record of Data.dbf at its number; deleted and empty records named.
TEST_F(KovraFileTest, DbfDetailProblemsAreFindingsOfTheirRecords) {
  writeHeadDbf(path("Head.dbf"), "0", "4", "0");
  // JE is a character field here, not a numeric one, so that a text such as 1.2.3 can stand in it.
  DbfWriter w(path("Data.dbf"), {{"HTH", 'C', 20, 0},
                                 {"HB", 'C', 2, 0},
                                 {"ZH", 'C', 21, 0},
                                 {"JE", 'C', 12, 0},
                                 {"KKBZ", 'C', 1, 0}});
  // One good record, one with a bad amount, one empty and one without an account. KKBZ is left
  // unset, and the good record is taken all the same.
  const std::vector<std::vector<const char*>> rows = {{"甲", "09", "111", "10"},
                                                      {"乙", "09", "222", "1.2.3"},
                                                      {"", "", "", ""},
                                                      {"丙", "09", "", "5"}};
  for (const auto& r : rows) {
    w.SetField("HTH", g(r[0]));
    w.SetField("HB", r[1]);
    w.SetField("ZH", r[2]);
    w.SetField("JE", r[3]);
    w.Append();
  }
  w.Commit();
  ASSERT_EQ(import(kKovraDbf, folder()), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(findingsAt(1), QStringList());
  EXPECT_EQ(findingsAt(2), QStringList(u("error|金额|金额 \"1.2.3\" 不是有效的金额")));
  EXPECT_EQ(findingsAt(3), QStringList(u("left-out||第3条记录为空记录，未导入.")));
  EXPECT_EQ(findingsAt(4), QStringList(u("error|账号|账号为空，该记录不能导入.")));
  // The first record has no problem, so the list begins with record 2. Places in a DBF table are
  // named as records, not lines.
  EXPECT_EQ(report.Problems()[0].where.place, u("第2条记录"));
  EXPECT_EQ(report.Problems()[0].where.source, QStringLiteral("Data.dbf"));
  EXPECT_EQ(Records(), QStringList(u("甲|111|10||")));
  EXPECT_EQ(header.Value("CnvNbr"), "88888");
}

TEST_F(KovraFileTest, DamagedDbfPairsAreRefused) {
  // Nothing has been written yet, so the summary is the first file found missing.
  EXPECT_EQ(import(kKovraDbf, folder()), kStatusFailed);
  EXPECT_EQ(failMessage, u("无法打开文件 %1.").arg(path("Head.dbf")));
  // The table is readable but has a single field; the message names BZ as the one that is absent.
  DbfWriter w(path("Head.dbf"), {{"DWDM", 'C', 10, 0}});
  w.SetField("DWDM", "1");
  w.Append();
  w.Commit();
  EXPECT_EQ(import(kKovraDbf, folder()), kStatusFailed);
  EXPECT_EQ(failMessage, u("DBF文件中没有字段 BZ"));
  writeHeadDbf(path("Head.dbf"), "0", "2", "30.00");
  // Cutting 20 bytes off the end leaves a header that promises more data than the file holds,
  // which is reported as damage and not read as a short record.
  QByteArray bytes = readBytes(path("Head.dbf"));
  writeBytes(path("Head.dbf"), bytes.left(bytes.size() - 20));
  EXPECT_EQ(import(kKovraDbf, folder()), kStatusFailed);
  EXPECT_EQ(failMessage, u("文件 %1 不是有效的DBF文件，或文件已损坏.").arg(path("Head.dbf")));
}

// --- matching ----------------------------------------------------------------------------

TEST_F(KovraFileTest, ErrorLetterLooksUpTheCodeBeforeTheLastCharacter) {
  struct Case {
    const char* text;
    const char* letter;
  };
  // The code is the seven characters before the last one: the last eight of "(E000014)" are
  // "E000014)", and without the bracket that gives E000014, letter N. An unknown code or an empty
  // text gives O.
  const Case cases[] = {
      {"余额不足(E000003)", "C"},
      {"(E000014)", "N"},
      {"(E999999)", "O"},
      {"E000001", "A"},  // shorter than eight: from the first character
      {"", "O"},
  };
  for (const Case& c : cases) EXPECT_EQ(KovraFormat::ErrorLetter(g(c.text)), c.letter) << c.text;
}

TEST_F(KovraFileTest, MatchFindsRecordsInAnyOrderAndUsesEachOnce) {
  // `succeeded` has the accounts 99991 and 1 in rows 0 and 1, and both end with the 1 that is
  // searched for. `failed` has a single record.
  addFailed("B", "2", "20", "(E000001)");
  addSucceeded("A", "99991", "10");
  addSucceeded("A", "1", "10");
  KovraReturnCursor s(&succeeded), f(&failed);
  // The current records first, then a search from the start.
  EXPECT_EQ(KovraFormat::MatchReturnRecord(s, f, "A", "1", Currency::Parse("10")),
            KovraMatch::Succeeded);
  EXPECT_EQ(s.Row, 0);  // 99991 ends with 1
  // A match leaves Row on the record found, and the caller steps past it before it asks again.
  ++s.Row;
  EXPECT_EQ(KovraFormat::MatchReturnRecord(s, f, "A", "1", Currency::Parse("10.0009")),
            KovraMatch::Succeeded);
  EXPECT_EQ(s.Row, 1);
  ++s.Row;
  // Both records have been used and Row stands past the end. The search from the start must pass
  // over them, or one bank record would answer two source records.
  EXPECT_EQ(KovraFormat::MatchReturnRecord(s, f, "A", "1", Currency::Parse("10")),
            KovraMatch::None);
  // A difference of 0.0009 was accepted above, but one of 0.001 is too much.
  EXPECT_EQ(KovraFormat::MatchReturnRecord(s, f, "B", "2", Currency::Parse("20.001")),
            KovraMatch::None);
  // Names are compared with their case, so a small b does not find B.
  EXPECT_EQ(KovraFormat::MatchReturnRecord(s, f, "b", "2", Currency::Parse("20")),
            KovraMatch::None);
  EXPECT_EQ(KovraFormat::MatchReturnRecord(s, f, "B", "2", Currency::Parse("20")),
            KovraMatch::Failed);
  EXPECT_EQ(f.Row, 0);
}

TEST_F(KovraFileTest, IdenticalSourceRecordsTakeDifferentBankRecords) {
  addSucceeded("A", "1", "10");
  addFailed("A", "1", "10", "(E000006)");
  addSucceeded("A", "1", "10");
  KovraReturnCursor s(&succeeded), f(&failed);
  std::vector<KovraMatch> got;
  std::vector<int> rows;
  // Three bank records fit, so the fourth request must find nothing. Failed rows are noted as 100
  // and up, to tell them from succeeded rows in one list.
  for (int i = 0; i < 4; ++i) {
    const KovraMatch m = KovraFormat::MatchReturnRecord(s, f, "A", "1", Currency::FromUnits(10));
    got.push_back(m);
    if (m == KovraMatch::Succeeded) rows.push_back(s.Row++);
    if (m == KovraMatch::Failed) rows.push_back(100 + f.Row++);
  }
  EXPECT_EQ(got, (std::vector<KovraMatch>{KovraMatch::Succeeded, KovraMatch::Succeeded,
                                          KovraMatch::Failed, KovraMatch::None}));
  // The succeeded records are used up first, although the failed one was added between them.
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 100}));
}

// --- answers -----------------------------------------------------------------------------

TEST_F(KovraFileTest, FixedAnswerOfAnImportedPair) {
  // The last two records share name and account, so their amounts alone decide which bank record
  // belongs to which. The total is 1000 + 10 + 200.25 + 34.25 = 1244.50.
  const QString source = fixedPair(summaryRecord("0", "4", "1244.50"),
                                   {detailRecord(g("张三"), "09", "1001", "1000.00"),
                                    detailRecord(g("李四"), "05", "1002", "10.00"),
                                    detailRecord(g("王五"), "09", "1003", "200.25"),
                                    detailRecord(g("王五"), "09", "1003", "34.25")});
  ASSERT_EQ(import(kKovraFixed, source), kStatusOk) << failMessage.toStdString();
  // The sources are kept here to compare with at the end, because the answer must go to new files
  // and leave them unchanged.
  const QByteArray sourceSummary = readBytes(path("PAY.ttl"));
  const QByteArray sourceDetail = readBytes(path("PAY.dat"));
  // The bank lists the failed record first and an account with a prefix.
  addFailed(g("李四"), "1002", "10.00", g("户名与账号不符(E000002)"));
  addSucceeded(g("王五"), "99991003", "34.25");
  addSucceeded(g("张三"), "1001", "1000.00");
  addSucceeded(g("王五"), "1003", "200.25");
  ASSERT_EQ(answer(kKovraFixed, source), kStatusOk) << failMessage.toStdString();

  const QByteArray detail = readBytes(path("PAY_H.dat"));
  const QList<QByteArray> lines = detail.split('\n');
  // Four records ending in line breaks split into five parts, the last one empty. The order is
  // that of the source, not that of the bank's tables.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], detailRecord(g("张三"), "09", "1001", "1000.00", 'Y') + "\r");
  // Code E000002 becomes the flag B; a record that succeeded gets Y.
  EXPECT_EQ(lines[1], detailRecord(g("李四"), "05", "1002", "10.00", 'B') + "\r");
  EXPECT_EQ(lines[2].at(45), 'Y');
  EXPECT_EQ(lines[3].at(45), 'Y');
  EXPECT_TRUE(lines[4].isEmpty());

  const QByteArray summary = readBytes(path("PAY_H.ttl"));
  // The answered summary is the bare 91-byte record, without the line break that the source has
  // after it.
  ASSERT_EQ(summary.size(), 91);
  EXPECT_EQ(summary.left(45), sourceSummary.left(45));
  // Three records succeeded, worth 1000 + 200.25 + 34.25 = 1234.5. The failed 10.00 is in neither
  // number.
  EXPECT_EQ(summary.mid(45, 8), "00000003");
  EXPECT_EQ(summary.mid(53, 14), "000000001234.5");
  EXPECT_EQ(summary.mid(67, 16), sourceSummary.mid(67, 16));
  EXPECT_EQ(summary.mid(83, 8), QDate::currentDate().toString("yyyyMMdd").toLatin1());
  EXPECT_EQ(readBytes(path("PAY.ttl")), sourceSummary);
  EXPECT_EQ(readBytes(path("PAY.dat")), sourceDetail);
}

TEST_F(KovraFileTest, FixedAnswerRefusesARecordTheBankDoesNotList) {
  const QString source =
      fixedPair(summaryRecord("0", "1", "7.5"), {detailRecord(g("张三"), "09", "1001", "7.5")});
  // Name and account agree but the amount is 0.1 higher, which is enough to refuse the whole
  // answer.
  addSucceeded(g("张三"), "1001", "7.6");
  EXPECT_EQ(answer(kKovraFixed, source), kStatusFailed);
  EXPECT_EQ(failMessage, u("回盘文件中找不到1001[张三] 7.50"));
  // The detail file is looked for under the name derived from the summary and is the one reported,
  // although neither file exists.
  EXPECT_EQ(answer(kKovraFixed, path("NONE.ttl")), kStatusFailed);
  EXPECT_EQ(failMessage, u("来盘明细文件 %1 不存在.").arg(path("NONE.dat")));
}

TEST_F(KovraFileTest, CancelledAnswerLeavesTheSourceAndTheEarlierAnswer) {
  const QString source =
      fixedPair(summaryRecord("0", "2", "3"),
                {detailRecord("A", "09", "1", "1"), detailRecord("B", "09", "2", "2")});
  addSucceeded("A", "1", "1");
  addSucceeded("B", "2", "2");
  const QByteArray detail = readBytes(path("PAY.dat"));
  // An answer from an earlier run is in place, so the test can see whether a cancelled run touches
  // it.
  writeBytes(path("PAY_H.dat"), "earlier");
  progress.CancelAfterMessages(1);
  EXPECT_EQ(answer(kKovraFixed, source), kStatusCancelled);
  EXPECT_EQ(readBytes(path("PAY.dat")), detail);
  // No half-made answer looks like the bank's: the earlier one stays whole, no summary appears.
  EXPECT_EQ(readBytes(path("PAY_H.dat")), "earlier");
  EXPECT_FALSE(QFile::exists(path("PAY_H.ttl")));
}

TEST_F(KovraFileTest, AFailedAnswerWritesNoAnswerFile) {
  // A bank record missing for the last source record, in each form.
  const QString fixed =
      fixedPair(summaryRecord("0", "2", "3"),
                {detailRecord("A", "09", "1", "1"), detailRecord("B", "09", "2", "2")});
  // The three pairs have different names or extensions and can lie side by side in one folder.
  writeBytes(path("Head.txt"), "0|1|2|3|ACR|5|2|3|0|0|2009-03-15|\r\n");
  writeBytes(path("Data.txt"), "A|09|1|1|0|X\r\nB|09|2|2|0|X");
  writeHeadDbf(path("Head.dbf"), "0", "2", "3.00");
  writeDataDbf(path("Data.dbf"), {{"A", "1", "1.00"}, {"B", "2", "2.00"}});
  // The first source record can be answered and the second cannot, so the failure comes when part
  // of the detail is already done.
  addSucceeded("A", "1", "1");
  const struct {
    uint8_t form;
    QString fileName;
    QStringList answers;
  } cases[] = {
      {kKovraFixed, fixed, {"PAY_H.ttl", "PAY_H.dat"}},
      {kKovraVariable, folder(), {"Head_H.txt", "Data_H.txt"}},
      {kKovraDbf, folder(), {"Head_H.dbf", "Data_H.dbf"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(c.form, c.fileName), kStatusFailed) << int(c.form);
    EXPECT_FALSE(failMessage.isEmpty());
    for (const QString& name : c.answers)
      EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
  }
}

// The detail and the summary of an answer are saved together: when the summary cannot be
// written (its name is taken by a folder, or it is larger than the file-size limit allows and
// the detail is not), the detail answered earlier stays as it was, and no new one appears.
TEST_F(KovraFileTest, AnAnswerWhoseSummaryCannotBeWrittenLeavesTheDetailAsItWas) {
  struct Case {
    const char* what;
    uint8_t form;
    bool mobile;
    // It is a function because it also fills the bank's tables, which are cleared again at the
    // start of each round.
    std::function<QString()> source;  // writes the source pair and the bank's records
    QString summary, detail;          // the answer's files
    rlim_t limit;                     // more than the detail's answer, less than the summary's
  };
  // The limits follow from the sizes. A fixed detail answer of one record has 46 + 2 = 48 bytes
  // and its summary 91, so 64 lies between them. For DBF, the detail has a header of 32 + 5 × 32 +
  // 1 = 193 bytes and a record of 57, while the summary's nine fields need 321 bytes for the
  // header alone; hence 320.
  const Case cases[] = {
      {"fixed", kKovraFixed, false,
       [&] {
         addSucceeded("A", "1", "1");
         return fixedPair(summaryRecord("0", "1", "1"), {detailRecord("A", "09", "1", "1")});
       },
       "PAY_H.ttl", "PAY_H.dat", 64},
      {"fixed, nothing to answer", kKovraFixed, false,
       [&] {
         writeBytes(path("PAY.ttl"), summaryRecord("0", "0", "0") + "\r\n");
         writeBytes(path("PAY.dat"), {});
         return path("PAY.ttl");
       },
       "PAY_H.ttl", "PAY_H.dat", 16},
      {"Shenzhen Mobile", kKovraFixed, true,
       [&] {
         addSucceeded("A", "1", "1");
         writeBytes(path("M.ttl"), summaryRecord("0", "1", "1") + "\r\n");
         // Its detail has a name one byte wider.
         writeBytes(path("M.dat"), "A          09" + QByteArray("1").leftJustified(21, ' ') +
                                       QByteArray("1").rightJustified(12, ' ') + "X\r\n");
         return path("M.ttl");
       },
       "M_H.ttl", "M_H.dat", 64},
      {"variable", kKovraVariable, false,
       [&] {
         addSucceeded("A", "1", "1");
         writeBytes(path("Head.txt"), "0|1|2|3|ACR|5|1|1|0|0|2009-03-15|\r\n");
         writeBytes(path("Data.txt"), "A|09|1|1|0|X");
         return folder();
       },
       "Head_H.txt", "Data_H.txt", 24},
      {"variable, nothing to answer", kKovraVariable, false,
       [&] {
         writeBytes(path("Head.txt"), "0|1|2|3|ACR|5|0|0|0|0|2009-03-15|\r\n");
         writeBytes(path("Data.txt"), {});
         return folder();
       },
       "Head_H.txt", "Data_H.txt", 16},
      {"DBF", kKovraDbf, false,
       [&] {
         addSucceeded(g("甲"), "111", "10");
         writeHeadDbf(path("Head.dbf"), "0", "1", "10.00");
         writeDataDbf(path("Data.dbf"), {{"甲", "111", "10.00"}});
         return folder();
       },
       "Head_H.dbf", "Data_H.dbf", 320},
  };
  for (const Case& c : cases) {
    for (const bool folderInTheWay : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (folderInTheWay ? ", folder" : ", size limit"));
      // Records added for the round before would otherwise still be there as spare matches.
      succeeded.Clear();
      failed.Clear();
      const QString source = c.source();
      // Each run uses a new operation, so nothing is carried over from an earlier attempt except
      // the files and the bank's tables.
      auto run = [&] {
        std::unique_ptr<KovraFormat> opr(c.mobile ? new MobileFormat : new KovraFormat);
        return answerWith(*opr, c.form, source);
      };
      // The answer as it is when nothing is in the way: the limit lies between its files.
      ASSERT_EQ(run(), kStatusOk) << failMessage.toStdString();
      // These two checks guard the limits in the table: if a format's size changed, the size-limit
      // part could otherwise pass without having stopped the summary at all.
      ASSERT_LT(QFileInfo(path(c.detail)).size(), qint64(c.limit));
      ASSERT_GT(QFileInfo(path(c.summary)).size(), qint64(c.limit));
      // The trial answer is removed so that the rounds below start with neither file present.
      for (const QString& name : {c.summary, c.detail}) ASSERT_TRUE(QFile::remove(path(name)));

      for (const bool earlierDetail : {false, true}) {
        SCOPED_TRACE(earlierDetail ? "an earlier detail" : "no earlier detail");
        if (earlierDetail) writeBytes(path(c.detail), "earlier");
        if (folderInTheWay) {
          // A folder with the summary's name cannot be replaced by a file, whatever rights the
          // test runs with.
          ASSERT_TRUE(QDir(dir.path()).mkdir(c.summary));
          EXPECT_EQ(run(), kStatusFailed);
          EXPECT_TRUE(failMessage.contains(path(c.summary))) << failMessage.toStdString();
          // rmdir succeeds on an empty folder only, so this also shows that nothing was left
          // inside it.
          ASSERT_TRUE(QDir(dir.path()).rmdir(c.summary));
        } else {
          // The limit holds for the whole process and an ordinary process cannot raise a lowered
          // hard limit again, so it is set in a child and the test's own process keeps writing
          // freely.
          const auto childReport = testing::RunInChild(
              [&] {
                // Writing past the limit raises SIGXFSZ, which ends the process by default. When
                // it is ignored the write fails with an error instead, and that is the case to be
                // tested.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.limit, c.limit};
                return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
              },
              [&]() -> std::string {
                // The child tells its outcome as a text: empty when the answer failed with the
                // right message, otherwise what went wrong.
                if (run() != kStatusFailed) return "answered";
                if (!failMessage.contains(path(c.summary)))
                  return "message " + failMessage.toStdString();
                return "";
              });
          ASSERT_TRUE(childReport.has_value());
          EXPECT_EQ(*childReport, "");
        }
        EXPECT_FALSE(QFileInfo::exists(path(c.summary)));
        // "<missing>" is what readBytes gives for a file that is not there, so both cases can be
        // checked by content.
        EXPECT_EQ(readBytes(path(c.detail)), earlierDetail ? "earlier" : "<missing>");
        QFile::remove(path(c.detail));
      }
    }
  }
}

TEST_F(KovraFileTest, AnswerCountOrSumTooWideIsRefusedBeforeAnyFileIsWritten) {
  // Twelve-digit amounts: 101 of them add up to fifteen digits, one more than the summary holds.
  QList<QByteArray> details;
  // Each amount fills the 12-byte column completely, and the numbered accounts tell the records
  // apart. The sum is 101 × 999999999999 = 100999999999899.
  for (int i = 0; i < 101; ++i) {
    details.append(detailRecord("A", "09", QByteArray::number(i), "999999999999"));
    addSucceeded("A", QByteArray::number(i), "999999999999");
  }
  const QString source = fixedPair(summaryRecord("0", "101", "0"), details);
  EXPECT_EQ(answer(kKovraFixed, source), kStatusFailed);
  EXPECT_EQ(failMessage, u("回盘成功金额 100999999999899 超出汇总文件的字段宽度 14 位，无法回盘."));
  EXPECT_FALSE(QFile::exists(path("PAY_H.ttl")));
  EXPECT_FALSE(QFile::exists(path("PAY_H.dat")));

  // A DBF summary whose count field is one digit wide cannot hold ten.
  succeeded.Clear();
  std::vector<Payee> payees;
  std::vector<QByteArray> accounts;
  accounts.reserve(10);
  // The accounts are all stored before a pointer to any of them is taken, and they live until the
  // table has been written, because Payee only borrows the bytes.
  for (int i = 0; i < 10; ++i) accounts.push_back(QByteArray::number(100 + i));
  for (const QByteArray& account : accounts) {
    payees.push_back({"甲", account.constData(), "1.00"});
    addSucceeded(g("甲"), account, "1");
  }
  // The source count of 10 fits its own field of eight digits; it is the answer's YHKHS, one digit
  // wide, that cannot take the ten succeeded records.
  writeHeadDbf(path("Head.dbf"), "0", "10", "10.00", 1);
  writeDataDbf(path("Data.dbf"), payees);
  EXPECT_EQ(answer(kKovraDbf, folder()), kStatusFailed);
  EXPECT_TRUE(failMessage.contains(QStringLiteral("YHKHS"))) << failMessage.toStdString();
  EXPECT_FALSE(QFile::exists(path("Head_H.dbf")));
  EXPECT_FALSE(QFile::exists(path("Data_H.dbf")));
}

TEST_F(KovraFileTest, VariableAnswerWritesAmountsStatusesAndTheSummary) {
  // The twelfth value is empty and a thirteenth follows, so the answer must fill in its date
  // without losing the remark behind it.
  writeBytes(path("Head.txt"), g("0001|深圳|12345|X|ACR|Y|3|60.5|0|0|2009-03-15||备注") + "\r\n");
  writeBytes(path("Data.txt"), g("张三|09|1001|10.50|0|X|\"a b\"\r\n李四|05|1002|20|0|X\r\n"
                                 "张三|09|1001|30|0|X"));
  ASSERT_EQ(import(kKovraVariable, folder()), kStatusOk) << failMessage.toStdString();
  // Code E000003 gives the letter C. The two records of 张三 are listed in the opposite order to the
  // source, so the amount has to tell them apart.
  addFailed(g("李四"), "1002", "20", g("(E000003)"));
  addSucceeded(g("张三"), "1001", "30");
  addSucceeded(g("张三"), "1001", "10.5");
  ASSERT_EQ(answer(kKovraVariable, folder()), kStatusOk) << failMessage.toStdString();
  // The fifth value is the amount paid: the source's own text for a success, so 10.50 keeps its
  // zero although the bank's record was given as 10.5, and 0 for a failure. The quoted extra value
  // is carried over, quotes included.
  EXPECT_EQ(readBytes(path("Data_H.txt")),
            g("张三|09|1001|10.50|10.50|Y|\"a b\"\r\n李四|05|1002|20|0|C\r\n张三|09|1001|30|30|Y"));
  // Two successes of 10.5 + 30 make 40.5. The first eight values stay as the source has them.
  EXPECT_EQ(readBytes(path("Head_H.txt")),
            g("0001|深圳|12345|X|ACR|Y|3|60.5|2|40.5|2009-03-15|") +
                QDate::currentDate().toString("yyyy-MM-dd").toLatin1() + g("|备注\r\n"));

  // Four values are enough for an import, but the answer writes into the fifth and sixth, so it
  // refuses the line.
  writeBytes(path("Data.txt"), "A|09|1001|10");
  EXPECT_EQ(answer(kKovraVariable, folder()), kStatusFailed);
  EXPECT_TRUE(failMessage.contains(u("字段数少于6个"))) << failMessage.toStdString();
}

TEST_F(KovraFileTest, DbfAnswerUpdatesTheCopies) {
  writeHeadDbf(path("Head.dbf"), "0", "3", "35.00");
  writeDataDbf(path("Data.dbf"),
               {{"甲", "111", "10.00"}, {"乙", "222", "5.00"}, {"丙", "333", "20.00"}});
  const QByteArray sourceData = readBytes(path("Data.dbf"));
  // Code E000004 gives D. Account 8333 ends with the source's 333 and is accepted for it.
  addFailed(g("乙"), "222", "5", g("(E000004)"));
  addSucceeded(g("丙"), "8333", "20");
  addSucceeded(g("甲"), "111", "10");
  ASSERT_EQ(answer(kKovraDbf, folder()), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(readBytes(path("Data.dbf")), sourceData);
  {
    // The readers live in this block alone, so both files are closed again before the later
    // answers write to the same names.
    DbfReader detail(path("Data_H.dbf"));
    QByteArray flags;
    for (detail.First(); !detail.Eof(); detail.Next()) flags += detail.FieldText("KKBZ");
    EXPECT_EQ(flags, "YDY");
    DbfReader head(path("Head_H.dbf"));
    head.First();
    // The two successes are 10 and 20; the failed 5 is left out of the count and the sum.
    EXPECT_EQ(head.FieldText("YHKHS"), "2");
    EXPECT_EQ(head.FieldText("YHKJE"), "30");
    EXPECT_EQ(head.FieldText("YHKRQ"), QDate::currentDate().toString("yyyyMMdd").toLatin1());
    EXPECT_EQ(head.FieldText("DWDM"), "88888");
  }
  // The succeeded records are gone, so the first source record, account 111, has nothing to match
  // and the answer stops there.
  succeeded.Clear();
  // Where the search stopped is noted for the caller, not shown by the answer.
  EXPECT_EQ(answer(kKovraDbf, folder()), kStatusFailed);
  EXPECT_EQ(failMessage, u("回盘文件中找不到账号: 111"));
  EXPECT_EQ(notices, (Notices{{u("1 0 1"), std::nullopt}}));
  // The next answer starts without the last one's notices.
  addSucceeded(g("丙"), "8333", "20");
  addSucceeded(g("甲"), "111", "10");
  ASSERT_EQ(answer(kKovraDbf, folder()), kStatusOk) << failMessage.toStdString();
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(KovraFileTest, DbfAnswerUsesEachBankRecordOnce) {
  // The bank lists 222 before 111, and has no record for the third source record. Searching
  // finds 222 for the first, 111 is current for the second; the third must not take 222 again.
  writeHeadDbf(path("Head.dbf"), "0", "3", "30.00");
  writeDataDbf(path("Data.dbf"),
               {{"乙", "222", "10.00"}, {"甲", "111", "10.00"}, {"乙", "222", "10.00"}});
  addSucceeded(g("甲"), "111", "10");
  addSucceeded(g("乙"), "222", "10");
  EXPECT_EQ(answer(kKovraDbf, folder()), kStatusFailed);
  EXPECT_EQ(failMessage, u("回盘文件中找不到账号: 222"));
  EXPECT_FALSE(QFile::exists(path("Data_H.dbf")));

  // The same with the failed table, whose found record stays current.
  succeeded.Clear();
  addFailed(g("甲"), "111", "10", g("(E000003)"));
  addFailed(g("乙"), "222", "10", g("(E000004)"));
  // Only the detail table is replaced. The summary still says three records, and the answer below
  // succeeds with two, so that count is not compared.
  writeDataDbf(path("Data.dbf"), {{"乙", "222", "10.00"}, {"乙", "222", "10.00"}});
  EXPECT_EQ(answer(kKovraDbf, folder()), kStatusFailed);
  EXPECT_EQ(failMessage, u("回盘文件中找不到账号: 222"));

  // With a bank record for each, every one answers its own.
  addFailed(g("乙"), "222", "10", g("(E000001)"));
  ASSERT_EQ(answer(kKovraDbf, folder()), kStatusOk) << failMessage.toStdString();
  DbfReader detail(path("Data_H.dbf"));
  QByteArray flags;
  for (detail.First(); !detail.Eof(); detail.Next()) flags += detail.FieldText("KKBZ");
  EXPECT_EQ(flags, "DA");
}

TEST_F(KovraFileTest, TableEditorRefusesWhatDoesNotFit) {
  writeDataDbf(path("Data.dbf"), {{"甲", "111", "10.00"}});
  DbfTableEditor editor(path("Data.dbf"));
  // KKBZ is one character wide, so two do not fit; the next call names a second record in a table
  // that has one. Both must throw without changing the table.
  EXPECT_THROW(editor.SetFieldText(0, editor.FieldIndex("KKBZ"), "YY"), OrdalError);
  EXPECT_THROW(editor.SetFieldText(1, editor.FieldIndex("KKBZ"), "Y"), OrdalError);
  // Records count from 0. The change is saved and read back from the file, where the flag still
  // has its X after the refused calls.
  editor.SetFieldText(0, editor.FieldIndex("JE"), "7.5");
  editor.Save();
  DbfReader check(path("Data.dbf"));
  check.First();
  EXPECT_EQ(check.FieldText("JE"), "7.5");
  EXPECT_EQ(check.FieldText("KKBZ"), "X");
}

TEST_F(KovraFileTest, DialogsAskForThePairByForm) {
  struct Case {
    uint8_t form;
    bool read;
    const char* title;
    const char* filter;
  };
  const Case cases[] = {
      {kKovraFixed, true, "读取Kovra文件", "Kovra汇总文件(*.ttl)|*.ttl"},
      {kKovraVariable, true, "读取Kovra文件", "Kovra变长汇总文件(*.txt)|*.txt"},
      {kKovraDbf, true, "读取Kovra文件", "DBF文件(*.dbf)|*.dbf"},
      {kKovraDbf, false, "选择原始Kovra来盘文件", "KovraDBF汇总文件(*.dbf)|*.dbf"},
  };
  // The array is indexed by the form, so its order must follow the values of kKovraFixed,
  // kKovraVariable and kKovraDbf. The check of KovraForm further down fails if they drift apart.
  const PortFormat* ports[] = {&KovraFormat::FixedPort(), &KovraFormat::VariablePort(),
                               &KovraFormat::DbfPort()};
  for (const Case& c : cases) {
    const PortFormat& format = *ports[c.form];
    const PortCommand& command =
        *format.FirstCommand(c.read ? PortDirection::Import : PortDirection::Export);
    EXPECT_FALSE(AsksForReturnFiles(command, kPayrollReturn));
    PortFileInfo seen = PortFileInfoFor(command);
    EXPECT_EQ(seen.Title, u(c.title));
    EXPECT_EQ(seen.Filter, u(c.filter));
    EXPECT_EQ(seen.Option, kPortFolderMode);
    EXPECT_EQ(seen.ForRead, c.read ? 1 : 0);
    // Stands in for the user's choice in the dialog; it has to arrive unchanged in the operation's
    // FileName.
    seen.FileName = QStringLiteral("/chosen/");
    const PortSettings settings = SettingsFrom(command, seen);
    const auto op = c.read ? format.NewReader(kPayrollData, settings)
                           : format.NewWriter(kPayrollReturn, settings);
    // A cast to a reference throws when the type does not fit, so an operation of another class
    // fails the test here.
    EXPECT_EQ(dynamic_cast<KovraFormat&>(*op).KovraForm, c.form);
    EXPECT_EQ(op->FileName, QStringLiteral("/chosen/"));
  }
}

// Pairs saved by old editors end with the end-of-file byte 0x1A: it is no line, no record and
// no value, on reading and in the answer.
TEST_F(KovraFileTest, EndOfFileByteIsNoLineOfAFixedPair) {
  const QByteArray eof(1, '\x1A');
  // The byte follows the last line break in both files, so it would form a line of its own if it
  // were not dropped. The details still give 10.5 + 20 = 30.5.
  writeBytes(path("PAY.ttl"), summaryRecord("0", "2", "30.5") + "\r\n" + eof);
  writeBytes(path("PAY.dat"), detailRecord(g("张三"), "09", "1001", "10.5") + "\r\n" +
                                  detailRecord(g("李四"), "09", "1002", "20") + "\r\n" + eof);
  ASSERT_EQ(import(kKovraFixed, path("PAY.ttl")), kStatusOk) << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 2);
  addSucceeded(g("张三"), "1001", "10.5");
  addSucceeded(g("李四"), "1002", "20");
  ASSERT_EQ(answer(kKovraFixed, path("PAY.ttl")), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(readBytes(path("PAY_H.dat")),
            detailRecord(g("张三"), "09", "1001", "10.5", 'Y') + "\r\n" +
                detailRecord(g("李四"), "09", "1002", "20", 'Y') + "\r\n");
  // Offset 45 holds the answer's count: two records, not three.
  EXPECT_EQ(readBytes(path("PAY_H.ttl")).mid(45, 8), "00000002");
}

TEST_F(KovraFileTest, EndOfFileByteIsNoValueOfAVariablePair) {
  const QByteArray eof(1, '\x1A');
  // In the summary the byte directly follows the last separator, where the answer's date is put;
  // it must neither count as a value nor remain beside the date.
  writeBytes(path("Head.txt"), "0001|SZ|12345|X|ACR|Y|2|30.5|0|0|2009-03-15|" + eof);
  writeBytes(path("Data.txt"), g("张三|09|1001|10.5|0|X\r\n李四|09|1002|20|0|X\r\n") + eof);
  ASSERT_EQ(import(kKovraVariable, folder()), kStatusOk) << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 2);
  addSucceeded(g("张三"), "1001", "10.5");
  addSucceeded(g("李四"), "1002", "20");
  ASSERT_EQ(answer(kKovraVariable, folder()), kStatusOk) << failMessage.toStdString();
  // The source details end with a line break and the byte, while the answer ends right after the
  // last flag.
  EXPECT_EQ(readBytes(path("Data_H.txt")), g("张三|09|1001|10.5|10.5|Y\r\n李四|09|1002|20|20|Y"));
  EXPECT_EQ(readBytes(path("Head_H.txt")),
            "0001|SZ|12345|X|ACR|Y|2|30.5|2|30.5|2009-03-15|" +
                QDate::currentDate().toString("yyyy-MM-dd").toLatin1() + "\r\n");
}

TEST(KovraNamesTest, AnswerAndDetailNames) {
  EXPECT_EQ(KovraFormat::AnswerSummaryName("/d/PAY.ttl"), "/d/PAY_H.ttl");
  EXPECT_EQ(KovraFormat::DetailNameOf("/d/PAY_H.ttl"), "/d/PAY_H.dat");
  // The dot belongs to the folder a.b and not to the file, so the extension is added to PAY and
  // the folder's name is not cut.
  EXPECT_EQ(KovraFormat::DetailNameOf("/d/a.b/PAY"), "/d/a.b/PAY.dat");
}

}  // namespace
}  // namespace ordal
