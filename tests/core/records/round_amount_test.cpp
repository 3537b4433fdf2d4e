#include "records/round_amount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace ordal {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the oracle needs the x87 extended format");

// The reference: the formula computed by the x87 unit, every step in 80-bit extended precision.
int64_t OracleCents(int64_t raw) {
  volatile long double x = static_cast<long double>(raw) / 10000.0L;
  volatile long double y = x * 100.0L;
  volatile long double z = x >= 0 ? y + 0.5L : y - 0.5L;
  return static_cast<int64_t>(z);  // cuts towards zero
}

// The whole way back into a currency field: cents / 100, times 10000, rounded to nearest.
int64_t OracleRaw(int64_t raw) {
  volatile long double back = static_cast<long double>(OracleCents(raw)) / 100.0L;
  volatile long double scaled = back * 10000.0L;
  return static_cast<int64_t>(__builtin_llrintl(scaled));
}

int64_t Rounded(int64_t raw) { return RoundAmount(Currency::FromRaw(raw)).raw(); }

TEST(RoundAmount, KnownHalfwayCasesFollowTheBinaryForm) {
  struct Case {
    const char* value;
    const char* rounded;
  } cases[] = {{"2.345", "2.35"},  {"-2.345", "-2.35"},      {"2.344", "2.34"},
               {"2.3451", "2.35"}, {"1.005", "1.01"},        {"1.055", "1.05"},
               {"2.245", "2.24"},  {"-1.055", "-1.05"},      {"0", "0"},
               {"0.005", "0.01"},  {"-0.005", "-0.01"},      {"0.0049", "0"},
               {"100", "100"},     {"1234.5678", "1234.57"}, {"-0.0001", "0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundAmount(Currency::Parse(c.value)), Currency::Parse(c.rounded)) << c.value;
  }
}

TEST(RoundAmount, ExtremesOfTheCurrencyRange) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  const int64_t min = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(Rounded(max), OracleCents(max) * 100);
  EXPECT_EQ(Rounded(min), OracleCents(min) * 100);
  EXPECT_EQ(Rounded(max), 9223372036854775800);
  EXPECT_EQ(Rounded(min), -9223372036854775800);
}

// Every raw value that lies exactly halfway at the third decimal, both signs.
TEST(RoundAmount, EveryHalfwayValueUpToTenThousandAgreesWithTheX87) {
  for (int64_t raw = 50; raw <= 100000000; raw += 100) {
    ASSERT_EQ(Rounded(raw), OracleCents(raw) * 100) << raw;
    ASSERT_EQ(Rounded(-raw), OracleCents(-raw) * 100) << -raw;
  }
}

TEST(RoundAmount, RandomHalfwayValuesOfEveryMagnitudeAgreeWithTheX87) {
  std::mt19937_64 gen(20261231);
  for (int digits = 4; digits <= 18; ++digits) {
    int64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    std::uniform_int_distribution<int64_t> dist(0, limit / 100 - 1);
    for (int i = 0; i < 100000; ++i) {
      const int64_t raw = dist(gen) * 100 + 50;
      ASSERT_EQ(Rounded(raw), OracleCents(raw) * 100) << raw;
      ASSERT_EQ(Rounded(-raw), OracleCents(-raw) * 100) << -raw;
    }
  }
}

TEST(RoundAmount, RandomValuesOfEveryMagnitudeAgreeWithTheX87) {
  std::mt19937_64 gen(7);
  for (int digits = 1; digits <= 18; ++digits) {
    int64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    std::uniform_int_distribution<int64_t> dist(-limit, limit);
    for (int i = 0; i < 200000; ++i) {
      const int64_t raw = dist(gen);
      ASSERT_EQ(Rounded(raw), OracleCents(raw) * 100) << raw;
    }
  }
  std::uniform_int_distribution<int64_t> any(std::numeric_limits<int64_t>::min(),
                                             std::numeric_limits<int64_t>::max());
  for (int i = 0; i < 200000; ++i) {
    const int64_t raw = any(gen);
    ASSERT_EQ(Rounded(raw), OracleCents(raw) * 100) << raw;
  }
}

// The result is whole cents: going back through / 100 and * 10000 in extended precision gives
// the same count of ten-thousandths for every amount short of the last bits of the range.
TEST(RoundAmount, ResultIsWhatTheExtendedFormulaStoresBack) {
  std::mt19937_64 gen(11);
  std::uniform_int_distribution<int64_t> dist(-(int64_t{1} << 61), int64_t{1} << 61);
  for (int i = 0; i < 200000; ++i) {
    const int64_t raw = dist(gen);
    ASSERT_EQ(Rounded(raw), OracleRaw(raw)) << raw;
  }
}

}  // namespace
}  // namespace ordal
