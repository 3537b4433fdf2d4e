// A GBK text file is taken from its bytes where they tell enough, and decoded first where they
// do not: both ways give the same records, the same findings and the same totals, for every
// kind of line a file can hold.
#include <gtest/gtest.h>

#include "feedback/import_problem.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text_file_fixture.h"

namespace ordal {
namespace {

using namespace text_test;

// Everything an import leaves behind.
struct Outcome {
  int status = 0;
  QString failure;
  QList<QByteArrayList> rows;
  QStringList findings;
  int taken = 0;
  Currency takenAmount;
  Currency amountTotal;
  bool nonDigitAccount = false;
  int total = 0;
  int steps = 0;
};

class TextImportWaysTest : public TextFileTest {
 protected:
  // Runs one import into a new table and copies out what it left. For a given case only fromBytes
  // differs between two calls: the lambda sets it in the import's TextFormat, where it picks the
  // way the GBK lines are read.
  Outcome importWay(const QByteArray& bytes, int kind, char separator, bool fromBytes) {
    RecordTable table;
    DefineTableForKind(table, kind, true);
    const auto op = import(put("in.txt", bytes), kind, table, separator,
                           [fromBytes](TextFormat& f) { f.GbkLinesFromBytes = fromBytes; });
    Outcome o;
    o.status = op->Status;
    o.failure = op->FailMessage;
    o.rows = rowsOf(table);
    for (const ImportProblem& p : op->Report.Problems()) {
      // Eight parts of a finding are joined, from its place to its message, so that a difference
      // in the wording alone is caught too.
      o.findings.append(QStringList{p.where.place, QString::number(p.where.row), p.where.column,
                                    p.where.source, p.value, p.after, SeverityName(p.severity),
                                    p.message}
                            .join(u'|'));
    }
    o.taken = op->Report.TakenRecords();
    o.takenAmount = op->Report.TakenAmount();
    o.amountTotal = op->AmountTotal;
    o.nonDigitAccount = op->NonDigitAccountSeen;
    o.total = op->RecordTotal;
    // The same progress object serves both imports of a case, so its position is read here, before
    // the next import can move it.
    o.steps = progress.Position();
    return o;
  }

  // Imports the bytes both ways and compares everything.
  void expectBothWaysAlike(const QByteArray& bytes, int kind, char separator) {
    // The run that decodes first is the yardstick; only agreement is checked, not what the records
    // ought to be. The checks go on after a mismatch, so one failure shows all the parts that
    // differ.
    const Outcome decoded = importWay(bytes, kind, separator, false);
    const Outcome plain = importWay(bytes, kind, separator, true);
    EXPECT_EQ(plain.status, decoded.status);
    EXPECT_EQ(plain.failure, decoded.failure);
    EXPECT_EQ(plain.rows, decoded.rows);
    EXPECT_EQ(plain.findings, decoded.findings);
    EXPECT_EQ(plain.taken, decoded.taken);
    EXPECT_EQ(plain.takenAmount, decoded.takenAmount);
    EXPECT_EQ(plain.amountTotal, decoded.amountTotal);
    EXPECT_EQ(plain.nonDigitAccount, decoded.nonDigitAccount);
    EXPECT_EQ(plain.total, decoded.total);
    EXPECT_EQ(plain.steps, decoded.steps);
  }
};

// One line of each kind; "~" stands for the separator. Raw bytes are GBK as they stand.
QByteArray lineOf(const char* utf8, char separator) {
  // The marks are replaced after the text has become GBK bytes. "~" is 0x7E, a value that a GBK
  // trail byte can have too, so a line added to these tests must not hold a character ending in
  // it: its second byte would turn into a separator.
  QByteArray line = g(utf8);
  line.replace('~', separator);
  return line;
}

// The second entry must stay the heading line, because the line-end test takes it by its index and
// counts on it standing second in the file. What a line tests depends on the separator: with a
// comma, 1,234.56 falls apart into 1 and 234.56, and the values after it move one place on.
const char* const kPayrollLines[] = {
    "张三~6222021001123456789~1234.50~R1~工资~~~",
    "户名~账号~金额~参考号~交易摘要~其他行账户开户行~其他行账户开户地~",
    "",
    "   ",
    "~~~~~~~",
    "李四~6222~0.00~~~~~",
    "李四~6222~0~~~~~",
    "李四~6222~1.125~~~~~",
    "李四~6222~-1.125~~~~~",
    "李四~6222~abc~~~~~",
    "李四~6222~1,234.56~~~~~",
    "李四~6222~1,50~~~~~",
    "李四~6222~１２３．４５~~~~~",
    "李四~6222~￥1,200.00~~~~~",
    "李四~6222~ 12.5 ~~~~~",
    "李四~6222~1e3~~~~~",
    "李四~6222~~~~~~",
    "李四~~5~~~~~",
    "~6222~5~~~~~",
    "李四~6222-0210~5~~~~~",
    "李四~6222 0210~5~~~~~",
    "李四~62A2~5~~~~~",
    "李四~6.22202100112346E+018~5~~~~~",
    "李四~６２２２~5~~~~~",
    "张三,李四~6222~5~~~~~",
    "约翰·史密斯~6222~5~~~~~",
    "张。三~6222~5~~~~~",
    "张　三~6222~5~~~~~",
    "　张三　~6222~5~~~~~",
    " 张三 ~ 6222 ~ 5 ~ R1 ~ 工资 ~~~",
    "汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉~6222~5~~~~~",
    "汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉~6222~5~~~~~",
    "王五~6222~5~R1~工资工资工资工资工资工资工资工资工资工资工资工资~~~",
    "王五~6222~5~~~~~多出来的值",
    "王五~6222~5~~~~~~~",
    "王五~6222~5~~~~~~~多~",
    "王五~6222~5",
    "王五",
    "王五~6222~5~~~~~\t",
    "王五~6222~5~R\t1~~~~",
    // The literals are split to end the escapes before the digit.
    "王五~6222~5~R\x01"  // NOLINT(bugprone-suspicious-missing-comma)
    "1~~~~",
    "王五~6222~5~R\x7F"  // NOLINT(bugprone-suspicious-missing-comma)
    "1~~~~",
    "王五~6222~5~\"R1\"~~~~",
    "~~~~~~~~王五",
    "王五~6222~5~~~招商银行深圳分行~深圳~",
    "王五~6222~5~R1~１２３~~~",
    "王五~6222~5~R1~工资~~~~",
    "王五~6222~5~R1~工资~~",
};

// Bytes no text gives: a lead byte without its trail byte, the single bytes 0x80 and 0xFF,
// a lead byte before a byte that cannot follow it, and the areas GBK leaves to users.
const char* const kRawPayrollLines[] = {
    "\xD5\xC5\xB0~6222~5~~~~~",
    "\xD5\xC5~6222~5~~~~\xB0",
    "\xD5\xC5\x80~6222~5~~~~~",
    "\xD5\xC5\xFF~6222~5~~~~~",
    "\xD5\xC5\x81\x7F~6222~5~~~~~",
    "\xD5\xC5\xAA\xA1~6222~5~~~~~",
    "\xD5\xC5\xF8\xA1~6222~5~~~~~",
    "\xD5\xC5\xA1\x40~6222~5~~~~~",
    "\xD5\xC5\xA1\x7C~6222~5~~~~~",
    "\xD5\xC5\xA2\xA1~6222~5~~~~~",
    "\xD5\xC5\xA6\xF0~6222~5~~~~~",
    "\xD5\xC5\x81~6222~5~~~~~",
    "\xD5\xC5\x81\x7C\xD5\xC5~6222~5~~~~~",
    "\xD8\x7C\xB0\x7C~6222~5~~~~~",
};

QByteArray payrollFile(char separator, const char* end) {
  QByteArray file;
  for (const char* line : kPayrollLines) file += lineOf(line, separator) + end;
  for (const char* raw : kRawPayrollLines) {
    // These bytes are taken as they are and do not go through g, whose input is UTF-8 text.
    QByteArray line(raw);
    line.replace('~', separator);
    file += line + end;
  }
  return file;
}

TEST_F(TextImportWaysTest, PayrollLinesOfEveryKindImportAlikeBothWays) {
  // The separator changes what the raw lines mean. A lead byte 0xB0 followed by "|", 0x7C, reads
  // as one two-byte character that swallows the separator; before TAB or a comma it stays a lone
  // lead byte.
  for (const char separator : {'\t', ',', '|', ';'}) {
    for (const int kind : {kPayrollData, kWithholdingData}) {
      SCOPED_TRACE(std::string(1, separator) + " kind " + std::to_string(kind));
      expectBothWaysAlike(payrollFile(separator, "\r\n"), kind, separator);
    }
  }
}

TEST_F(TextImportWaysTest, LineEndsAndTheEndOfFileByteAlikeBothWays) {
  // LF CR is two line ends, so in that file an empty line follows each line. Of two end-of-file
  // bytes only the last is dropped, and the other is left as a line. 0x1A is too low for a trail
  // byte, so B0 1A is a lone lead byte and then the end-of-file byte.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"LF", payrollFile('\t', "\n")},
      {"CR", payrollFile('\t', "\r")},
      {"LF CR", payrollFile('\t', "\n\r")},
      {"end-of-file byte", payrollFile('\t', "\r\n") + "\x1A"},
      {"two end-of-file bytes", payrollFile('\t', "\r\n") + "\x1A\x1A"},
      {"end-of-file byte after a lead byte", g("张三\t6222\t5\r\n") + "\xB0\x1A"},
      {"end-of-file byte on the last line", g("张三\t6222\t5\r\n李四\t6223\t6\x1A")},
      {"no line end", g("张三\t6222\t5\r\n李四\t6223\t6")},
      {"only the end-of-file byte", QByteArray("\x1A")},
      {"empty", QByteArray()},
      {"blank lines at the end", g("张三\t6222\t5\r\n\r\n \r\n\t\r\n")},
      {"heading line first", lineOf(kPayrollLines[1], '\t') + "\r\n" + payrollFile('\t', "\r\n")},
      {"heading line second", payrollFile('\t', "\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectBothWaysAlike(c.bytes, kPayrollData, '\t');
  }
}

TEST_F(TextImportWaysTest, BatchLinesImportAlikeBothWays) {
  // The lines mix good values with odd ones: codes in lower case, numbers in a spreadsheet's
  // exponent form, 20230229, a day no calendar has, beside the true leap day 20240229, and a line
  // that stops after four values.
  const char* const lines[] = {
      "CHN~P01~11010519491231002X~张三~M~zs@example.com~100~13800138000~2-01~20200101~20300101~N~~"
      "~CHN~19491231~ZHANG~SAN~CHN~浙江省~杭州市~西湖区文三路1号~~",
      "CHN~P01~11010519491231002X~张三~M~~100~13800138000~2-01~20200101~20300101~N~~~CHN~19491231"
      "~ZHANG~SAN~CHN~330000~杭州市~西湖区文三路1号~~",
      "chn~p01~11010519491231002x~张三~f~~-5~13800138000~2-01~0~00000000~n~~~chn~19491231~~~usa~"
      "California~~~B~",
      "中国~居民身份证~110105194912310021~约翰.史密斯~男~~1,000.5~13800138000~科学研究人员~2024-02-"
      "01~20230229~否~美国~123~火星~1990年1月5日~~~CHN~加州~~~~",
      "CHN~P01~1.10105E+17~John.Smith~M~~0~1.38001E+10~2~20240229~99991231~Y~USA~X1~CHN~00010101~"
      "~~CHN~浙江省~~~A~",
      "CHN~P03~330106196409170812~李四~F~~1.125~13800138000~2-01~~~N~~~~~~~~~~~~",
      "CHN~P01~110105491231001~王五~M~~~~~~~~~~~~~~~~~~~",
      "~~~~~~~~~~~~~~~~~~~~~~~",
      "USA~P09~X1~Smith~M~~~~~~~~~~~~~~~~~~~多余~",
      "USA~P09~X1~Smith",
  };
  for (const char separator : {'\t', ','}) {
    SCOPED_TRACE(std::string(1, separator));
    QByteArray file;
    for (const char* line : lines) file += lineOf(line, separator) + "\r\n";
    expectBothWaysAlike(file, kBatchData, separator);
  }
}

// Every two-byte character GBK has, in a name and beside the separator "|", which a trail
// byte may equal: the characters the bytes can tell and those they cannot import alike.
TEST_F(TextImportWaysTest, EveryTwoByteCharacterImportsAlikeBothWays) {
  // The 126 lead bytes are split over three files, which start at 0x81, 0xAB and 0xD5. With 42
  // lead bytes and 190 trail bytes, a file has 7980 lines.
  for (int lead = 0x81; lead <= 0xFE; lead += 42) {
    SCOPED_TRACE(lead);
    QByteArray file;
    for (int first = lead; first < std::min(lead + 42, 0xFF); ++first) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        QByteArray pair;
        pair += char(first);
        pair += char(trail);
        // The pair stands at the end of the name, behind "R" and alone, with the separator right
        // after it. When its trail byte is 0x7C, a plain search for "|" would cut the character in
        // two.
        file += g("王") + pair + "|6222|5|R" + pair + "|" + pair + "||\r\n";
      }
    }
    expectBothWaysAlike(file, kPayrollData, '|');
  }
}

}  // namespace
}  // namespace ordal
