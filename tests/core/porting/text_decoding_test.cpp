#include "porting/text_decoding.h"

#include <QList>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <random>

#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

QByteArray utf16(const QString& text, bool littleEndian) {
  QStringEncoder encoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
  return QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder.encode(text));
}

const QString kLine = u("张三,6222021001123456789,1234.50,王😀𠮷明,欧阳·晐\r\n李四,2,3\r\n");
const QString kGbkLine = u("张三,6222021001123456789,1234.50,欧阳·晐\r\n李四,2,3\r\n");

TEST(TextDecodingTest, EachEncodingIsToldApartFromTheBytesAndDecoded) {
  const struct {
    const char* what;
    QByteArray bytes;
    TextEncoding encoding;
    bool marked;
    QString text;
  } cases[] = {
      {"GBK", ToGbk(kGbkLine), TextEncoding::Gbk, false, kGbkLine},
      {"ASCII", "a,1,2\r\n", TextEncoding::Gbk, false, u("a,1,2\r\n")},
      {"UTF-8", kLine.toUtf8(), TextEncoding::Utf8, false, kLine},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + kLine.toUtf8(), TextEncoding::Utf8, true, kLine},
      {"UTF-16LE", utf16(kLine, true), TextEncoding::Utf16LittleEndian, true, kLine},
      {"UTF-16BE", utf16(kLine, false), TextEncoding::Utf16BigEndian, true, kLine},
      {"empty", "", TextEncoding::Gbk, false, QString()},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8, true, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<DecodedText> decoded = DecodeText(c.bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->encoding, c.encoding);
    EXPECT_EQ(decoded->marked, c.marked);
    EXPECT_EQ(decoded->text, c.text);
    EXPECT_TRUE(decoded->undecodable.empty());
    EXPECT_FALSE(decoded->otherReading.has_value());
  }
}

TEST(TextDecodingTest, TrailingEndOfFileCharacterIsDroppedInEveryEncoding) {
  const QString text = u("张三,1,2\r\n");
  const QByteArray eof(1, '\x1A');
  for (const QByteArray& bytes :
       {ToGbk(text) + eof, text.toUtf8() + eof, "\xEF\xBB\xBF" + text.toUtf8() + eof,
        utf16(text + QChar(0x1A), true), utf16(text + QChar(0x1A), false)}) {
    const std::optional<DecodedText> decoded = DecodeText(bytes);
    ASSERT_TRUE(decoded.has_value()) << bytes.toHex().constData();
    EXPECT_EQ(decoded->text, text) << bytes.toHex().constData();
  }
  // Only as the very last character: elsewhere it is a character like any other.
  EXPECT_EQ(DecodeText("a\x1A,b")->text, u("a\x1A,b"));
  EXPECT_EQ(DecodeText("a\x1A\x1A")->text, u("a\x1A"));
}

TEST(TextDecodingTest, BytesWithANulCharacterAreNoText) {
  QByteArray zip("PK\x03\x04\x14\x00\x00\x00", 8);
  EXPECT_FALSE(DecodeText(zip).has_value());
  QStringEncoder encoder(QStringConverter::Utf16LE);
  EXPECT_FALSE(DecodeText(QByteArray(encoder.encode(u("张三,1,2")))).has_value())
      << "UTF-16 without its mark";
  EXPECT_FALSE(DecodeText(utf16(u("a") + QChar(0) + u("b"), true)).has_value());
  EXPECT_FALSE(DecodeText(QByteArray("\xEF\xBB\xBF"
                                     "a\0b",
                                     6))
                   .has_value());
}

TEST(TextDecodingTest, UndecodableBytesAreMarkedWhereTheyStand) {
  const struct {
    const char* what;
    QByteArray bytes;
    TextEncoding encoding;
    QString text;
    qsizetype at;
    QByteArray bad;
  } cases[] = {
      {"GBK lead byte before a comma", ToGbk(u("张三,")) + "\xB0," + ToGbk(u("李四")),
       TextEncoding::Gbk, u("张三,\uFFFD,李四"), 3, "\xB0"},
      {"GBK lead byte at the end", ToGbk(u("张三")) + "\xB0", TextEncoding::Gbk, u("张三\uFFFD"), 2,
       "\xB0"},
      {"damaged UTF-8 among UTF-8",
       u("张三李四王五赵六,").toUtf8() + "\xE5\xBC" + u(",钱七").toUtf8(), TextEncoding::Utf8,
       u("张三李四王五赵六,\uFFFD\uFFFD,钱七"), 9, "\xE5"},
      {"lone surrogate", utf16(u("ab"), true) + QByteArray("\x3D\xD8", 2) + QByteArray("c\0", 2),
       TextEncoding::Utf16LittleEndian, u("ab\uFFFDc"), 2, QByteArray("\x3D\xD8", 2)},
      {"odd byte count", utf16(u("ab"), false) + "x", TextEncoding::Utf16BigEndian, u("ab\uFFFD"),
       2, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<DecodedText> decoded = DecodeText(c.bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->encoding, c.encoding);
    EXPECT_EQ(decoded->text, c.text);
    ASSERT_FALSE(decoded->undecodable.empty());
    EXPECT_EQ(decoded->undecodable.front().at, c.at);
    EXPECT_EQ(decoded->undecodable.front().bytes, c.bad);
    EXPECT_EQ(decoded->UndecodableIn(c.at, c.at + 1), &decoded->undecodable.front());
    EXPECT_EQ(decoded->UndecodableIn(0, c.at), nullptr);
  }
}

// The guess holds for real GBK text: every GB2312 character of the first level, in order and
// shuffled, in short lines as names are, is read as GBK.
TEST(TextDecodingTest, GbkTextIsNotTakenForUtf8) {
  QList<QByteArray> characters;
  for (int lead = 0xB0; lead <= 0xD7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail)
      if (lead != 0xD7 || trail <= 0xF9) characters.append(QByteArray{char(lead), char(trail)});
  std::mt19937 random(20240201);
  for (const bool shuffled : {false, true}) {
    QList<QByteArray> order = characters;
    if (shuffled) std::shuffle(order.begin(), order.end(), random);
    QByteArray all;
    for (qsizetype i = 0; i < order.size(); ++i) {
      all += order[i];
      if (i % 3 == 2) all += ",6222021001,100.00\r\n";
    }
    EXPECT_EQ(GuessUnmarkedEncoding(all), TextEncoding::Gbk);
    const std::optional<DecodedText> decoded = DecodeText(all);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->undecodable.empty());
    EXPECT_EQ(ToGbk(decoded->text), all);
    // Files of a few lines.
    int utf8 = 0;
    for (qsizetype i = 0; i + 30 <= order.size(); i += 30) {
      QByteArray part;
      for (qsizetype k = i; k < i + 30; ++k) part += order[k] + (k % 3 == 2 ? "\r\n" : "");
      if (GuessUnmarkedEncoding(part) != TextEncoding::Gbk) ++utf8;
    }
    EXPECT_EQ(utf8, 0);
  }
}

// A short GBK text can be valid UTF-8 as well ("茅" is the bytes of "é"): it is read as UTF-8,
// and where the UTF-8 reading is no Chinese text, the other reading goes with it, so that the
// person sees both.
TEST(TextDecodingTest, BytesValidInBothEncodingsCarryTheOtherReading) {
  const QByteArray bytes = "a,1,2\r\n" + ToGbk(u("茅")) + ",2,3\r\n";
  const std::optional<DecodedText> decoded = DecodeText(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->encoding, TextEncoding::Utf8);
  ASSERT_TRUE(decoded->otherReading.has_value());
  EXPECT_EQ(decoded->otherReading->line, 2);
  EXPECT_EQ(decoded->otherReading->asRead, u("é,2,3"));
  EXPECT_EQ(decoded->otherReading->asGbk, u("茅,2,3"));
  // UTF-8 Chinese leaves no doubt, though its bytes of two characters are GBK text too.
  const QByteArray chinese = u("王五,1,5,工资\r\n李四,2,6\r\n").toUtf8();
  EXPECT_FALSE(DecodeText(chinese)->otherReading.has_value());
  EXPECT_EQ(DecodeText(chinese)->text, u("王五,1,5,工资\r\n李四,2,6\r\n"));
  // Nor do characters in daily use; rare ones where the GBK reading is of daily use do.
  const std::optional<DecodedText> rare = DecodeText(ToGbk(u("涓颁福,1,5\r\n")));
  ASSERT_TRUE(rare.has_value());
  EXPECT_EQ(rare->text, u("丰丣,1,5\r\n"));
  ASSERT_TRUE(rare->otherReading.has_value());
  EXPECT_EQ(rare->otherReading->asGbk, u("涓颁福,1,5"));
  // A marked file leaves no doubt either.
  EXPECT_FALSE(DecodeText("\xEF\xBB\xBF" + bytes)->otherReading.has_value());
  // Nor does a file that is no GBK text (a lead byte before the comma).
  EXPECT_FALSE(DecodeText(u("José,中,2\r\n").toUtf8())->otherReading.has_value());
  EXPECT_TRUE(DecodeText(u("José,中文,2\r\n").toUtf8())->otherReading.has_value());
}

}  // namespace
}  // namespace ordal
