#include "porting/kovra_line.h"

#include <gtest/gtest.h>

#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

struct SplitCase {
  const char* line;
  QList<QByteArray> values;
};

TEST(KovraLineTest, SplitsAsTheFormatSays) {
  const SplitCase cases[] = {
      {"a|b|c", {"a", "b", "c"}},
      {"  a| b |c", {"a", "b", "c"}},
      {"a||c", {"a", "", "c"}},
      {"a|b|", {"a", "b", ""}},
      {"|a", {"", "a"}},
      {"", {}},
      {"   ", {}},
      {"\"x y\"|z", {"x y", "z"}},
      {"\"say \"\"hi\"\"\"|z", {"say \"hi\"", "z"}},
      {"\"a|b\"|c", {"a|b", "c"}},
      {"\"open", {"open"}},
      // A blank ends an unquoted value: what follows is the next value.
      {"Zhang San|09|123", {"Zhang", "San", "09", "123"}},
      {"a\tb", {"a", "b"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitKovraLine(c.line), c.values) << c.line;
}

TEST(KovraLineTest, NeverCutsAGbkCharacterAtATrailBar) {
  // 0x81 0x7C is one character whose second byte is the bar.
  const QByteArray line = QByteArray("\x81|x|y", 5);
  EXPECT_EQ(SplitKovraLine(line), (QList<QByteArray>{QByteArray("\x81|x", 3), "y"}));
  EXPECT_EQ(SplitKovraLine(g("张三|09")), (QList<QByteArray>{g("张三"), "09"}));
}

TEST(KovraLineTest, AStrayLeadByteTakesNoQuoteOrBlank) {
  // 0xA1 before a quote, a blank or a control character is no two-byte character: the quote
  // still closes the value, the blank still ends it.
  EXPECT_EQ(SplitKovraLine(QByteArray("\"q\xA1\"|x")), (QList<QByteArray>{"q\xA1", "x"}));
  EXPECT_EQ(SplitKovraLine(QByteArray("a\xA1 b|c")), (QList<QByteArray>{"a\xA1", "b", "c"}));
  const QList<QByteArray> values = {"\xA1\"", "\xA1 ", "x\xA1", "\xA1\t"};
  EXPECT_EQ(SplitKovraLine(JoinKovraLine(values)), values);
}

TEST(KovraLineTest, JoinQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(JoinKovraLine({"a", "", "c"}), "a||c");
  EXPECT_EQ(JoinKovraLine({"x y", "q\"t", "a|b", "\t"}), "\"x y\"|\"q\"\"t\"|\"a|b\"|\"\t\"");
  EXPECT_EQ(JoinKovraLine({QByteArray("\x81|", 2)}), QByteArray("\x81|", 2));
}

TEST(KovraLineTest, JoinThenSplitGivesTheValuesBack) {
  const QList<QByteArray> values = {g("张 三"), "09", "", "say \"hi\"", "a|b", "1234.50", ""};
  EXPECT_EQ(SplitKovraLine(JoinKovraLine(values)), values);
}

}  // namespace
}  // namespace ordal
