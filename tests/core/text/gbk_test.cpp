#include "text/gbk.h"

#include <gtest/gtest.h>

#include "text/conversion_error.h"

namespace ordal {
namespace {

TEST(Gbk, RoundTripsCharactersOnlyGbkHas) {
  // 镕 and 喆 are outside GB2312: the files still hold them.
  const QString name = QString::fromUtf8("朱镕基喆");
  const GbkString bytes = ToGbk(name);
  EXPECT_EQ(bytes.size(), 8);
  EXPECT_EQ(FromGbk(bytes), name);
}

TEST(Gbk, UnencodableCharacterIsAnErrorNotAQuestionMark) {
  EXPECT_FALSE(TryToGbk(QString::fromUtf8("张😀")).has_value());
  EXPECT_THROW(ToGbk(QString::fromUtf8("张😀")), ConversionError);
}

TEST(Gbk, UndecodableBytesShowAsReplacementCharacters) {
  const QChar bad = QChar::ReplacementCharacter;
  struct Case {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"ab\xA1", QStringLiteral("ab") + bad},  // a lead byte at the end
      {"\xA1", QString(bad)},
      {"\x81\x20", QString(bad) + u' '},  // a lead byte before a byte that cannot follow it
      {"\xD6\xD0", QString::fromUtf8("中")},
  };
  for (const Case& c : cases) EXPECT_EQ(FromGbk(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST(Gbk, CutNeverSplitsATwoByteCharacter) {
  const GbkString s = ToGbk(QString::fromUtf8("a中文b"));  // 61 D6D0 CEC4 62
  struct Case {
    int width;
    const char* expect;
  } cases[] = {{0, ""},    {1, "a"},     {2, "a"},      {3, "a中"},
               {4, "a中"}, {5, "a中文"}, {6, "a中文b"}, {60, "a中文b"}};
  for (const Case& c : cases)
    EXPECT_EQ(FromGbk(CutToWidth(s, c.width)), QString::fromUtf8(c.expect)) << c.width;
}

TEST(Gbk, ThirtyOneChineseCharactersFillSixtyTwoBytes) {
  const GbkString s = ToGbk(QString(31, QChar(0x5F20)));
  EXPECT_EQ(CutToWidth(s, 62), s);
  EXPECT_EQ(CutToWidth(s + "x", 62), s);
}

TEST(Gbk, TrimRemovesControlsAndBlanksOnly) {
  EXPECT_EQ(TrimText(QByteArray("\t\r\n  ab c \x01")), QByteArray("ab c"));
  EXPECT_EQ(TrimText(QByteArray("   ")), QByteArray());
}

TEST(Gbk, CaseFoldingLeavesTrailBytesAlone) {
  // 臁 is 0xEB 0x61: its trail byte looks like 'a' but must not fold to 'A'.
  const QByteArray a("\xEB\x61", 2), b("\xEB\x41", 2);
  EXPECT_FALSE(EqualsIgnoreCase(a, b));
  EXPECT_TRUE(EqualsIgnoreCase("xEacNbr", "XEACNBR"));
  EXPECT_TRUE(ContainsIgnoreCase("zEacNbr", "EACNBR"));
}

}  // namespace
}  // namespace ordal
