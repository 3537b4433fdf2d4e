/*
 * Checks how stored batch values turn into the text a user sees: codes become names, dates get
 * hyphens, amounts get grouping. Single values go through BatchDisplayText with the country passed
 * beside them, while BatchDisplayRules is built from a defined table and takes the country from
 * the cell's own record. Both look codes up in one small set of tables, parsed from GBK text on
 * first use and shared by the tests. Opening dates given as day numbers and the summary line are
 * checked on their own.
 */
#include "records/batch_display.h"

#include <gtest/gtest.h>

#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace ordal {
namespace {

GbkString G(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The entries are chosen to tell the rules apart. SYFTCCOD lacks CHN, so a lookup that fell back
// to SYCNRCOD would show; code 7 has one name in CIVCTCOD and another in CIVCTCOD_7, so the result
// reveals which was searched first.
const CodeTables& Tables() {
  static const CodeTables tables(
      ParseParamIni(G("[SYCNRCOD]\n"
                      "CHN=中国\n"
                      "USA=美国\n"
                      "[CICOPTYP]\n"
                      "P01=居民身份证\n"
                      "[CIVCTCOD]\n"
                      "2=专业技术人员\n"
                      "7=军人\n"
                      "[CIVCTCOD_2]\n"
                      "2-01=科学研究人员\n"
                      "[CIVCTCOD_7]\n"
                      "7=现役军人\n"
                      "[SYFTCCOD]\n"
                      "HKG=中国香港\n"
                      "[OTCFLAG]\n"
                      "Y=是\n"
                      "[M3CRSNID]\n"
                      "A=不发放\n"
                      "[PRVCHN]\n"
                      "110000=北京市\n")));
  return tables;
}

struct Case {
  const char* field;
  const char* value;  // UTF-8, stored as GBK
  // The address country of the same record; in these cases it changes the outcome for XADRPVC
  // alone.
  const char* country;
  const char* shown;
};

class BatchDisplayTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(BatchDisplayTextTest, ShowsTheValueByItsRule) {
  const Case& c = GetParam();
  EXPECT_EQ(BatchDisplayText(Tables(), c.field, G(c.value), G(c.country)), U(c.shown));
}

// Gender letters and dates are shown without any code table. A gender other than M or F stays as
// typed, whereas an unknown code in a table-backed field becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Rules, BatchDisplayTextTest,
    ::testing::Values(
        // the three country fields through SYCNRCOD, codes compared without regard to case
        Case{"XCNRCOD", "CHN", "", "中国"}, Case{"XBTHCNR", "usa", "", "美国"},
        Case{"XADRCNR", "CHN", "CHN", "中国"},
        // an unknown code, and a table the file lacks, give an empty cell
        Case{"XCNRCOD", "ZZZ", "", ""}, Case{"XFTCCNR", "CHN", "", ""},
        Case{"XFTCCNR", "HKG", "", "中国香港"}, Case{"XCTFTYP", "P01", "", "居民身份证"},
        Case{"XOTCFLG", "Y", "", "是"}, Case{"XNIDRSN", "A", "", "不发放"},
        Case{"XNIDRSN", "B", "", ""},
        // a category's own code first, then the first sub-table that holds it
        Case{"XVCTCOD", "7", "", "军人"}, Case{"XVCTCOD", "2-01", "", "科学研究人员"},
        Case{"XVCTCOD", "9-99", "", ""}, Case{"XCLTGND", "M", "", "男"},
        Case{"XCLTGND", "F", "", "女"}, Case{"XCLTGND", "X", "", "X"},
        Case{"XISUDAT", "20250131", "", "2025-01-31"}, Case{"XVALDAT", "0", "", "0000-00-00"},
        Case{"XBTHDAT", "123", "", "123"}, Case{"XBTHDAT", "", "", ""},
        // the province by name only under CHN; otherwise the typed text
        Case{"XADRPVC", "110000", "CHN", "北京市"}, Case{"XADRPVC", "110000", "USA", "110000"},
        Case{"XADRPVC", "Ontario", "", "Ontario"}, Case{"XADRPVC", "999999", "CHN", ""},
        // blank values stay as they are; other fields are their text
        Case{"XCNRCOD", "  ", "", "  "}, Case{"XCLTNAM", "张三", "", "张三"},
        Case{"xcnrcod", "CHN", "", "中国"}));

// Apart from "0", the length decides: seven or nine digits come back unchanged instead of being
// cut or padded to a date.
TEST(BatchDateText, EightCharactersGetHyphensAndZeroIsNoDate) {
  EXPECT_EQ(BatchDateText("19991231"), U("1999-12-31"));
  EXPECT_EQ(BatchDateText("0"), U("0000-00-00"));
  EXPECT_EQ(BatchDateText("2025013"), U("2025013"));
  EXPECT_EQ(BatchDateText("202501311"), U("202501311"));
}

TEST(BatchDisplayRules, CellsOfATableFollowTheirRecord) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  const auto add = [&table](const char* country, const char* province, int expiry) {
    table.Append();
    table.SetAsText(table.FieldIndex("XADRCNR"), country);
    table.SetAsText(table.FieldIndex("XADRPVC"), province);
    table.SetAsInteger(table.FieldIndex("XVALDAT"), expiry);
    table.SetAsText(table.FieldIndex("XTRXAMT"), "1234567.5");
    table.Post();
  };
  add("CHN", "110000", 20301231);
  add("USA", "110000", 0);
  // Built after the table's fields are defined, then reused for different rows and columns.
  const BatchDisplayRules rules(table);
  const int province = table.FieldIndex("XADRPVC");
  const int expiry = table.FieldIndex("XVALDAT");
  const int amount = table.FieldIndex("XTRXAMT");
  // Rows 0 and 1 hold the same province code 110000 and differ in XADRCNR, so the name against the
  // bare code shows that each cell reads its own record.
  EXPECT_EQ(rules.TextAt(Tables(), table, 0, province), U("北京市"));
  EXPECT_EQ(rules.TextAt(Tables(), table, 1, province), U("110000"));
  EXPECT_EQ(rules.TextAt(Tables(), table, 0, expiry), U("2030-12-31"));
  EXPECT_EQ(rules.TextAt(Tables(), table, 1, expiry), U("0000-00-00"));
  EXPECT_EQ(rules.TextAt(Tables(), table, 0, amount), U("1,234,567.50"));
  // a record with no expiry date at all shows nothing, not a zero date
  table.Append();
  table.Post();
  EXPECT_EQ(rules.TextAt(Tables(), table, 2, expiry), QString());
  EXPECT_EQ(rules.TextAt(Tables(), table, 2, table.FieldIndex("XCNRCOD")), QString());
}

// Day 0 is 1899-12-30, so 2 is the first day of 1900. That year had no 29 February: 60 is the 28th
// and 61 is already 1 March.
TEST(OpeningDateDigits, DayNumbersSinceTheEndOf1899) {
  EXPECT_EQ(OpeningDateDigits("46387"), U("20261231"));
  EXPECT_EQ(OpeningDateDigits("2"), U("19000101"));
  EXPECT_EQ(OpeningDateDigits("0"), U("18991230"));
  EXPECT_EQ(OpeningDateDigits(" 46387.75 "), U("20261231"));
  // The fraction is cut toward zero: -1.5 counts as day -1, the 29th, where rounding down would
  // give the 28th.
  EXPECT_EQ(OpeningDateDigits("-1.5"), U("18991229"));
  EXPECT_EQ(OpeningDateDigits("60"), U("19000228"));
  EXPECT_EQ(OpeningDateDigits("61"), U("19000301"));
  // Whatever is not a plain decimal number, or lies past the year 9999, gives a null string and no
  // partial date. Day 2958465 below is the last one accepted.
  for (const char* bad : {"", " ", "abc", "46387x", "4.6e4", "1.2.3", "+", "99999999999",
                          "2958466" /* 10000-01-01 */}) {
    EXPECT_EQ(OpeningDateDigits(bad), QString()) << bad;
  }
  EXPECT_EQ(OpeningDateDigits("2958465"), U("99991231"));
}

TEST(BatchReturnSummaryText, CountWithoutAmount) {
  // The two blanks at the end belong to the expected text, and a count of zero is still written
  // out.
  EXPECT_EQ(BatchReturnSummaryText(0), U("总笔数: 0  "));
  EXPECT_EQ(BatchReturnSummaryText(12), U("总笔数: 12  "));
}

}  // namespace
}  // namespace ordal
