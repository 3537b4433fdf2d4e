/*
 * Checks how clipboard text becomes rows of cells and back, in the tab-separated and the HTML
 * form. Literal samples fix what the readers accept from spreadsheets, and a round trip shows that
 * the writers' output reads back unchanged.
 */
#include "porting/clipboard_rows.h"

#include <gtest/gtest.h>

namespace ordal {
namespace {

using Rows = ClipboardRows::Rows;

struct TabCase {
  const char* name;
  const char* text;
  Rows rows;
};

TEST(ClipboardRowsTest, TabTextAsSpreadsheetsWriteIt) {
  // A quote has meaning only at the start of a cell and with a closing partner: 5" disk and a lone
  // "abc stay as they are, while a doubled quote inside a quoted cell becomes one.
  const TabCase cases[] = {
      {"crlf_and_final_break", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
      {"lf_without_final_break", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
      {"empty_cells_kept", "\tb\t\r\n", {{"", "b", ""}}},
      {"quoted_tab_and_breaks",
       "\"x\ty\"\t\"line1\r\nline2\"\r\nz\t\"say \"\"hi\"\"\"\r\n",
       {{"x\ty", "line1\r\nline2"}, {"z", "say \"hi\""}}},
      {"quote_inside_is_a_character", "5\" disk\t1\r\n", {{"5\" disk", "1"}}},
      {"lone_opening_quote", "\"abc\tdef", {{"\"abc", "def"}}},
      {"empty_line_inside", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClipboardRows::FromTabText(QString::fromUtf8(c.text)), c.rows);
  }
}

TEST(ClipboardRowsTest, HtmlTableKeepsTabsAndLineBreaksInCells) {
  // As Excel and LibreOffice write it: styles, a comment, wrapped markup, entities, <br> in
  // a cell, a cell spanning two columns.
  const QString html = QString::fromUtf8(
      "Version:1.0\r\nStartHTML:0000000105\r\n<html><head><style>td {color:red}</style></head>"
      "<body><!--StartFragment--><table border=0>\r\n"
      " <tr height=19>\r\n  <td class=xl65>张三</td>\r\n  <td x:str>0012\r\n  3456</td>"
      "<td x:num=\"1234.5\">1,234.50</td></tr>\r\n"
      " <tr><td>a\tb</td><td>x<br style='mso-data-placement:same-cell;'>y</td>"
      "<td>&lt;&amp;&gt;&#25105;&nbsp;</td></tr>\r\n"
      " <tr><td colspan=2>wide</td><td>end</td></tr>\r\n"
      "</table><!--EndFragment--><table><tr><td>second</td></tr></table></body></html>");
  const std::optional<Rows> rows = ClipboardRows::FromHtml(html);
  ASSERT_TRUE(rows);
  // The wrapped 0012 and 3456 join with one space, the shown 1,234.50 wins over x:num, colspan=2
  // adds an empty cell, and the second table is ignored.
  const Rows expected{{QStringLiteral("张三"), "0012 3456", "1,234.50"},
                      {"a\tb", "x\ny", QStringLiteral("<&>我 ")},
                      {"wide", "", "end"}};
  EXPECT_EQ(*rows, expected);
  EXPECT_FALSE(ClipboardRows::FromHtml(QStringLiteral("<p>no table</p>")));
}

TEST(ClipboardRowsTest, OwnTextAndHtmlReadBackAsTheSameRows) {
  // The last row holds only empty cells and must survive both trips.
  const Rows rows{{QStringLiteral("户名"), "账号", "金额"},
                  {QStringLiteral("王\t五"), "0062250001", "12.5"},
                  {"\"quoted\"", "line\nbreak", "<b>&amp;</b>"},
                  {"", "", ""}};
  EXPECT_EQ(ClipboardRows::FromTabText(ClipboardRows::ToTabText(rows)), rows);
  const std::optional<Rows> back =
      ClipboardRows::FromHtml(ClipboardRows::ToHtml(rows, {false, true, false}));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, rows);
  // \@ is Excel's text format; without it a paste could turn 0062250001 into the number 62250001.
  EXPECT_TRUE(ClipboardRows::ToHtml(rows, {false, true, false}).contains(QStringLiteral("\\@")));
}

}  // namespace
}  // namespace ordal
