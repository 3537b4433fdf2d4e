/*
 * Tests the conversion of single imported values and the checks of a whole batch record, mainly by
 * tables of cases. Each case defines the record layout for its kind, builds the rules on it and
 * compares the result and the findings in an ImportReport with those expected. ConvertPlain, which
 * works on GBK bytes, is held against Convert on the same text: where it takes a value, the stored
 * result must be equal and the report empty. Record checks read fields already stored in the table
 * and may rewrite them. The code tables are global and are loaded once for a suite.
 */
#include "porting/import_value_rules.h"

#include <gtest/gtest.h>

#include <optional>

#include "feedback/import_problem.h"
#include "feedback/source_place.h"
#include "porting/source_value.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/plain_gbk_pairs.h"

namespace ordal {
namespace {

using Kind = SourceValue::Kind;
using Sev = ProblemSeverity;

SourceValue text(const char16_t* t) { return SourceValue::OfText(QString::fromUtf16(t)); }
SourceValue number(double n) { return SourceValue::OfNumber(n); }
// serial counts days as a spreadsheet does, 45323 being 2024-02-01; a fraction such as .75 is a
// time of day and is dropped in a date field.
SourceValue date(double serial) { return SourceValue::OfDate(serial); }
// For cells that are neither text, number nor date; the text is what a message shows of them, and
// the number stays 0.
SourceValue special(Kind kind, const char16_t* t) {
  return SourceValue{kind, QString::fromUtf16(t), 0};
}

// What a case expects: no finding (`severity` empty), or exactly one of the severity whose
// message holds `part`.
struct ValueCase {
  const char* what;
  // Both the layout of the table and the rules are made from this: 0 and 1 use field names such as
  // xTrxAmt, 3 the batch names such as XTRXAMT.
  int kind;
  const char* field;
  SourceValue value;
  bool taken;             // ok
  // Given as readable text and compared after decoding the GBK result; for an amount it is parsed
  // as well.
  const char16_t* store;  // the stored text when taken (nullptr: null)
  std::optional<Sev> severity;
  const char16_t* part;   // in the message
  // nullptr leaves the finding's after unchecked, except that an error must have an empty one.
  const char16_t* after;  // the finding's after (warnings)
};

// Cases on the shipped code tables.
template <typename Case>
class WithShippedTables : public ::testing::TestWithParam<Case> {
 protected:
  // Done once for the suite rather than for each case, as the cases only read the tables.
  static void SetUpTestSuite() {
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
  }
  static void TearDownTestSuite() { ResetCodeTables(); }
};

class ImportValueRulesTest : public WithShippedTables<ValueCase> {};

// 32 characters of two GBK bytes make 64 bytes, just over the 62 the name field holds; 31 make 62
// and fit.
QString thirtyTwoHan() { return QString(32, QChar(u'汉')); }

const ValueCase kCases[] = {
    // --- text fields ---
    {"trimmed text", 0, "xEacNam", text(u"  张三 \u00A0"), true, u"张三", {}, nullptr, nullptr},
    {"ideographic space inside", 0, "xEacNam", text(u"张\u3000三"), true, u"张 三", Sev::Warning,
     u"特殊空白字符", u"张 三"},
    {"no-break space inside an account", 0, "xEacNbr", text(u"6222\u00A01234"), true, u"62221234",
     Sev::Warning, u"特殊空白字符", u"62221234"},
    {"emoji", 0, "xEacNam", text(u"王😀明"), false, nullptr, Sev::Error,
     u"户名 \"王😀明\" 包含GBK无法表示的字符 😀 (U+1F600)", nullptr},
    {"character outside GBK in the basic plane", 0, "xTrxTxt", text(u"工资\u20A9"), false, nullptr,
     Sev::Error, u"(U+20A9)", nullptr},
    {"31 Chinese characters fit",
     0,
     "xEacNam",
     text(u"汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉"),
     true,
     u"汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉",
     {},
     nullptr,
     nullptr},
    {"32 Chinese characters do not", 0, "xEacNam", SourceValue::OfText(thirtyTwoHan()), false,
     nullptr, Sev::Error, u"长度为64字节，超过该栏的62字节", nullptr},
    {"name separators", 0, "xEacNam", text(u"张三,李四"), true, u"张三.李四", Sev::Warning,
     u"分隔符已统一，改为 \"张三.李四\"", u"张三.李四"},
    {"batch name gets the middle dot", 3, "XCLTNAM", text(u"约翰.史密斯"), true, u"约翰·史密斯",
     Sev::Warning, u"分隔符", u"约翰·史密斯"},
    {"account cleaned", 0, "xEacNbr", text(u"6222 0210-0112/345"), true, u"622202100112345",
     Sev::Warning, u"账号 \"6222 0210-0112/345\"：空格、横线、斜杠已去掉，改为 \"622202100112345\"",
     u"622202100112345"},
    {"account with a letter", 0, "xEacNbr", text(u"62A2"), true, u"62A2", Sev::Warning, u"非数字",
     nullptr},
    // What a spreadsheet writes for a long number kept in a number cell: the digits are gone.
    {"account in exponent notation", 0, "xEacNbr", text(u"6.22202100112346E+018"), false, nullptr,
     Sev::Error, u"科学计数法", nullptr},
    {"identity number in exponent notation", 3, "XCTFIDC", text(u"1.10105E+17"), false, nullptr,
     Sev::Error, u"科学计数法", nullptr},
    {"mobile number in exponent notation", 3, "XCLTMBL", text(u"1.38001E+10"), false, nullptr,
     Sev::Error, u"科学计数法", nullptr},
    {"summary text may hold such a word",
     0,
     "xTrxTxt",
     text(u"1E5"),
     true,
     u"1E5",
     {},
     nullptr,
     nullptr},
    {"number cell of 15 digits keeps them",
     0,
     "xEacNbr",
     number(999999999999999.0),
     true,
     u"999999999999999",
     {},
     nullptr,
     nullptr},
    {"number cell of 16 digits", 0, "xEacNbr", number(1e15), false, nullptr, Sev::Error,
     u"最多只能保存15位数字", nullptr},
    {"account of 19 digits in a number cell", 0, "xEacNbr", number(6222021001123456789.0), false,
     nullptr, Sev::Error, u"设为文本格式", nullptr},
    {"identity number in a number cell", 3, "XCTFIDC", number(330106196409170812.0), false, nullptr,
     Sev::Error, u"15位", nullptr},
    {"mobile number in a number cell",
     3,
     "XCLTMBL",
     number(13800138000.0),
     true,
     u"13800138000",
     {},
     nullptr,
     nullptr},
    {"fraction in a number cell",
     0,
     "xCprAct",
     number(0.1 + 0.2),
     true,
     u"0.3",
     {},
     nullptr,
     nullptr},
    {"date cell in a text field", 0, "xCprAct", date(45323), false, nullptr, Sev::Error,
     u"参考号 \"2024-02-01\" 是日期单元格", nullptr},
    {"boolean cell", 0, "xTrxTxt", special(Kind::Boolean, u"TRUE"), false, nullptr, Sev::Error,
     u"逻辑值", nullptr},
    {"error cell", 0, "xEacNbr", special(Kind::Error, u"#N/A"), false, nullptr, Sev::Error,
     u"账号 \"#N/A\" 是错误值", nullptr},
    {"formula without a result", 0, "xTrxAmt", special(Kind::FormulaWithoutValue, u"=B2*2"), false,
     nullptr, Sev::Error, u"公式没有计算结果", nullptr},
    {"empty cell", 0, "xCprAct", SourceValue{}, true, nullptr, {}, nullptr, nullptr},
    {"blank text", 0, "xCprAct", text(u" \u3000 "), true, nullptr, {}, nullptr, nullptr},

    // --- amounts ---
    {"thousands separators",
     0,
     "xTrxAmt",
     text(u"47,434.51"),
     true,
     u"47434.51",
     {},
     nullptr,
     nullptr},
    {"full-width yuan sign",
     0,
     "xTrxAmt",
     text(u"￥1,200.00"),
     true,
     u"1200",
     {},
     nullptr,
     nullptr},
    {"yen sign", 1, "xTrxAmt", text(u"¥1200"), true, u"1200", {}, nullptr, nullptr},
    {"full-width digits",
     0,
     "xTrxAmt",
     text(u"１２３．４５"),
     true,
     u"123.45",
     {},
     nullptr,
     nullptr},
    {"rounded once from the decimal", 0, "xTrxAmt", text(u"2.34499999"), true, u"2.34",
     Sev::Warning, u"已四舍五入为 2.34", u"2.34"},
    {"half away from zero as written", 0, "xTrxAmt", text(u"1.055"), true, u"1.06", Sev::Warning,
     u"超过两位小数", u"1.06"},
    {"number cell with three decimals", 0, "xTrxAmt", number(2.345), true, u"2.35", Sev::Warning,
     u"2.35", u"2.35"},
    {"number cell to the ten-thousandth first", 0, "xTrxAmt", number(0.01495), true, u"0.01",
     Sev::Warning, u"0.01", u"0.01"},
    {"number cell half a cent as it shows", 0, "xTrxAmt", number(0.015), true, u"0.02",
     Sev::Warning, u"0.02", u"0.02"},
    {"formula result with a binary tail",
     0,
     "xTrxAmt",
     number(0.1 + 0.2),
     true,
     u"0.3",
     {},
     nullptr,
     nullptr},
    {"number cell with two decimals",
     0,
     "xTrxAmt",
     number(1234.5),
     true,
     u"1234.5",
     {},
     nullptr,
     nullptr},
    {"trailing zeros are no rounding",
     0,
     "xTrxAmt",
     text(u"3.5000"),
     true,
     u"3.5",
     {},
     nullptr,
     nullptr},
    {"negative payroll amount", 0, "xTrxAmt", text(u"-5.00"), false, nullptr, Sev::Error,
     u"金额必须大于0", nullptr},
    {"negative withholding amount", 1, "xTrxAmt", number(-0.5), false, nullptr, Sev::Error,
     u"金额必须大于0", nullptr},
    {"negative batch amount is no payment",
     3,
     "XTRXAMT",
     text(u"-5"),
     true,
     u"-5",
     {},
     nullptr,
     nullptr},
    {"zero amount is left out", 0, "xTrxAmt", text(u"0.00"), false, nullptr, Sev::LeftOut, u"为0",
     nullptr},
    {"amount rounding to zero is left out", 0, "xTrxAmt", text(u"0.004"), false, nullptr,
     Sev::LeftOut, u"四舍五入到分后为0", nullptr},
    {"blank amount", 0, "xTrxAmt", text(u"  "), true, nullptr, {}, nullptr, nullptr},
    {"not an amount", 0, "xTrxAmt", text(u"abc"), false, nullptr, Sev::Error,
     u"金额 \"abc\" 不是有效的金额", nullptr},
    {"decimal comma is no amount", 0, "xTrxAmt", text(u"1,50"), false, nullptr, Sev::Error,
     u"不是有效的金额", nullptr},
    {"date cell in an amount", 0, "xTrxAmt", date(46387), false, nullptr, Sev::Error,
     u"是日期单元格，不是金额", nullptr},
    {"amount beyond the range", 0, "xTrxAmt", text(u"1000000000000000"), false, nullptr, Sev::Error,
     u"不是有效的金额", nullptr},

    // --- dates ---
    {"date cell in a date field",
     3,
     "XISUDAT",
     date(45323.75),
     true,
     u"20240201",
     {},
     nullptr,
     nullptr},
    {"date text rewritten", 3, "XVALDAT", text(u"2024-02-01"), true, u"20240201", Sev::Warning,
     u"已改写为 20240201", u"20240201"},
    {"Chinese date text", 3, "XBTHDAT", text(u"1990年1月5日"), true, u"19900105", Sev::Warning,
     u"19900105", u"19900105"},
    {"eight digits stay", 3, "XISUDAT", text(u"20240229"), true, u"20240229", {}, nullptr, nullptr},
    {"no such day", 3, "XISUDAT", text(u"2024/02/30"), false, nullptr, Sev::Error,
     u"证件签发日期 \"2024/02/30\" 不是有效的日期", nullptr},
    {"no such day in digits", 3, "XVALDAT", text(u"20230229"), false, nullptr, Sev::Error,
     u"不是有效的日期", nullptr},
    {"serial number in a number cell", 3, "XISUDAT", number(42430), false, nullptr, Sev::Error,
     u"不是有效的日期", nullptr},
    {"no date", 3, "XVALDAT", text(u"00000000"), true, u"0", {}, nullptr, nullptr},
    {"date cell before March 1900", 3, "XBTHDAT", date(59), false, nullptr, Sev::Error,
     u"不是有效的日期", nullptr},

    // --- codes of the batch layout ---
    {"gender by its text", 3, "XCLTGND", text(u"男"), true, u"M", {}, nullptr, nullptr},
    {"gender code in lower case", 3, "XCLTGND", text(u"f"), true, u"F", {}, nullptr, nullptr},
    {"unknown gender", 3, "XCLTGND", text(u"未知"), false, nullptr, Sev::Error,
     u"客户性别 \"未知\" 不是客户性别的代码或名称", nullptr},
    {"tax resident flag by its text", 3, "XOTCFLG", text(u"否"), true, u"N", {}, nullptr, nullptr},
    {"tax resident flag as an item", 3, "XOTCFLG", text(u"Y:是"), true, u"Y", {}, nullptr, nullptr},
    {"item whose name is another code's", 3, "XOTCFLG", text(u"Y : 否"), false, nullptr, Sev::Error,
     u"代码与名称不一致", nullptr},
    {"country by its name", 3, "XCNRCOD", text(u"中国"), true, u"CHN", {}, nullptr, nullptr},
    {"country code", 3, "XADRCNR", text(u"usa"), true, u"USA", {}, nullptr, nullptr},
    {"tax country by its name", 3, "XFTCCNR", text(u"美国"), true, u"USA", {}, nullptr, nullptr},
    {"unknown country", 3, "XBTHCNR", text(u"火星"), false, nullptr, Sev::Error,
     u"不是出生国家/地区的代码或名称", nullptr},
    {"document type by its name",
     3,
     "XCTFTYP",
     text(u"居民身份证"),
     true,
     u"P01",
     {},
     nullptr,
     nullptr},
    {"reason code", 3, "XNIDRSN", text(u"B"), true, u"B", {}, nullptr, nullptr},
    {"occupation by its name",
     3,
     "XVCTCOD",
     text(u"科学研究人员"),
     true,
     u"2-01",
     {},
     nullptr,
     nullptr},
    {"occupation code in a number cell", 3, "XVCTCOD", number(7), true, u"7", {}, nullptr, nullptr},
    {"occupation category is too coarse", 3, "XVCTCOD", text(u"2"), false, nullptr, Sev::Error,
     u"职业大类", nullptr},
};

TEST_P(ImportValueRulesTest, ConvertsOneValue) {
  const ValueCase& c = GetParam();
  RecordTable table;
  // The layout comes first: the field numbers and the rules both depend on it.
  ASSERT_TRUE(DefineTableForKind(table, c.kind, true));
  const int field = table.FieldIndex(c.field);
  // A misspelt field name in a case would give a negative index; stop before it is used.
  ASSERT_GE(field, 0) << c.field;
  const ImportValueRules rules(c.kind, table);
  ImportReport report;
  // Messages call a column by its title, so the title is trimmed and a star in it removed: "证件国别*"
  // would become "证件国别".
  const SourcePlace where{QStringLiteral("C7"), 7, TrimText(table.Field(field).title).remove(u'*'),
                          QString()};
  const ConvertedValue v = rules.Convert(field, c.value, where, report);

  EXPECT_EQ(v.ok, c.taken) << c.what;
  // Three outcomes: taken with a text, taken as null for an empty or blank value, or not taken,
  // where nothing stored is compared.
  if (c.taken && c.store) {
    EXPECT_FALSE(v.isNull) << c.what;
    EXPECT_EQ(FromGbk(v.text), QString::fromUtf16(c.store)) << c.what;
    // Amounts come in two forms that must agree: "47,434.51" has to give the text 47434.51 and the
    // same Currency.
    if (table.Field(field).type == FieldType::Currency) {
      EXPECT_EQ(v.amount, Currency::Parse(ToGbk(QString::fromUtf16(c.store)))) << c.what;
    }
  } else if (c.taken) {
    EXPECT_TRUE(v.isNull) << c.what;
  }
  // An amount of 0.00 and one of abc both give ok false; leftOut tells the row to be skipped from
  // the one in error.
  EXPECT_EQ(v.leftOut, c.severity == Sev::LeftOut) << c.what;

  if (!c.severity) {
    // The message after << is built only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(report.IsEmpty()) << c.what << ": "
                                  << report.Problems().front().message.toStdString();
    return;
  }
  // Asserted because front() needs an element; exactly one also means that a value is not reported
  // twice.
  ASSERT_EQ(report.Problems().size(), 1u) << c.what;
  const ImportProblem& p = report.Problems().front();
  EXPECT_EQ(p.severity, *c.severity) << c.what;
  EXPECT_TRUE(p.message.contains(QString::fromUtf16(c.part)))
      << c.what << ": " << p.message.toStdString();
  EXPECT_EQ(p.where.place, QStringLiteral("C7"));
  // A row left out for its amount names the amount too.
  if (*c.severity != Sev::LeftOut || table.Field(field).type == FieldType::Currency) {
    // The finding quotes the value as it came, shortened the way messages do, not the converted
    // one.
    EXPECT_EQ(p.value, ShortValue(c.value.Shown())) << c.what;
  }
  if (c.after) {
    EXPECT_EQ(p.after, QString::fromUtf16(c.after)) << c.what;
  }
  // after is the value that was stored in place of the original, so an error, which stores none,
  // must not have one.
  if (*c.severity == Sev::Error) {
    EXPECT_TRUE(p.after.isEmpty()) << c.what;
  }
}

// Bytes the plain pass is given: printable ASCII and plain GBK characters only.
bool isPlainBytes(const QByteArray& bytes) {
  const PlainGbkPairs& pairs = PlainGbkPairs::Table();
  // Walks character by character, not byte by byte: a GBK pair is skipped whole, since its second
  // byte may lie in the ASCII range. For "A张" that is one step of one byte and one of two. A lead
  // byte at the end has no partner and fails; empty input passes.
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // char may be signed, and 0xD5 read as a negative number would fit neither the comparisons nor
    // the pair table.
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) continue;
    if (i + 1 < bytes.size() && pairs.Has(c, static_cast<unsigned char>(bytes[i + 1]))) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// The plain pass on the bytes of every text case: where it takes a value, Convert takes the
// same text without a finding, and stores what the plain pass stores.
TEST_P(ImportValueRulesTest, PlainPassTakesOnlyWhatConvertTakesInSilence) {
  const ValueCase& c = GetParam();
  // Cases outside the plain pass's reach end here or just below and count as passed: cells other
  // than text, characters without a GBK form, bytes that are not plain, and blank text.
  if (c.value.kind != Kind::Text) return;
  const std::optional<GbkString> bytes = TryToGbk(c.value.text);
  if (!bytes || !isPlainBytes(*bytes) || bytes->trimmed().isEmpty()) return;
  RecordTable table;
  ASSERT_TRUE(DefineTableForKind(table, c.kind, true));
  const int field = table.FieldIndex(c.field);
  const ImportValueRules rules(c.kind, table);
  const std::optional<ImportValueRules::PlainValue> plain = rules.ConvertPlain(field, *bytes);
  // Declining is allowed: this test asks only that a value taken here is taken by Convert too.
  // Which values must be taken is the matter of PlainPassTest.
  if (!plain) return;
  ImportReport report;
  // An empty place is enough, as no finding is expected to need it.
  const ConvertedValue v = rules.Convert(field, c.value, SourcePlace{}, report);
  EXPECT_TRUE(report.IsEmpty()) << c.what;
  ASSERT_TRUE(v.ok && !v.isNull) << c.what;
  // An amount is compared as Currency, any other field as the exact bytes to be stored.
  if (table.Field(field).type == FieldType::Currency)
    EXPECT_EQ(plain->amount, v.amount) << c.what;
  else
    EXPECT_EQ(plain->text.toByteArray(), v.text) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportValueRulesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ValueCase>& param) {
                           // Test names may hold only letters, digits and underscores, so the
                           // descriptions cannot serve; the index is the row in the table, and a
                           // row put in the middle renumbers those after it.
                           return "case" + std::to_string(param.index);
                         });

// The values of the common case, as a text file brings them, are taken by the plain pass,
// exactly as Convert takes them; the others are left to Convert, which finds something to say
// of each or reads what the bytes alone cannot tell (a code by its name).
struct PlainCase {
  const char* what;
  int kind;
  const char* field;
  const char* value;  // UTF-8, written as GBK
  // false does not mean that the value is bad: "中国" is left to Convert, which turns the name into
  // CHN.
  bool plain;         // taken by the plain pass
};

class PlainPassTest : public WithShippedTables<PlainCase> {};

// The field decides as much as the text. 1.120 is taken because its third decimal is 0; 1.125 is
// not, as rounding calls for a warning. -5 and 0 are taken for kind 3 but not for kind 0. 1E5 is
// taken as a summary, while exponent notation in an account is declined. A middle dot is fine in a
// batch name but not in a payroll name, whose separator is the point.
const PlainCase kPlainCases[] = {
    {"Chinese name", 0, "xEacNam", "欧阳晐", true},
    {"name with blanks around", 0, "xEacNam", "  张三 ", true},
    {"name with blanks inside", 0, "xEacNam", "张 三", true},
    {"name with a comma", 0, "xEacNam", "张三,李四", false},
    {"name with a full stop", 0, "xEacNam", "张三。李四", false},
    {"name with the middle dot", 0, "xEacNam", "约翰·史密斯", false},
    {"batch name with the middle dot", 3, "XCLTNAM", "约翰·史密斯", true},
    {"batch Latin name with a point", 3, "XCLTNAM", "John.Smith", true},
    {"batch Chinese name with a point", 3, "XCLTNAM", "约翰.史密斯", false},
    {"name of 62 bytes", 0, "xEacNam",
     "汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉", true},
    {"name of 64 bytes", 0, "xEacNam",
     "汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉汉", false},
    {"account of digits", 0, "xEacNbr", "6222021001123456789", true},
    {"account with a hyphen", 0, "xEacNbr", "6222-0210", false},
    {"account with a blank", 0, "xEacNbr", "6222 0210", false},
    {"account with a letter", 0, "xEacNbr", "62A2", false},
    {"account in exponent notation", 0, "xEacNbr", "6.22202100112346E+018", false},
    {"account of full-width digits", 0, "xEacNbr", "６２２２", false},
    {"account of 36 digits", 0, "xEacNbr", "622202100112345678901234567890123456", false},
    {"amount", 0, "xTrxAmt", "1234.50", true},
    {"amount with blanks", 0, "xTrxAmt", " 12.5 ", true},
    {"amount with thousands separators", 0, "xTrxAmt", "1,234,567.89", true},
    {"amount with a plus sign", 1, "xTrxAmt", "+7", true},
    {"amount without whole digits", 0, "xTrxAmt", ".5", true},
    {"amount of three decimals", 0, "xTrxAmt", "1.125", false},
    {"amount of three decimals ending in 0", 0, "xTrxAmt", "1.120", true},
    {"zero amount", 0, "xTrxAmt", "0.00", false},
    {"zero batch amount", 3, "XTRXAMT", "0", true},
    {"negative amount", 0, "xTrxAmt", "-5", false},
    {"negative batch amount", 3, "XTRXAMT", "-5", true},
    {"decimal comma", 0, "xTrxAmt", "1,50", false},
    {"amount of full-width digits", 0, "xTrxAmt", "１２３．４５", false},
    {"amount with the yuan sign", 0, "xTrxAmt", "￥12", false},
    {"amount in exponent notation", 0, "xTrxAmt", "1e3", false},
    {"amount beyond the range", 0, "xTrxAmt", "1000000000000000", false},
    {"summary that fills the field", 0, "xTrxTxt", "工资工资工资工资工资工资工资工资工资工资",
     true},
    {"summary one byte too long", 0, "xTrxTxt", "工资工资工资工资工资工资工资工资工资工资A", false},
    {"summary that reads like exponent notation", 0, "xTrxTxt", "1E5", true},
    {"date", 3, "XISUDAT", "20240229", true},
    {"no date", 3, "XVALDAT", "00000000", true},
    {"no date as zero", 3, "XVALDAT", "0", true},
    {"no such day", 3, "XVALDAT", "20230229", false},
    {"year zero", 3, "XBTHDAT", "00010101", true},
    {"no year", 3, "XBTHDAT", "00000101", false},
    {"date with hyphens", 3, "XISUDAT", "2024-02-29", false},
    {"date of seven digits", 3, "XISUDAT", "2024021", false},
    {"country code", 3, "XCNRCOD", "CHN", true},
    {"country code in lower case", 3, "XADRCNR", "usa", true},
    {"country by its name", 3, "XCNRCOD", "中国", false},
    {"unknown country", 3, "XBTHCNR", "XXX", false},
    {"gender code", 3, "XCLTGND", "f", true},
    {"gender by its text", 3, "XCLTGND", "女", false},
    {"occupation", 3, "XVCTCOD", "2-01", true},
    {"occupation category", 3, "XVCTCOD", "2", false},
    {"identity number", 3, "XCTFIDC", "11010519491231002X", true},
    {"identity number in exponent notation", 3, "XCTFIDC", "1.10105E+17", false},
    {"mobile number", 3, "XCLTMBL", "13800138000", true},
    {"e-mail address", 3, "XCLTEML", "zs@example.com", true},
};

TEST_P(PlainPassTest, TakesTheCommonCaseAsConvertDoes) {
  const PlainCase& c = GetParam();
  RecordTable table;
  ASSERT_TRUE(DefineTableForKind(table, c.kind, true));
  const int field = table.FieldIndex(c.field);
  ASSERT_GE(field, 0) << c.field;
  const ImportValueRules rules(c.kind, table);
  const QString text = QString::fromUtf8(c.value);
  const GbkString bytes = ToGbk(text);
  // Declined cases meet the precondition too, so a refusal comes from the rules of the field and
  // not from unsuitable bytes.
  ASSERT_TRUE(isPlainBytes(bytes)) << c.what;
  const std::optional<ImportValueRules::PlainValue> plain = rules.ConvertPlain(field, bytes);
  ImportReport report;
  const ConvertedValue v = rules.Convert(field, SourceValue::OfText(text), SourcePlace{}, report);
  // Unlike the test above, this one checks both ways: a value the pass needlessly leaves to
  // Convert fails as well.
  ASSERT_EQ(plain.has_value(), c.plain) << c.what;
  // For a declined value nothing is asked of Convert here; its answers are the subject of
  // ConvertsOneValue.
  if (!plain) return;
  EXPECT_TRUE(report.IsEmpty()) << c.what << ": "
                                << report.Problems().front().message.toStdString();
  ASSERT_TRUE(v.ok && !v.isNull) << c.what;
  if (table.Field(field).type == FieldType::Currency)
    EXPECT_EQ(plain->amount, v.amount) << c.what;
  else
    EXPECT_EQ(plain->text.toByteArray(), v.text) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainPassTest, ::testing::ValuesIn(kPlainCases),
                         [](const ::testing::TestParamInfo<PlainCase>& param) {
                           return "case" + std::to_string(param.index);
                         });

// Without Param.ini a code cannot be judged: it is taken as written, never refused.
TEST(ImportValueRulesNoTables, CodesAreTakenAsWritten) {
  // The folder does not exist, so this leaves the process without code tables until the reset at
  // the end.
  LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/no-such-folder/Param.ini"));
  RecordTable table;
  DefineBatchLaiPanTable(table);
  const ImportValueRules rules(3, table);
  ImportReport report;
  const ConvertedValue v =
      rules.Convert(table.FieldIndex("XCNRCOD"), SourceValue::OfText(QStringLiteral("CHN")),
                    SourcePlace{QStringLiteral("A2"), 2, QStringLiteral("证件国别*"), {}}, report);
  EXPECT_TRUE(v.ok);
  EXPECT_EQ(v.text, QByteArray("CHN"));
  EXPECT_TRUE(report.IsEmpty());
  // The gender needs no table: its text still becomes the code.
  const ConvertedValue g =
      rules.Convert(table.FieldIndex("XCLTGND"), SourceValue::OfText(QStringLiteral("女")),
                    SourcePlace{QStringLiteral("E2"), 2, QStringLiteral("客户性别*"), {}}, report);
  EXPECT_EQ(g.text, QByteArray("F"));
  // Only EXPECT is used above, so a failed check still reaches this line and later tests do not
  // inherit the empty tables.
  ResetCodeTables();
}

TEST(ImportValueRulesSequence, AValueWithoutGbkFormLeavesTheNextOneSound) {
  RecordTable table;
  DefineLaiPanTable(table);
  // One rules object converts both values, so anything the failed conversion left behind would
  // show in the second.
  const ImportValueRules rules(0, table);
  ImportReport report;
  const SourcePlace where{QStringLiteral("A2"), 2, QStringLiteral("户名"), {}};
  // The emoji has no GBK form, and the name is refused whole rather than stored without it.
  EXPECT_FALSE(rules.Convert(0, SourceValue::OfText(QStringLiteral("王😀明")), where, report).ok);
  const ConvertedValue next =
      rules.Convert(0, SourceValue::OfText(QStringLiteral("张三")), where, report);
  EXPECT_TRUE(next.ok);
  EXPECT_EQ(next.text, ToGbk(QStringLiteral("张三")));
  // The one problem is that of the first value; the second adds none.
  EXPECT_EQ(report.Problems().size(), 1u);
}

// Where the format has no filter for them, a zero amount is no payment: an error.
TEST(ImportValueRulesZero, AnErrorWhereTheFormatDoesNotFilter) {
  RecordTable table;
  DefineLaiPanTable(table);
  ImportValueRules rules(1, table);
  // By default a zero amount gives leftOut and the severity LeftOut, as in kCases; switched off,
  // the same value is an ordinary error and leftOut stays false.
  rules.SetZeroAmountLeftOut(false);
  ImportReport report;
  const SourcePlace where{QStringLiteral("第3条记录"), 3, QStringLiteral("金额"), {}};
  const ConvertedValue v =
      rules.Convert(2, SourceValue::OfText(QStringLiteral("0.00")), where, report);
  EXPECT_FALSE(v.ok);
  EXPECT_FALSE(v.leftOut);
  ASSERT_EQ(report.Problems().size(), 1u);
  EXPECT_EQ(report.Problems()[0].severity, ProblemSeverity::Error);
  EXPECT_EQ(report.Problems()[0].message, QStringLiteral("金额 \"0.00\" 不能导入：金额必须大于0."));
  // One cent, the smallest step above zero, is accepted. It comes last so that the counts above
  // see the first value's finding alone.
  EXPECT_TRUE(rules.Convert(2, SourceValue::OfText(QStringLiteral("0.01")), where, report).ok);
}

TEST(ImportValueRulesShown, ValuesAsMessagesQuoteThem) {
  EXPECT_EQ(SourceValue::OfDate(45323).Shown(), QStringLiteral("2024-02-01"));
  // A double of this size moves in steps of 1024, so 6222021001123456789 is held as
  // 6222021001123457024. The digits shown are those held, not those typed, which is why such cells
  // are refused for accounts.
  EXPECT_EQ(SourceValue::OfNumber(6222021001123456789.0).Shown(),
            QStringLiteral("6222021001123457024"));
  EXPECT_EQ(SourceValue::OfNumber(12.5).Shown(), QStringLiteral("12.5"));
  EXPECT_EQ(SourceValue::OfText(QStringLiteral("x")).Shown(), QStringLiteral("x"));
}

// --- the checks of a whole batch record ---

struct RecordCase {
  const char* what;
  // country and type together say whether number is an identity number to be judged: CHN with P01
  // is, CHN with P08 or USA with P09 is not.
  const char* country;
  const char* type;
  const char16_t* number;
  const char* gender;
  const char* addressCountry;
  const char16_t* province;
  // An identity number that fails its checks still leaves this true, with a warning; an unknown
  // province within China makes it false.
  bool taken;
  const char16_t* part;        // in the message of the one finding; nullptr: none
  const char* storedNumber;    // nullptr: unchanged
  const char* storedProvince;  // nullptr: unchanged
};

class BatchRecordCheckTest : public WithShippedTables<RecordCase> {};

// The identity numbers carry their own evidence. The 17th digit is odd for a man: 1 in
// 330106196409170812 contradicts F, 2 in 11010519491231002X agrees with it. 19490230 in an
// 18-digit number and month 13 in the 491331 of a 15-digit one are no dates. The address country
// decides on the province: for CHN 浙江省 becomes 330000 and 加州 is refused, for USA California stays
// as written.
const RecordCase kRecordCases[] = {
    {"a sound identity", "CHN", "P01", u"11010519491231002X", "F", "", u"", true, nullptr, nullptr,
     nullptr},
    {"lower-case x", "CHN", "P01", u"11010519491231002x", "F", "", u"", true, u"小写x已改为大写X",
     "11010519491231002X", nullptr},
    {"wrong check character", "CHN", "P01", u"110105194912310021", "F", "", u"", true,
     u"校验位错误", nullptr, nullptr},
    {"gender against the 17th digit", "CHN", "P03", u"330106196409170812", "F", "", u"", true,
     u"第9行身份证号码与客户性别不符！", nullptr, nullptr},
    {"no such birth date", "CHN", "P01", u"110105194902300012", "M", "", u"", true, u"出生日期无效",
     nullptr, nullptr},
    {"neither 15 nor 18", "CHN", "P01", u"1101051949123100", "F", "", u"", true,
     u"第9行证件号码位数不正确，身份证号码位数为15或18位！", nullptr, nullptr},
    {"15 digits with a bad birth date", "CHN", "P01", u"110105491331001", "M", "", u"", true,
     u"出生日期无效", nullptr, nullptr},
    {"sound 15 digits", "chn", "p01", u"110105491231001", "M", "", u"", true, nullptr, nullptr,
     nullptr},
    {"passport is not judged", "CHN", "P08", u"E1234567x", "F", "", u"", true, nullptr, nullptr,
     nullptr},
    {"province by its name", "USA", "P09", u"X1", "F", "CHN", u"浙江省", true, nullptr, nullptr,
     "330000"},
    {"province code", "USA", "P09", u"X1", "F", "CHN", u"330000", true, nullptr, nullptr, "330000"},
    {"unknown province in China", "USA", "P09", u"X1", "F", "CHN", u"加州", false,
     u"地址：省 \"加州\" 不是省级行政区的代码或名称", nullptr, nullptr},
    {"province abroad is free text", "USA", "P09", u"X1", "F", "USA", u"California", true, nullptr,
     nullptr, "California"},
};

TEST_P(BatchRecordCheckTest, ChecksTheRecord) {
  const RecordCase& c = GetParam();
  RecordTable table;
  DefineBatchLaiPanTable(table);
  const ImportValueRules rules(3, table);
  // The record stays open: it is never posted, CheckRecord works on it while it is being filled,
  // and Cancel at the end throws it away.
  table.Append();
  table.SetAsText(table.FieldIndex("XCNRCOD"), c.country);
  table.SetAsText(table.FieldIndex("XCTFTYP"), c.type);
  // Stored straight into the table, without Convert, so a value such as a lower-case x reaches the
  // check as it is.
  table.SetAsText(table.FieldIndex("XCTFIDC"), ToGbk(QString::fromUtf16(c.number)));
  table.SetAsText(table.FieldIndex("XCLTGND"), c.gender);
  table.SetAsText(table.FieldIndex("XADRCNR"), c.addressCountry);
  table.SetAsText(table.FieldIndex("XADRPVC"), ToGbk(QString::fromUtf16(c.province)));
  ImportReport report;
  const bool taken =
      rules.CheckRecord(table, SourcePlace{QStringLiteral("第9行"), 9, QString(), {}}, report);
  EXPECT_EQ(taken, c.taken) << c.what;
  // Exactly one finding or none; a record wrong in one way must not bring further complaints.
  ASSERT_EQ(report.Problems().size(), c.part ? 1u : 0u) << c.what;
  for (const ImportProblem& p : report.Problems()) {
    EXPECT_TRUE(p.message.contains(QString::fromUtf16(c.part)))
        << c.what << ": " << p.message.toStdString();
    // The severity follows from the outcome: a record that is taken has warnings only, a refused
    // one an error.
    EXPECT_EQ(p.severity, c.taken ? Sev::Warning : Sev::Error) << c.what;
    EXPECT_EQ(p.where.row, 9);
    // The place passed in had an empty column, so the check has to fill in the column it complains
    // about.
    EXPECT_FALSE(p.where.column.isEmpty());
  }
  // Read after the check, which may have rewritten the field: x to X, or below a province name to
  // its code. A case with nullptr makes no comparison.
  if (c.storedNumber) {
    EXPECT_EQ(table.AsText(table.FieldIndex("XCTFIDC")), QByteArray(c.storedNumber)) << c.what;
  }
  if (c.storedProvince) {
    EXPECT_EQ(table.AsText(table.FieldIndex("XADRPVC")), QByteArray(c.storedProvince)) << c.what;
  }
  table.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchRecordCheckTest, ::testing::ValuesIn(kRecordCases),
                         [](const ::testing::TestParamInfo<RecordCase>& param) {
                           return "case" + std::to_string(param.index);
                         });

TEST(BatchRecordCheckOtherKinds, PayrollRecordsHaveNoRecordCheck) {
  RecordTable table;
  DefineLaiPanTable(table);
  const ImportValueRules rules(0, table);
  table.Append();
  ImportReport report;
  // The record is empty and so is the place: for kind 0 there is nothing to check, so it is
  // accepted without a finding.
  EXPECT_TRUE(rules.CheckRecord(table, SourcePlace{}, report));
  EXPECT_TRUE(report.IsEmpty());
  table.Cancel();
}

}  // namespace
}  // namespace ordal
