#include "porting/text_lines.h"

#include <QByteArrayList>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace ordal {
namespace {

// The GBK decoder is the oracle: a text is GBK when it decodes without error. A comma after
// it (never a trail byte) makes the decoder judge a lead byte at the end too, which it lets
// pass silently at the very end of its input.
bool decodes(QByteArrayView bytes) {
  QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  const QString text = decoder.decode(bytes.toByteArray() + ',');  // decodes here
  (void)text;
  return !decoder.hasError();
}

TEST(TextLinesTest, GbkCheckAgreesWithTheDecoderOnEveryByteAndPair) {
  for (int a = 0; a < 256; ++a) {
    const char one[1] = {char(a)};
    ASSERT_EQ(IsGbkText(QByteArrayView(one, 1)), decodes(QByteArrayView(one, 1))) << a;
    for (int b = 0; b < 256; ++b) {
      const char bytes[3] = {char(a), char(b), char(a)};
      for (const int n : {2, 3})
        ASSERT_EQ(IsGbkText(QByteArrayView(bytes, n)), decodes(QByteArrayView(bytes, n)))
            << a << ' ' << b << ' ' << n;
    }
  }
}

TEST(TextLinesTest, LinesEndAtCrLfLfAndCr) {
  const struct {
    QByteArray text;
    QByteArrayList lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"\n\r", {"", ""}},
      {"x\r\ny\nz\rw", {"x", "y", "z", "w"}},
      // The end-of-file byte of old editors, as the last byte only.
      {"a\r\n\x1A", {"a"}},
      {"a\x1A", {"a"}},
      {"\x1A", {}},
      {"a\x1A\r\n", {"a\x1A"}},
      {"a\r\n\x1A\x1A", {"a", "\x1A"}},
  };
  for (const auto& c : cases) {
    QByteArrayList got;
    TextLines lines(c.text);
    while (!lines.AtEnd()) got.append(lines.Next().toByteArray());
    EXPECT_EQ(got, c.lines) << c.text.toHex().constData();
    EXPECT_EQ(TextLines::Count(c.text), c.lines.size()) << c.text.toHex().constData();
  }
}

// A view without data at all, as an empty file gives.
TEST(TextLinesTest, EmptyViewHasNoLines) {
  EXPECT_EQ(TextLines::Count(QByteArrayView()), 0);
  EXPECT_TRUE(TextLines(QByteArrayView()).AtEnd());
  EXPECT_EQ(TextLines::Count(QByteArray()), 0);
}

TEST(TextLinesTest, SeparatorIsFoundOnlyAtACharacterBoundary) {
  // 0x95 0x7C is one character whose trail byte is "|".
  const struct {
    QByteArray text;
    char separator;
    qsizetype at;
  } cases[] = {
      {"ab|c", '|', 2},      {"\x95|x", '|', -1}, {"\x95|x|", '|', 3}, {"\x95|", '|', -1},
      {"\xD5\xC5,", ',', 2}, {"\xB0,", ',', 1},  // a lone lead byte does not swallow the separator
      {"a\tb", '\t', 1},     {"", ',', -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindSeparator(c.text, c.separator), c.at) << c.text.toHex().constData();
}

}  // namespace
}  // namespace ordal
