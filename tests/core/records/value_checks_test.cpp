/*
 * Checks the rules for single values, from stored GBK text to what people type or paste from a
 * spreadsheet. The first group cleans and tests account numbers, names, dates and e-mail addresses
 * that are already bytes. The second group reads Unicode text or spreadsheet numbers and either
 * returns a normalised value or refuses. The e-mail tests alone depend on shared state: they point
 * the settings at a temporary directory and must put the file there before the first check.
 */
#include "records/value_checks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "config/app_paths.h"
#include "config/settings.h"
#include "records/file_kind.h"

namespace ordal {
namespace {

GbkString G(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }

TEST(CleanAccount, RemovesBlanksBackslashesHyphensAndSlashes) {
  // Control characters go just at the ends: in "12\00134" the byte 1 stands between digits and
  // stays. An octal escape takes at most three digits, so the 34 after it is ordinary text.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"1234 5678-9012/345", "123456789012345"},
               {"62\\22 - 01", "622201"},
               {"", ""},
               {" -\\/", ""},
               {"12.34", "12.34"},
               // Control characters bared by the removal go like the blanks at the ends.
               {"\\\\\x01\\\\1511.", "1511."},
               {"12 -\x01", "12"},
               {"12\00134", "12\00134"}};
  for (const Case& c : cases) EXPECT_EQ(CleanAccount(c.in), QByteArray(c.out)) << c.in;
}

TEST(CleanAccount, KeepsATwoByteCharacterWhoseTrailByteIsABackslash) {
  const GbkString text = G("1乗2 3");  // 乗 is 0x81 0x5C
  // Confirms the premise that the second byte really is 0x5C; a byte-by-byte removal of
  // backslashes would break the character in two.
  ASSERT_EQ(text.mid(1, 2), QByteArray("\x81\x5C"));
  EXPECT_EQ(CleanAccount(text), G("1乗23"));
}

TEST(NormaliseName, SeparatorsByKind) {
  // Comma, full stop and middle dot, in their half-width and full-width forms, all become one
  // separator. It is the middle dot for kBatchData unless the name is Latin, and the full stop for
  // the other kinds used here, kBatchReturn among them.
  struct Case {
    const char* in;
    int kind;
    const char* out;
  } cases[] = {
      {"张三,李四", kBatchData, "张三·李四"},
      {"张三,李四", kPayrollData, "张三.李四"},
      {"约翰.史密斯", kBatchData, "约翰·史密斯"},
      {"约翰.史密斯", kPayrollData, "约翰.史密斯"},
      {"约翰。史密斯，李．王·赵", kBatchData, "约翰·史密斯·李·王·赵"},
      {"约翰。史密斯，李．王·赵", kWithholdingData, "约翰.史密斯.李.王.赵"},
      {"约翰。史密斯", kBatchReturn, "约翰.史密斯"},
      // A Latin name in a batch file keeps the full stop rule.
      {"John,Smith.Jr", kBatchData, "John.Smith.Jr"},
      {"a。b", kBatchData, "a.b"},
      {"", kBatchData, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromGbk(NormaliseName(G(c.in), c.kind)), QString::fromUtf8(c.out))
        << c.in << " kind " << c.kind;
  }
}

TEST(NormaliseName, ReadsCharacterByCharacter) {
  // "\xA3\xA1" is "！": its trail byte 0xA1 followed by 0xA3 0xAC would look like a comma if
  // the text were scanned byte by byte from the wrong start. Here the pair A1 A3 ("。")
  // appears straddling two characters and must not be replaced.
  const GbkString text = QByteArray("\xA3\xA1\xA3\xAC");  // ！，
  EXPECT_EQ(NormaliseName(text, kPayrollData), QByteArray("\xA3\xA1."));
  // A1 A4 is the middle dot in GBK.
  EXPECT_EQ(NormaliseName(text, kBatchData), QByteArray("\xA3\xA1\xA1\xA4"));
  // A lone lead byte at the end stays as it is.
  EXPECT_EQ(NormaliseName(QByteArray("\xD5\xC5,\xA1"), kPayrollData), QByteArray("\xD5\xC5.\xA1"));
}

TEST(IsAllDigits, DigitsAfterTrailingBlanks) {
  // Blanks are forgiven at the end of the text and nowhere else, and a tab is not a blank. Text
  // with nothing left counts as all digits.
  struct Case {
    const char* text;
    bool digits;
  } cases[] = {{"123  ", true}, {"12A3", false}, {"", true},       {"   ", true},
               {" 123", false}, {"12 3", false}, {"123\t", false}, {"-1", false}};
  for (const Case& c : cases) EXPECT_EQ(IsAllDigits(c.text), c.digits) << '"' << c.text << '"';
  EXPECT_FALSE(IsAllDigits(G("１２３")));  // full-width digits are not digits
}

TEST(IsValidDateText, CalendarDates) {
  // Empty text and eight zeros pass as a date that is not set; otherwise eight digits must name a
  // real day. The century rule applies: 29 February exists in 2000 but not in 1900. Year 0 is
  // refused, year 1 accepted.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"20240229", true},  {"20230229", false},  {"00000000", true},  {"", true},
               {"20001231", true},  {"19000229", false},  {"20000229", true},  {"20241301", false},
               {"20240001", false}, {"20240100", false},  {"20240431", false}, {"00010101", true},
               {"00000101", false}, {"2024 101", false},  {"2024-1-1", false}, {"202401", false},
               {"2024011", false},  {"202401011", false}, {"abcdefgh", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidDateText(c.text), c.valid) << c.text;
}

TEST(IsAccountCellRed, AccountColumnsWithNonDigits) {
  // Field names match in any case. XCTFIDC is not an account column, so its letter X does not turn
  // it red.
  struct Case {
    const char* field;
    const char* text;
    bool red;
  } cases[] = {{"xEacNbr", "12A3", true}, {"xEacNbr", "123  ", false}, {"zEACNBR", "x", true},
               {"xeacnbr", "1-2", true},  {"xEacNam", "abc", false},   {"xEacNbr", "", false},
               {"XCTFIDC", "12X", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsAccountCellRed(c.field, c.text), c.red) << c.field << " " << c.text;
  }
}

// Runs each test against its own settings directory. The override and the settings are
// process-wide, so TearDown undoes both before dir_ is destroyed and its directory removed;
// otherwise later tests would be pointed at a folder that is gone.
class IsAcceptedEmailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    AppPaths::SetConfigDirOverride(dir_.path());
    Settings::Reset();
  }
  void TearDown() override {
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }
  // The file is flushed and closed when f goes out of scope, so the content is complete once this
  // returns. A failed open ends just this helper, not the test that called it.
  void UseSettings(const QByteArray& content) {
    QFile f(dir_.filePath(QStringLiteral("ordal.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QTemporaryDir dir_;
};

TEST_F(IsAcceptedEmailTest, ShippedListRefusesItsAddressesInAnyCase) {
  // QFile::copy does not overwrite, which is no obstacle here because the temporary directory
  // starts empty.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                          dir_.filePath(QStringLiteral("ordal.ini"))));
  const QList<QByteArray> rejected = Settings::RejectedEmails();
  // Pins the number of addresses, since the loop below would pass without checking anything if the
  // list came back empty.
  ASSERT_EQ(rejected.size(), 5);
  for (const QByteArray& address : rejected) {
    EXPECT_FALSE(IsAcceptedEmail(address)) << address.constData();
    EXPECT_FALSE(IsAcceptedEmail(address.toUpper())) << address.constData();
  }
  EXPECT_TRUE(IsAcceptedEmail("zhang.san@example.cn"));
  EXPECT_TRUE(IsAcceptedEmail(""));
}

TEST_F(IsAcceptedEmailTest, FollowsTheDeploymentsList) {
  // The blank after the comma is not part of the second address. Matching is on the whole address,
  // so one that merely starts with a listed address is accepted.
  UseSettings(
      "[Cipher]\nStandardKey=k1\nRegistryKey=k2\n[Checks]\nRejectedEmails=nobody@corp.cn, "
      "x@y.z\n");
  EXPECT_FALSE(IsAcceptedEmail("NOBODY@CORP.CN"));
  EXPECT_FALSE(IsAcceptedEmail("x@y.z"));
  EXPECT_TRUE(IsAcceptedEmail("nobody@corp.cn.x"));
  EXPECT_TRUE(IsAcceptedEmail("test@test.com"));
}

// --- values as people type them ---

TEST(ReadAmountText, AmountsAsWritten) {
  // rounded tells that non-zero digits beyond the cents were lost, so 1.2300 does not set it.
  // reformatted tells that grouping commas, a currency sign or full-width characters were read
  // away; blanks at the ends or a missing leading zero do not set it.
  struct Case {
    const char16_t* text;
    bool ok;
    const char* amount;  // two decimals
    bool rounded;
    bool reformatted;
  };
  // Rounding works on the digits as typed: 2.34499999 gives 2.34, whereas rounding to four
  // decimals first would make 2.3450 and then 2.35. Commas must part groups of three, so 1234,567
  // is refused. The largest amount that fits is 922337203685477.58, because a Currency is a 64-bit
  // count of ten-thousandths.
  const Case cases[] = {
      {u"1234.56", true, "1234.56", false, false},
      {u"1,234.56", true, "1234.56", false, true},
      {u"1,234,567", true, "1234567.00", false, true},
      {u"￥1,200.00", true, "1200.00", false, true},
      {u"¥ 1200", true, "1200.00", false, true},
      {u"-￥5", true, "-5.00", false, true},
      {u"￥-5", true, "-5.00", false, true},
      {u"１２３．４５", true, "123.45", false, true},
      {u"\u00A012.5\u3000", true, "12.50", false, false},
      {u".5", true, "0.50", false, false},
      {u"2.345", true, "2.35", true, false},
      {u"-2.345", true, "-2.35", true, false},
      {u"2.34499999", true, "2.34", true, false},
      {u"1.005", true, "1.01", true, false},
      {u"0.995", true, "1.00", true, false},
      {u"1.2300", true, "1.23", false, false},
      {u"922337203685477.58", true, "922337203685477.58", false, false},
      {u"922337203685478", false, "", false, false},
      {u"1,50", false, "", false, false},
      {u"1234,567", false, "", false, false},
      {u"1,2345", false, "", false, false},
      {u",123", false, "", false, false},
      {u"12.3.4", false, "", false, false},
      {u"1e3", false, "", false, false},
      {u"abc", false, "", false, false},
      {u"", false, "", false, false},
      {u"-", false, "", false, false},
      {u"12元", false, "", false, false},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const AmountReading r = ReadAmountText(text);
    EXPECT_EQ(r.ok, c.ok) << text.toStdString();
    if (!c.ok) continue;
    EXPECT_EQ(r.amount.ToFixed2(), QString::fromLatin1(c.amount)) << text.toStdString();
    // 100 ten-thousandths make a cent, so no remainder means whole cents.
    EXPECT_EQ(r.amount.raw() % 100, 0) << text.toStdString();
    EXPECT_EQ(r.rounded, c.rounded) << text.toStdString();
    EXPECT_EQ(r.reformatted, c.reformatted) << text.toStdString();
  }
}

TEST(ReadDateText, RealCalendarDatesOnly) {
  struct Case {
    const char16_t* text;
    const char* digits;  // nullptr: no date
  };
  // Both separators must be the same, the year needs four digits, and a time is accepted just when
  // it is midnight. Unlike in IsValidDateText, eight zeros are no date here. A bare serial number
  // such as 42430 is refused too.
  const Case cases[] = {
      {u"20240201", "20240201"},     {u"2024-02-01", "20240201"},
      {u"2024/2/1", "20240201"},     {u"2024.02.01", "20240201"},
      {u"2024年2月1日", "20240201"}, {u"2024-02-01 00:00:00", "20240201"},
      {u" 2024-2-29 ", "20240229"},  {u"2024/02/30", nullptr},
      {u"2023-02-29", nullptr},      {u"20240230", nullptr},
      {u"2024-13-01", nullptr},      {u"2024-02/01", nullptr},
      {u"24-02-01", nullptr},        {u"2024-02-01 08:30", nullptr},
      {u"00000000", nullptr},        {u"", nullptr},
      {u"42430", nullptr},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    const std::optional<QString> digits = ReadDateText(text);
    if (!c.digits) {
      EXPECT_FALSE(digits) << text.toStdString();
    } else {
      EXPECT_EQ(digits.value_or(QString()), QString::fromLatin1(c.digits)) << text.toStdString();
    }
  }
}

TEST(SerialDateText, ExcelSerialDays) {
  // The fraction of a serial is the time of day and is dropped, so 45323.99 is still 1 February
  // 2024.
  EXPECT_EQ(SerialDateText(45323).value_or(QString()), QStringLiteral("20240201"));
  EXPECT_EQ(SerialDateText(45323.99).value_or(QString()), QStringLiteral("20240201"));
  EXPECT_EQ(SerialDateText(61).value_or(QString()), QStringLiteral("19000301"));
  EXPECT_EQ(SerialDateText(2958465).value_or(QString()), QStringLiteral("99991231"));
  EXPECT_FALSE(SerialDateText(60));  // the 29 February 1900 that never was
  EXPECT_FALSE(SerialDateText(2958466));
  EXPECT_FALSE(SerialDateText(-1));
}

TEST(IntegerCellDigits, FifteenDigitsAtMost) {
  EXPECT_EQ(IntegerCellDigits(999999999999999.0).value_or(QString()),
            QStringLiteral("999999999999999"));
  EXPECT_EQ(IntegerCellDigits(-42).value_or(QString()), QStringLiteral("-42"));
  EXPECT_EQ(IntegerCellDigits(0).value_or(QString()), QStringLiteral("0"));
  // The value arrives as a double, which holds whole numbers exactly only up to about 9.007e15. A
  // 19-digit account number has already lost its last digits by then, so it is refused rather than
  // returned altered.
  EXPECT_FALSE(IntegerCellDigits(1e15));
  EXPECT_FALSE(IntegerCellDigits(6222021001123456789.0));
  EXPECT_FALSE(IntegerCellDigits(12.5));
}

TEST(NormaliseBlanks, UnicodeSpacesAreBlanks) {
  // Blanks at the ends go and each one inside becomes a plain space, but runs are not shortened:
  // two spaces stay two.
  EXPECT_EQ(NormaliseBlanks(QStringLiteral("\u00A0张\u3000三\u2003 ")), QStringLiteral("张 三"));
  EXPECT_EQ(NormaliseBlanks(QStringLiteral("a\tb")), QStringLiteral("a b"));
  EXPECT_EQ(NormaliseBlanks(QStringLiteral("a  b")), QStringLiteral("a  b"));
}

TEST(FirstNonGbkCharacter, NamesTheCharacterAndItsCode) {
  EXPECT_FALSE(FirstNonGbkCharacter(QStringLiteral("王明 ABC·。")));
  // Both odd characters take two UTF-16 units, which must be read as a pair to give the code
  // U+1F600. Just the first of them is named.
  EXPECT_EQ(FirstNonGbkCharacter(QStringLiteral("王😀𠮷明")).value_or(QString()),
            QStringLiteral("😀 (U+1F600)"));
  EXPECT_EQ(FirstNonGbkCharacter(QStringLiteral("王𠮷明")).value_or(QString()),
            QStringLiteral("𠮷 (U+20BB7)"));
  EXPECT_EQ(NonGbkMessage(QStringLiteral("😀 (U+1F600)")),
            QStringLiteral("包含GBK无法表示的字符 😀 (U+1F600)"));
}

}  // namespace
}  // namespace ordal
