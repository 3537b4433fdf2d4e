/*
 * Checks how money amounts are parsed, printed, added and compared. An amount is held as an int64
 * count of ten-thousandths, so raw 10000 stands for 1, and the cases pair such raw values with
 * texts to pin both directions. Parsing and summing report failure instead of giving a wrong
 * amount: TryParse returns an empty optional, while Parse and CheckedSum throw ConversionError.
 */
#include "records/currency.h"

#include <gtest/gtest.h>

#include <limits>

#include "text/conversion_error.h"

namespace ordal {
namespace {

// A fifth decimal is rounded to the nearest raw unit, with ties going to the even one: 1.00005 is
// 10000.5 and gives 10000, 1.00015 is 10001.5 and gives 10002, while 1.000051 lies past the tie
// and gives 10001.
TEST(Currency, ParsesPlainDecimalTexts) {
  struct Case {
    const char* text;
    int64_t raw;
  } cases[] = {{"100", 1000000},   {"1234.5", 12345000}, {"0.01", 100},       {"-3.25", -32500},
               {" 7 ", 70000},     {"+2", 20000},        {".5", 5000},        {"5.", 50000},
               {"1.00005", 10000}, {"1.00015", 10002},   {"1.000051", 10001}, {"0", 0}};
  for (const Case& c : cases) {
    std::optional<Currency> v = Currency::TryParse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->raw(), c.raw) << c.text;
  }
}

// Grouped text such as "1,000" is refused, so ToDisplay output of 1,000 or more can't be parsed
// back. The twenty nines are well formed but exceed the int64 range.
TEST(Currency, RefusesAnythingElseWithAMessageNamingTheText) {
  for (const char* bad :
       {"", " ", "abc", "1,000", "1e5", "--1", ".", "1.2.3", "12 3", "99999999999999999999"}) {
    EXPECT_FALSE(Currency::TryParse(bad).has_value()) << bad;
  }
  try {
    Currency::Parse("abc");
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_TRUE(e.message().contains(QLatin1String("abc")));
  }
}

TEST(Currency, TextFormIsTheShortestPlainDecimal) {
  struct Case {
    int64_t raw;
    const char* text;
  } cases[] = {{1000000, "100"},
               {12345000, "1234.5"},
               {100, "0.01"},
               {-32500, "-3.25"},
               {0, "0"},
               {1, "0.0001"},
               {-1, "-0.0001"},
               {10, "0.001"},
               {5000, "0.5"},
               {10010000, "1001"},
               {INT64_MAX, "922337203685477.5807"},
               {INT64_MIN, "-922337203685477.5808"}};
  for (const Case& c : cases) EXPECT_EQ(Currency::FromRaw(c.raw).ToText(), c.text);
}

// Halves round away from zero here, unlike in parsing: raw 10050 is 1.005 and shows 1.01. An
// amount that rounds to zero loses its minus sign, so -49 shows 0.00.
TEST(Currency, DisplayFormatGroupsThousandsWithTwoDecimals) {
  struct Case {
    int64_t raw;
    const char* text;
  } cases[] = {
      {12345675000, "1,234,567.50"}, {0, "0.00"},     {-123000, "-12.30"}, {9990000, "999.00"},
      {10000000, "1,000.00"},        {10050, "1.01"}, {-10050, "-1.01"},   {-49, "0.00"}};
  for (const Case& c : cases)
    EXPECT_EQ(Currency::FromRaw(c.raw).ToDisplay(), QString::fromUtf8(c.text));
  EXPECT_EQ(Currency::FromRaw(12345675000).ToFixed2(), "1234567.50");
}

TEST(Currency, CheckedSumRefusesToWrapRound) {
  const Currency top = Currency::FromRaw(std::numeric_limits<int64_t>::max() - 5);
  EXPECT_EQ(CheckedSum(top, Currency::FromRaw(5)).raw(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(CheckedSum(Currency::FromRaw(-7), Currency::FromRaw(3)).raw(), -4);
  EXPECT_THROW(CheckedSum(top, Currency::FromRaw(6)), ConversionError);
  // -top is the int64 minimum plus 6, so adding -7 passes the lower limit by one.
  EXPECT_THROW(CheckedSum(-top, Currency::FromRaw(-7)), ConversionError);
}

TEST(Currency, NegligibleBelowOneThousandth) {
  EXPECT_TRUE(Currency::FromRaw(9).IsNegligible());
  EXPECT_TRUE(Currency::FromRaw(-9).IsNegligible());
  EXPECT_FALSE(Currency::FromRaw(10).IsNegligible());
}

}  // namespace
}  // namespace ordal
