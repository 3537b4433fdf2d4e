/*
 * Checks the rules applied to a payroll file before and while it is saved. Header input passes
 * through ValidateHeader, which returns the first failure with the control it belongs to, and
 * PayrollHeaderLines then turns the input into named GBK values. Single records go through
 * CheckLaiPanRecord, which can accept, refuse or ask. Further tests cover the SMS text and its
 * preview, the GUID form and the decision whether a save must write at all. Kind 0 selects the
 * wording for paying out and kind 1 that for collecting.
 */
#include "records/payroll_checks.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "records/layouts.h"

namespace ordal {
namespace {

// Builds a header that passes every check, so that a test can spoil one field and know the cause
// of the failure. The blanks around the batch description are deliberate: the saved PayRmk value
// must come out trimmed.
PayrollHeaderInput Complete(int kind = 0) {
  PayrollHeaderInput h;
  h.Kind = kind;
  h.RecordCount = 2;
  h.AgreementNo = QStringLiteral("A001");
  h.Description = QStringLiteral("工资");
  h.CurrencyItem = QStringLiteral("10 : 人民币");
  h.Period = QStringLiteral("202501");
  h.BatchDescription = QStringLiteral("  一月 ");
  h.Sms = QStringLiteral("工资");
  return h;
}

// One change to a complete header and the result expected from it. The lambdas capture nothing,
// which lets them convert to the plain function pointer.
struct HeaderCase {
  const char* name;
  void (*change)(PayrollHeaderInput&);
  const char* message;  // nullptr: accepted
  LaiPanControl control;
};

// The "no records" case also clears the agreement number, which proves that the record count is
// checked first. The period needs six digits, but the month isn't checked for range, so 202599
// passes and later code can't rely on a month from 01 to 12.
TEST(ValidateHeader, FirstFailureWithItsControl) {
  const HeaderCase cases[] = {
      {"complete", [](PayrollHeaderInput&) {}, nullptr, LaiPanControl::None},
      {"no records",
       [](PayrollHeaderInput& h) {
         h.RecordCount = 0;
         h.AgreementNo.clear();
       },
       "没有数据.", LaiPanControl::None},
      {"blank agreement", [](PayrollHeaderInput& h) { h.AgreementNo = QStringLiteral(" \t"); },
       "没有指定协议号.", LaiPanControl::CnvNbr},
      {"blank description", [](PayrollHeaderInput& h) { h.Description = QStringLiteral("  "); },
       "没有指定协议说明.", LaiPanControl::CnvNam},
      {"no currency", [](PayrollHeaderInput& h) { h.CurrencyItem.clear(); }, "没有指定币种.",
       LaiPanControl::CcyNbr},
      {"five digits", [](PayrollHeaderInput& h) { h.Period = QStringLiteral("20251"); },
       "没有指定代发年月.", LaiPanControl::Year},
      {"empty period", [](PayrollHeaderInput& h) { h.Period.clear(); }, "没有指定代发年月.",
       LaiPanControl::Year},
      {"month out of range passes",
       [](PayrollHeaderInput& h) { h.Period = QStringLiteral("202599"); }, nullptr,
       LaiPanControl::None},
  };
  for (const HeaderCase& c : cases) {
    // A fresh copy for each case keeps one change from leaking into the next.
    PayrollHeaderInput h = Complete();
    c.change(h);
    const std::optional<CheckFailure> failure = ValidateHeader(h);
    if (c.message == nullptr) {
      EXPECT_FALSE(failure.has_value()) << c.name;
      continue;
    }
    // ASSERT ends the test here, since the lines below dereference the optional.
    ASSERT_TRUE(failure.has_value()) << c.name;
    EXPECT_EQ(failure->Message, QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(failure->Control, c.control) << c.name;
  }
}

TEST(ValidateHeader, WithholdingNamesItsPeriod) {
  PayrollHeaderInput h = Complete(1);
  h.Period = QStringLiteral("2025");
  EXPECT_EQ(ValidateHeader(h)->Message, QStringLiteral("没有指定代扣年月."));
}

// Filtering works on the GBK form: a character stays if it takes exactly two bytes, and the result
// stops at 20 bytes. The twelve numerals would take 24 bytes, so the last two are dropped.
// Full-width punctuation passes, although the hint speaks of Chinese characters only.
TEST(SmsText, OnlyTwoByteCharactersUpToTwentyBytes) {
  // Some literals are split after a hex escape because the escape takes in every hex digit that
  // follows: "\x9C" joined to "a" would be read as one longer escape.
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"A1", ""},
      {"工资", "工资"},
      {"a工 b资1", "工资"},
      {"一二三四五六七八九十十一", "一二三四五六七八九十"},
      {"全角，标点", "全角，标点"},
      {"\xE2\x82\xAC"
       "欧",
       "欧"},  // the euro sign is one GBK byte
      {"\xF0\x9F\x98\x80"
       "笑",
       "笑"},  // no GBK form at all
      {"\xED\x95\x9C"
       "a",
       ""},                      // Hangul has no GBK form
      {"\xC3\xA9", "\xC3\xA9"},  // pinyin letters are two GBK bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterSmsText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
  }
}

// An empty SMS text leaves out its whole pair of brackets instead of showing an empty pair.
TEST(SmsText, PreviewAndHintFollowTheKind) {
  EXPECT_EQ(SmsPreview(0, QString()),
            QStringLiteral("短信预览：您账户XXXX于X月X日入账代发种类（单位简称），币种XXXX"));
  EXPECT_EQ(
      SmsPreview(0, QStringLiteral("工资")),
      QStringLiteral("短信预览：您账户XXXX于X月X日入账代发种类（单位简称）（工资），币种XXXX"));
  EXPECT_EQ(
      SmsPreview(1, QStringLiteral("水费")),
      QStringLiteral("短信预览：您账户XXXX于X月X日扣款代扣类型（单位简称）（水费），币种XXXX"));
  EXPECT_EQ(SmsHint(1),
            QStringLiteral("注：请填写代扣内容（只能输入汉字），是否发送短信，以协议约定为准。"));
}

// One input field can feed several values: the period 202501 is split into Year 2025 and Month 01,
// and the currency item is cut down to its code 10.
TEST(SaveHeader, ValuesInFileOrder) {
  const HeaderValues values = PayrollHeaderLines(Complete());
  QList<QByteArray> names;
  for (const QByteArray& line : values.Lines()) names.append(HeaderValues::NameOf(line));
  // The totals and the time stamp follow; saving adds them.
  EXPECT_EQ(names, HeaderValueNames(0).mid(0, 7));
  EXPECT_EQ(values.Value("CnvNbr"), "A001");
  EXPECT_EQ(values.Value("CnvNam"), ToGbk(QStringLiteral("工资")));
  EXPECT_EQ(values.Value("CcyNbr"), "10");
  EXPECT_EQ(values.Value("Year"), "2025");
  EXPECT_EQ(values.Value("Month"), "01");
  EXPECT_EQ(values.Value("PayRmk"), ToGbk(QStringLiteral("一月")));
  EXPECT_EQ(values.Value("Special"), ToGbk(QStringLiteral("工资")));
}

TEST(SaveHeader, FreshGuidsAreBracedUpperCase) {
  const QRegularExpression form(
      QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
  const QByteArray a = BracedUpperGuid(QUuid::createUuid());
  const QByteArray b = BracedUpperGuid(QUuid::createUuid());
  EXPECT_TRUE(form.match(QString::fromLatin1(a)).hasMatch()) << a.constData();
  EXPECT_NE(a, b);
}

// Writing is skipped only if the file is not new, not modified, has the same key and was loaded in
// the current version. The last case has equal keys and equal versions, so being new is enough by
// itself to force a write.
TEST(SaveNeedsWriting, OnlyAnUnchangedCurrentFileIsLeftAlone) {
  const struct {
    bool isNew, modified;
    const char *key, *fileKey;
    int current, loaded;
    bool writes;
  } cases[] = {
      {false, false, "K1", "K1", 2, 2, false},  // unchanged version-2 file
      {false, false, "", "", 2, 2, false},
      {false, false, "K1", "K1", 2, 1, true},  // version-1 file is rewritten
      {false, false, "K2", "K1", 2, 2, true},  // the registry gave a new key
      {false, true, "K1", "K1", 2, 2, true},
      {true, false, "", "", 0, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaveNeedsWriting(c.isNew, c.modified, c.key, c.fileKey, c.current, c.loaded),
              c.writes)
        << c.key << " " << c.fileKey << " " << c.loaded;
  }
}

// The checks run in the order name, account, amount, as the row with all three missing shows by
// reporting the name. A zero amount counts as not entered and gets another message than a negative
// one. The question about non-digit characters comes up once the amount is good; it is a verdict
// of its own, which the caller must put to the user.
TEST(RecordCheck, RefusalsInOrderAndTheAccountQuestion) {
  const struct {
    const char* name;
    const char* account;
    int64_t amount;
    RecordVerdict verdict;
    const char* message;
    LaiPanControl control;
  } cases[] = {
      {"张三", "6225001", 1000000, RecordVerdict::Accepted, "", LaiPanControl::None},
      {"  ", "", 0, RecordVerdict::Refused, "请输入户名.", LaiPanControl::EacNam},
      {"张三", " ", 0, RecordVerdict::Refused, "请输入账号.", LaiPanControl::EacNbr},
      {"张三", "6225", 0, RecordVerdict::Refused, "请输入金额.", LaiPanControl::TrxAmt},
      {"张三", "6225", -100, RecordVerdict::Refused, "金额必须大于0.", LaiPanControl::TrxAmt},
      {"张三", "62-25", 100, RecordVerdict::AskNonDigitAccount, "账号字段有非数字字符，是否修改？",
       LaiPanControl::EacNbr},
  };
  for (const auto& c : cases) {
    PayrollRecordInput record{ToGbk(QString::fromUtf8(c.name)), ToGbk(QString::fromUtf8(c.account)),
                              Currency::FromRaw(c.amount)};
    const RecordCheck check = CheckLaiPanRecord(record, 0);
    EXPECT_EQ(check.Verdict, c.verdict) << c.name << c.account;
    EXPECT_EQ(check.Message, QString::fromUtf8(c.message)) << c.name << c.account;
    EXPECT_EQ(check.Control, c.control) << c.name << c.account;
  }
}

// The check changes the record it is given: the middle dot in the name becomes a full stop. This
// happens although the missing account and amount cause a refusal, so a caller must not assume
// that a refused record is unchanged.
TEST(RecordCheck, NameIsNormalisedEvenWhenRefused) {
  PayrollRecordInput record{ToGbk(QStringLiteral("约翰·史密斯")), QByteArray(), Currency()};
  CheckLaiPanRecord(record, 0);
  EXPECT_EQ(FromGbk(record.Name), QStringLiteral("约翰.史密斯"));
}

}  // namespace
}  // namespace ordal
