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
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"1234 5678-9012/345", "123456789012345"},
               {"62\\22 - 01", "622201"},
               {"", ""},
               {" -\\/", ""},
               {"12.34", "12.34"}};
  for (const Case& c : cases) EXPECT_EQ(CleanAccount(c.in), QByteArray(c.out)) << c.in;
}

TEST(CleanAccount, KeepsATwoByteCharacterWhoseTrailByteIsABackslash) {
  const GbkString text = G("1乗2 3");  // 乗 is 0x81 0x5C
  ASSERT_EQ(text.mid(1, 2), QByteArray("\x81\x5C"));
  EXPECT_EQ(CleanAccount(text), G("1乗23"));
}

TEST(NormaliseName, SeparatorsByKind) {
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
  EXPECT_EQ(NormaliseName(text, kBatchData), QByteArray("\xA3\xA1\xA1\xA4"));
  // A lone lead byte at the end stays as it is.
  EXPECT_EQ(NormaliseName(QByteArray("\xD5\xC5,\xA1"), kPayrollData), QByteArray("\xD5\xC5.\xA1"));
}

TEST(IsAllDigits, DigitsAfterTrailingBlanks) {
  struct Case {
    const char* text;
    bool digits;
  } cases[] = {{"123  ", true}, {"12A3", false}, {"", true},       {"   ", true},
               {" 123", false}, {"12 3", false}, {"123\t", false}, {"-1", false}};
  for (const Case& c : cases) EXPECT_EQ(IsAllDigits(c.text), c.digits) << '"' << c.text << '"';
  EXPECT_FALSE(IsAllDigits(G("１２３")));  // full-width digits are not digits
}

TEST(IsValidDateText, CalendarDates) {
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
  void UseSettings(const QByteArray& content) {
    QFile f(dir_.filePath(QStringLiteral("ordal.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  QTemporaryDir dir_;
};

TEST_F(IsAcceptedEmailTest, ShippedListRefusesItsAddressesInAnyCase) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                          dir_.filePath(QStringLiteral("ordal.ini"))));
  const QList<QByteArray> rejected = Settings::RejectedEmails();
  ASSERT_EQ(rejected.size(), 5);
  for (const QByteArray& address : rejected) {
    EXPECT_FALSE(IsAcceptedEmail(address)) << address.constData();
    EXPECT_FALSE(IsAcceptedEmail(address.toUpper())) << address.constData();
  }
  EXPECT_TRUE(IsAcceptedEmail("zhang.san@example.cn"));
  EXPECT_TRUE(IsAcceptedEmail(""));
}

TEST_F(IsAcceptedEmailTest, FollowsTheDeploymentsList) {
  UseSettings(
      "[Cipher]\nStandardKey=k1\nRegistryKey=k2\n[Checks]\nRejectedEmails=nobody@corp.cn, "
      "x@y.z\n");
  EXPECT_FALSE(IsAcceptedEmail("NOBODY@CORP.CN"));
  EXPECT_FALSE(IsAcceptedEmail("x@y.z"));
  EXPECT_TRUE(IsAcceptedEmail("nobody@corp.cn.x"));
  EXPECT_TRUE(IsAcceptedEmail("test@test.com"));
}

}  // namespace
}  // namespace ordal
