/*
 * Checks the three conversions between account numbers and error codes of old DBF tables and the
 * form used in memory. Each test walks fixed inputs and compares the resulting bytes, unchanged
 * forms included.
 */
#include "porting/dbf_codes.h"

#include <gtest/gtest.h>

#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

// Ten digits lose a final 01, 02, 03 or 06, and eighteen digits keep the first sixteen whatever
// the ending. Lengths 9, 11 and 17 stay whole.
TEST(DbfCodesTest, OldAccountsLoseTheirCurrencySuffix) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"1234567801", "12345678"},
      {"1234567802", "12345678"},
      {"1234567803", "12345678"},
      {"1234567806", "12345678"},
      {"1234567807", "1234567807"},
      {"123456701", "123456701"},
      {"12345678901", "12345678901"},
      {"123456789012345678", "1234567890123456"},
      {"12345678901234567", "12345678901234567"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OldDbfAccountToData(c.in), QByteArray(c.out)) << c.in;
}

// Blanks are trimmed first. Then 12 digits keep the last 8, 15 digits starting with 80 keep the
// last 10, and 29 are cut to 25. Currencies 10, 21, 32 and 65 append 01, 02, 03 and 06 to results
// of 8 or 16 digits.
TEST(DbfCodesTest, AccountsWrittenForTheOldVersion) {
  const struct {
    const char* in;
    const char* currency;
    const char* out;
  } cases[] = {
      {"123456789012", "", "56789012"},
      {"801234567890123", "", "4567890123"},
      {"901234567890123", "", "901234567890123"},
      {"6225880123456789012", "", "6225880123456789012"},
      {"  12345678  ", "", "12345678"},
      {"12345678901234567890123456789", "", "1234567890123456789012345"},
      {"123456789012", "10", "5678901201"},
      {"123456789012", "21", "5678901202"},
      {"123456789012", "32", "5678901203"},
      {"123456789012", "65", "5678901206"},
      {"123456789012", "35", "56789012"},
      {"6225880123456789", "65", "622588012345678906"},
      {"801234567890123", "10", "4567890123"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DataAccountToOldDbf(c.in, c.currency), QByteArray(c.out))
        << c.in << " " << c.currency;
  // Never a split character: an account that is not ASCII keeps its form.
  EXPECT_EQ(DataAccountToOldDbf(g("账号一二三四五"), ""), g("账号一二三四五"));
}

// Codes are case-sensitive, and an unknown one comes back unchanged.
TEST(DbfCodesTest, BankErrorTexts) {
  EXPECT_EQ(BankErrorText("A"), g("A: 账号不存在"));
  EXPECT_EQ(BankErrorText("B"), g("B: 透支"));
  EXPECT_EQ(BankErrorText("C"), g("C: 关户"));
  EXPECT_EQ(BankErrorText("Z"), g("Z: 来盘金额不大于零"));
  EXPECT_EQ(BankErrorText("E"), g("E: 其他"));
  EXPECT_EQ(BankErrorText("Q"), "Q");
  EXPECT_EQ(BankErrorText("b"), "b");
  EXPECT_EQ(BankErrorText(""), "");
}

}  // namespace
}  // namespace ordal
