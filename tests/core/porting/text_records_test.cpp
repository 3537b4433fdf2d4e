/*
 * Checks how a text is split into records and values, once with quotes as plain characters and
 * once with quotes that enclose values. Most cases go through readAll, which drains a TextRecords
 * with Next until AtEnd and turns each record into a Read for comparison with a table of expected
 * ones. The line numbers matter as much as the values, since a quoted value may hold line breaks
 * and so make one record span several lines. The last test reads records directly, to check their
 * spans and the value at fault.
 */
#include "porting/text_records.h"

#include <QStringList>

#include <gtest/gtest.h>
#include "text_bytes.h"

namespace ordal {
namespace {

struct Read {
  int line;
  QStringList values;
  QString fault = {};
};

// Besides collecting the records, it checks for each value that its from and to are in order and
// inside the text, so all the case tables test the places as well.
std::vector<Read> readAll(const QString& text, QChar separator, TextRecords::Quoting quoting) {
  std::vector<Read> out;
  TextRecords records(text, separator, quoting);
  while (!records.AtEnd()) {
    const TextRecord record = records.Next();
    QStringList values;
    for (const TextValue& v : record.values) {
      values.append(v.text);
      // The place of a value lies within the text and holds the value as written.
      EXPECT_LE(0, v.from);
      EXPECT_LE(v.from, v.to);
      EXPECT_LE(v.to, text.size());
    }
    out.push_back({record.line, values, record.fault});
  }
  return out;
}

// Faults are compared only by whether there is one, not by their wording. That is why the cases
// below can write "fault" for whatever message the reader gives.
bool operator==(const Read& a, const Read& b) {
  return a.line == b.line && a.values == b.values && a.fault.isEmpty() == b.fault.isEmpty();
}

void PrintTo(const Read& r, std::ostream* os) {
  *os << r.line << ": [" << r.values.join(u("][")).toStdString() << "]"
      << (r.fault.isEmpty() ? "" : " fault");
}

TEST(TextRecordsTest, PlainLinesSplitAtEverySeparatorAndKeepQuotes) {
  const struct {
    const char* what;
    QString text;
    QChar separator;
    // A line of blanks alone has no values, while ",," has three empty ones. Blanks at the ends of
    // a line are dropped, but a TAB that is the separator is no blank: "\tb\t\t" keeps four
    // values.
    std::vector<Read> records;
  } cases[] = {
      {"line ends",
       u("a,b\r\nc\nd\re"),
       u',',
       {{1, {"a", "b"}}, {2, {"c"}}, {3, {"d"}}, {4, {"e"}}}},
      {"empty lines", u("\r\n,,\r\n  \r\n"), u',', {{1, {}}, {2, {"", "", ""}}, {3, {}}}},
      {"trailing separator", u("张三,1,5,"), u',', {{1, {"张三", "1", "5", ""}}}},
      {"blanks around the line", u("  张三,1, \t"), u',', {{1, {"张三", "1", ""}}}},
      {"empty first value keeps its place", u("\t1\t5\t"), u'\t', {{1, {"", "1", "5", ""}}}},
      {"blanks inside the line stay", u("R1 \t\t"), u'\t', {{1, {"R1 ", "", ""}}}},
      {"quotes are characters", u("\"a,b\",c"), u',', {{1, {"\"a", "b\"", "c"}}}},
      {"tabs of empty values at both ends", u("\tb\t\t"), u'\t', {{1, {"", "b", "", ""}}}},
      {"blanks between tabs stay with their values", u(" \t b \t "), u'\t', {{1, {"", " b ", ""}}}},
      {"tabs alone", u("\t\t\t"), u'\t', {{1, {"", "", "", ""}}}},
      {"commas and blanks alone", u(" ,, ,"), u',', {{1, {"", "", " ", ""}}}},
      {"blank before a line end", u(" \r"), u',', {{1, {}}}},
      {"empty first value", u(",a"), u',', {{1, {"", "a"}}}},
      {"no-break space is no blank of the line", u("\u00A0a,b"), u',', {{1, {"\u00A0a", "b"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readAll(c.text, c.separator, TextRecords::Quoting::Plain), c.records);
    // Without quoting a record is exactly one line, so both counts must agree.
    EXPECT_EQ(TextRecords::LineCount(c.text), int64_t(c.records.size()));
  }
}

TEST(TextRecordsTest, QuotedValuesAsRfc4180HasThem) {
  const struct {
    const char* what;
    QString text;
    QChar separator;
    std::vector<Read> records;
  } cases[] = {
      {"plain values", u("a,b,c\r\n1,2,3\r\n"), u',', {{1, {"a", "b", "c"}}, {2, {"1", "2", "3"}}}},
      {"quoted separator", u("\"张,三\",1,5"), u',', {{1, {"张,三", "1", "5"}}}},
      {"doubled quote", u("\"他说\"\"好\"\"\",1"), u',', {{1, {"他说\"好\"", "1"}}}},
      {"empty quoted value", u("\"\",1"), u',', {{1, {"", "1"}}}},
      {"quote only", u("\"\"\"\""), u',', {{1, {"\""}}}},
      {"line break inside quotes",
       u("\"第一行\r\n第二行\",1\r\nb,2\r\n"),
       u',',
       {{1, {"第一行\r\n第二行", "1"}}, {3, {"b", "2"}}}},
      {"lone CR and LF inside quotes",
       u("\"a\rb\nc\",1\nx"),
       u',',
       {{1, {"a\rb\nc", "1"}}, {4, {"x"}}}},
      {"blanks before and after quotes", u("  \"a,b\"  ,c"), u',', {{1, {"a,b", "c"}}}},
      {"quote inside an unquoted value", u("a\"b,c"), u',', {{1, {"a\"b", "c"}}}},
      {"trailing separator", u("a,\"b\","), u',', {{1, {"a", "b", ""}}}},
      {"semicolon", u("\"a;b\";c"), u';', {{1, {"a;b", "c"}}}},
      {"tab separator keeps an empty first value",
       u("\t\"x\ty\"\t"),
       u'\t',
       {{1, {"", "x\ty", ""}}}},
      {"empty line", u("a\r\n\r\nb"), u',', {{1, {"a"}}, {2, {""}}, {3, {"b"}}}},
      {"text after the closing quote",
       u("\"ab\"cd,e\r\nf"),
       u',',
       {{1, {"\"ab\"cd", "e"}, u("fault")}, {2, {"f"}}}},
      {"quote never closed",
       u("a,\"bc\r\nd,e\r\n"),
       u',',
       {{1, {"a", "bc\r\nd,e\r\n"}, u("fault")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readAll(c.text, c.separator, TextRecords::Quoting::Quoted), c.records);
  }
}

TEST(TextRecordsTest, RecordKnowsTheLinesItSpansAndTheValueAtFault) {
  const QString text = u("\"a\r\nb\r\nc\",1\r\nx,\"y\"z\r\n");
  TextRecords records(text, u',', TextRecords::Quoting::Quoted);
  const TextRecord first = records.Next();
  EXPECT_EQ(first.line, 1);
  EXPECT_EQ(first.lines, 3);
  EXPECT_TRUE(first.fault.isEmpty());
  // The place covers the quotes too, although the value's own text is without them.
  EXPECT_EQ(text.sliced(first.values[0].from, first.values[0].to - first.values[0].from),
            u("\"a\r\nb\r\nc\""));
  const TextRecord second = records.Next();
  EXPECT_EQ(second.line, 4);
  EXPECT_EQ(second.lines, 1);
  // Values are counted from 0, so 1 is the "y"z behind x.
  EXPECT_EQ(second.faultValue, 1);
  EXPECT_TRUE(records.AtEnd());
  EXPECT_EQ(TextRecords::LineCount(text), 4);
  // A quote never closed runs to the end: its last line break starts no line.
  for (const QString& open : {u("a\r\n\"b\r\nc\r\n"), u("a\n\"b\rc\r"), u("\"b")}) {
    TextRecords rest(open, u',', TextRecords::Quoting::Quoted);
    int lines = 0;
    while (!rest.AtEnd()) lines += rest.Next().lines;
    // In the first text, a is one line and the open quote spans two, b and c, which makes 3;
    // counting the last line break as the start of another line would give 4.
    EXPECT_EQ(lines, TextRecords::LineCount(open)) << open.toStdString();
  }
}

}  // namespace
}  // namespace ordal
