/*
 * Checks the parser that reads code tables from GBK text in INI form. ParseParamIni returns the
 * sections in file order, each with its code and name lines, also in file order. Malformed lines
 * are dropped without an error, and brackets are recognised by whole GBK characters, not by single
 * bytes.
 */
#include "records/param_ini.h"

#include <gtest/gtest.h>

namespace ordal {
namespace {

GbkString G(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }

// Blanks around code and name are trimmed, and the first equals sign splits the line, so "x=a=b"
// gives the name "a=b". A repeated section adds its lines to the earlier one, whose spelling is
// kept.
TEST(ParseParamIni, SectionsAndLinesInFileOrder) {
  const QByteArray text =
      G("; comment\r\n"
        "[CICOPTYP]\r\n"
        "01=身份证\r\n"
        "  P03 = 户口簿  \r\n"
        "\r\n"
        "[Second]\n"
        "b=2\n"
        "a=1\n"
        "x=a=b\n"
        "[cicoptyp]\r"  // repeated, other case, CR line ends: joins the first
        "P04=军官证");
  const QList<CodeSection> s = ParseParamIni(text);
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].name, QByteArray("CICOPTYP"));
  ASSERT_EQ(s[0].lines.size(), 3);
  EXPECT_EQ(s[0].lines[0].code, QByteArray("01"));
  EXPECT_EQ(s[0].lines[0].name, G("身份证"));
  EXPECT_EQ(s[0].lines[1].code, QByteArray("P03"));
  EXPECT_EQ(s[0].lines[1].name, G("户口簿"));
  EXPECT_EQ(s[0].lines[2].code, QByteArray("P04"));
  EXPECT_EQ(s[1].name, QByteArray("Second"));
  ASSERT_EQ(s[1].lines.size(), 3);
  EXPECT_EQ(s[1].lines[0].code, QByteArray("b"));
  EXPECT_EQ(s[1].lines[1].code, QByteArray("a"));
  EXPECT_EQ(s[1].lines[2].code, QByteArray("x"));
  EXPECT_EQ(s[1].lines[2].name, QByteArray("a=b"));
}

// A broken or empty header still ends the section before it: "lost=1" and "lost2=1" must not land
// in T. A line without a name is kept, while one without a code is dropped. Text after a closing
// bracket is ignored.
TEST(ParseParamIni, SkipsMalformedLines) {
  const QByteArray text =
      "orphan=before any section\n"
      "[T]\n"
      "no equals sign\n"
      "=empty code\n"
      "  ; indented comment=1\n"
      "ok=1\n"
      "empty=\n"
      "[broken\n"
      "lost=1\n"
      "[]\n"
      "lost2=1\n"
      "[U] trailing text\n"
      "u=1\n";
  const QList<CodeSection> s = ParseParamIni(text);
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].name, QByteArray("T"));
  ASSERT_EQ(s[0].lines.size(), 2);
  EXPECT_EQ(s[0].lines[0].code, QByteArray("ok"));
  EXPECT_EQ(s[0].lines[1].code, QByteArray("empty"));
  EXPECT_TRUE(s[0].lines[1].name.isEmpty());
  EXPECT_EQ(s[1].name, QByteArray("U"));
  ASSERT_EQ(s[1].lines.size(), 1);
  EXPECT_TRUE(ParseParamIni(QByteArray()).isEmpty());
}

TEST(ParseParamIni, TrailBytesThatLookLikeBracketsAreCharacters) {
  // 塢 is 0x89 0x5D (trail byte "]"), 乕 is 0x81 0x5B (trail byte "["), 乗 0x81 0x5C.
  ASSERT_EQ(G("塢"), QByteArray("\x89\x5D"));
  ASSERT_EQ(G("乕"), QByteArray("\x81\x5B"));
  // A search by bytes would end the first header inside 塢, and would miss that the bracket in 乕
  // belongs to the section name.
  const QByteArray text =
      G("[塢表]\n"
        "k=乗]乕\n"
        "[X乕]\n"
        "塢=塢]\n");
  const QList<CodeSection> s = ParseParamIni(text);
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].name, G("塢表"));
  ASSERT_EQ(s[0].lines.size(), 1);
  EXPECT_EQ(s[0].lines[0].name, G("乗]乕"));
  EXPECT_EQ(s[1].name, G("X乕"));
  ASSERT_EQ(s[1].lines.size(), 1);
  EXPECT_EQ(s[1].lines[0].code, G("塢"));
  EXPECT_EQ(s[1].lines[0].name, G("塢]"));
  // A name that ends in such a character has no closing bracket of its own.
  EXPECT_TRUE(ParseParamIni(QByteArray("[\x89]\nk=v\n")).isEmpty());
}

}  // namespace
}  // namespace ordal
