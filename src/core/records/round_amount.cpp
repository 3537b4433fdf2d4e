#include "records/round_amount.h"

#include <bit>
#include <cstdint>

namespace ordal {

namespace {

// A tiny software model of the x87 extended format, just enough for the three rounded steps.
// Only non-negative values occur: the sign is handled outside (the formula is symmetric).

constexpr uint64_t kLow32 = 0xffffffffull;

struct U128 {
  uint64_t hi = 0;
  uint64_t lo = 0;
};

U128 Multiply(uint64_t a, uint64_t b) {
  const uint64_t aLo = a & kLow32, aHi = a >> 32;
  const uint64_t bLo = b & kLow32, bHi = b >> 32;
  const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64_t mid = (ll >> 32) + (lh & kLow32) + (hl & kLow32);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & kLow32)};
}

// v /= divisor (divisor below 2^32); returns the remainder.
uint64_t DivideSmall(U128& v, uint32_t divisor) {
  const uint64_t parts[4] = {v.hi >> 32, v.hi & kLow32, v.lo >> 32, v.lo & kLow32};
  uint64_t quotient[4];
  uint64_t rem = 0;
  for (int i = 0; i < 4; ++i) {
    const uint64_t cur = (rem << 32) | parts[i];
    quotient[i] = cur / divisor;
    rem = cur % divisor;
  }
  v = {(quotient[0] << 32) | quotient[1], (quotient[2] << 32) | quotient[3]};
  return rem;
}

int BitLength(uint64_t v) { return static_cast<int>(std::bit_width(v)); }

int BitLength(const U128& v) { return v.hi != 0 ? 64 + BitLength(v.hi) : BitLength(v.lo); }

U128 ShiftLeft(const U128& v, int n) {  // 0 <= n < 128
  if (n == 0) return v;
  if (n >= 64) return {v.lo << (n - 64), 0};
  return {(v.hi << n) | (v.lo >> (64 - n)), v.lo << n};
}

U128 ShiftRight(const U128& v, int n) {  // 0 <= n < 128
  if (n == 0) return v;
  if (n >= 64) return {0, v.hi >> (n - 64)};
  return {v.hi >> n, (v.lo >> n) | (v.hi << (64 - n))};
}

bool Bit(const U128& v, int n) { return ((n >= 64 ? v.hi >> (n - 64) : v.lo >> n) & 1) != 0; }

// True when any of the lowest n bits is set.
bool AnyLowBits(const U128& v, int n) {
  if (n <= 0) return false;
  if (n >= 128) return v.hi != 0 || v.lo != 0;
  if (n >= 64) return v.lo != 0 || (n > 64 && (v.hi & (~0ull >> (128 - n))) != 0);
  return (v.lo & (~0ull >> (64 - n))) != 0;
}

// mantissa * 2^exponent; a non-zero mantissa has its top bit set.
struct Extended {
  uint64_t mantissa = 0;
  int exponent = 0;
};

// v * 2^exponent, plus a tail below v's last bit when sticky, rounded to nearest, ties to even.
// An inexact value (sticky) must come with more than 64 significant bits.
Extended Round(const U128& v, int exponent, bool sticky) {
  const int length = BitLength(v);
  if (length == 0) return {};
  if (length <= 64) {
    const int shift = 64 - length;
    return {ShiftLeft(v, shift).lo, exponent - shift};
  }
  const int shift = length - 64;
  uint64_t m = ShiftRight(v, shift).lo;
  const bool half = Bit(v, shift - 1);
  const bool rest = sticky || AnyLowBits(v, shift - 1);
  int e = exponent + shift;
  if (half && (rest || (m & 1) != 0)) {
    ++m;
    if (m == 0) {
      m = 1ull << 63;
      ++e;
    }
  }
  return {m, e};
}

// n / divisor, n > 0.
Extended Divide(uint64_t n, uint32_t divisor) {
  // Scale the numerator to 80 bits so that the quotient has at least 66: every rounding bit
  // is then in the quotient and only the sticky bit comes from the remainder.
  const int scale = 80 - BitLength(n);
  U128 v = ShiftLeft(U128{0, n}, scale);
  const uint64_t rem = DivideSmall(v, divisor);
  return Round(v, -scale, rem != 0);
}

Extended MultiplySmall(const Extended& x, uint64_t factor) {
  return Round(Multiply(x.mantissa, factor), x.exponent, false);
}

Extended AddHalf(const Extended& x) {
  if (x.mantissa == 0) return {1ull << 63, -64};
  // Align both on the smaller exponent; the sum is exact in 128 bits for every x that
  // occurs here (0.01 <= x < 2^57, so -71 <= exponent <= -7).
  if (x.exponent <= -1) {
    const int k = -1 - x.exponent;
    U128 sum = k >= 64 ? U128{1ull << (k - 64), 0} : U128{0, 1ull << k};
    sum.lo += x.mantissa;
    if (sum.lo < x.mantissa) ++sum.hi;
    return Round(sum, x.exponent, false);
  }
  U128 sum = ShiftLeft(U128{0, x.mantissa}, x.exponent + 1);
  sum.lo += 1;
  if (sum.lo == 0) ++sum.hi;
  return Round(sum, -1, false);
}

uint64_t Truncate(const Extended& x) {
  if (x.exponent >= 0) return x.mantissa << x.exponent;
  if (x.exponent <= -64) return 0;
  return x.mantissa >> -x.exponent;
}

}  // namespace

Currency RoundAmount(Currency value) {
  const int64_t raw = value.raw();
  if (raw == 0) return value;
  // The magnitude, as an unsigned count (INT64_MIN has no positive int64).
  const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  const Extended x = Divide(magnitude, static_cast<uint32_t>(Currency::kScale));
  const Extended y = MultiplySmall(x, 100);
  const uint64_t cents = Truncate(AddHalf(y));
  // At most 92233720368547758 cents, so the count of ten-thousandths fits.
  const int64_t rounded = static_cast<int64_t>(cents) * 100;
  return Currency::FromRaw(raw < 0 ? -rounded : rounded);
}

}  // namespace ordal
