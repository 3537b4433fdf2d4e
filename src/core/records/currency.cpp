/*
 * Converts amounts between text and a signed 64-bit count of ten-thousandths without going through
 * floating point. TryParse reads digits into an unsigned magnitude and applies the sign last, and
 * Parse wraps it to throw instead of returning nullopt. Output works on the magnitude too: ToText
 * keeps up to four decimals, while the two-decimal forms share roundMagnitude, so they agree on
 * every rounding. PutFixed2 is the form without a QString, and AppendFixed2 goes through it.
 */
#include "records/currency.h"

#include <array>
#include <cstring>
#include <limits>

#include "text/conversion_error.h"
#include "text/gbk.h"
#include "text/signed_text.h"

namespace ordal {

namespace {

constexpr uint64_t kMaxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// Rounds |raw| to a multiple of `unit` (a power of ten), halves away from zero.
uint64_t roundMagnitude(uint64_t mag, uint64_t unit) {
  const uint64_t rest = mag % unit;
  uint64_t base = mag - rest;
  // With unit 100, raw 123450 (12.345) leaves rest 50, and 50 * 2 reaches 100, so it becomes
  // 123500 (12.35).
  if (rest * 2 >= unit) base += unit;
  return base;
}

QString groupThousands(uint64_t whole) {
  QString digits = QString::number(whole);
  QString out;
  const int n = int(digits.size());  // at most 20 digits
  for (int i = 0; i < n; ++i) {
    // A comma goes where the digits still to come are a multiple of three: for 1234567, before i =
    // 1 (six left) and i = 4 (three left).
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += digits[i];
  }
  return out;
}

QString twoDecimals(int64_t raw, bool grouped) {
  const bool negative = raw < 0;
  // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude has no
  // positive int64_t.
  const uint64_t mag = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
  const uint64_t cents = roundMagnitude(mag, 100) / 100;
  const uint64_t whole = cents / 100;
  const uint64_t frac = cents % 100;
  QString text = grouped ? groupThousands(whole) : QString::number(whole);
  text += QLatin1Char('.');
  if (frac < 10) text += QLatin1Char('0');
  text += QString::number(frac);
  // The sign is decided after rounding, so raw -49 gives "0.00" and not "-0.00".
  if (negative && cents != 0) text.prepend(QLatin1Char('-'));
  return text;
}

}  // namespace

std::optional<Currency> Currency::TryParse(const QByteArray& input) {
  const SignedText sign = ReadSign(input);
  const QByteArray& text = sign.text;
  const bool negative = sign.negative;
  qsizetype i = sign.at;
  uint64_t whole = 0;
  int wholeDigits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++wholeDigits) {
    whole = whole * 10 + uint64_t(text[i] - '0');
    // Tested after each digit, so the next whole * 10 cannot overflow however long the input is,
    // and neither can the scaling by kScale below.
    if (whole > kMaxMagnitude / kScale) return std::nullopt;
  }
  uint64_t frac = 0;  // in ten-thousandths
  int fracDigits = 0;
  bool roundUp = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    int firstDropped = -1;
    bool droppedRest = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fracDigits) {
      const int d = text[i] - '0';
      if (fracDigits < 4) {
        frac = frac * 10 + uint64_t(d);
      } else if (fracDigits == 4) {
        firstDropped = d;
      } else if (d != 0) {
        droppedRest = true;
      }
    }
    // Pads a short fraction to four places: ".5" reads 5 and becomes 5000.
    for (int k = fracDigits; k < 4; ++k) frac *= 10;
    // An exact half goes to the even neighbour: 0.00005 stays 0, 0.00015 becomes 2
    // ten-thousandths, and 0.000051 rounds up because a nonzero digit follows the 5.
    if (firstDropped > 5 || (firstDropped == 5 && (droppedRest || (frac & 1)))) roundUp = true;
  }
  // Anything left unread refuses the text. One digit on either side of the point is enough, so
  // "5." and ".5" pass but "." does not.
  if (i != text.size() || wholeDigits + fracDigits == 0) return std::nullopt;
  // Adding the rounding to the total lets it carry into the whole part: 1.99995 gives 10000 + 9999
  // + 1 = 20000, which is 2.
  uint64_t mag = whole * uint64_t(kScale) + frac + (roundUp ? 1 : 0);
  if (mag > kMaxMagnitude) return std::nullopt;
  const int64_t raw = negative ? -int64_t(mag) : int64_t(mag);
  return Currency(raw);
}

Currency Currency::Parse(const QByteArray& text) {
  std::optional<Currency> c = TryParse(text);
  if (!c) {
    throw ConversionError(
        QStringLiteral("“%1”不是有效的金额.").arg(FromGbk(CutToWidth(text, 120))));
  }
  return *c;
}

QByteArray Currency::ToText() const {
  const bool negative = raw_ < 0;
  const uint64_t mag = negative ? uint64_t(0) - uint64_t(raw_) : uint64_t(raw_);
  // Built from the end in one buffer: every amount of an import passes here.
  char digits[32];
  char* end = digits + sizeof digits;
  char* p = end;
  uint64_t frac = mag % kScale;
  if (frac != 0) {
    int places = 4;
    // Trailing zeros are dropped while places keeps the leading ones: raw 100 has frac 1 and
    // places 2, written as "01" after the point. The loop ends because frac is not zero.
    while (frac % 10 == 0) {
      frac /= 10;
      --places;
    }
    for (int i = 0; i < places; ++i) {
      *--p = char('0' + frac % 10);
      frac /= 10;
    }
    *--p = '.';
  }
  uint64_t whole = mag / kScale;
  // Runs at least once, so an amount below one still gets its "0" before the point.
  do {
    *--p = char('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative) *--p = '-';
  return QByteArray(p, qsizetype(end - p));
}

QString Currency::ToDisplay() const { return twoDecimals(raw_, true); }

QString Currency::ToFixed2() const { return twoDecimals(raw_, false); }

namespace {

// "00" "01" ... "99": two digits a division, for the exports that write an amount per record.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * size_t(i)] = char('0' + i / 10);
    pairs[2 * size_t(i) + 1] = char('0' + i % 10);
  }
  return pairs;
}();

// Writes the decimal digits of `v` to end at `p`; returns where they begin.
template <typename Unsigned>
char* putDigits(char* p, Unsigned v) {
  // Takes pairs from the right: 12345 writes 45, then 23, and the single 1 is left for the code
  // below.
  while (v >= 100) {
    const auto pair = size_t(v % 100) * 2;
    v /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs.data() + pair, 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs.data() + size_t(v) * 2, 2);
  } else {
    *--p = char('0' + v);
  }
  return p;
}

}  // namespace

char* Currency::PutFixed2(char* out) const {
  const bool negative = raw_ < 0;
  const uint64_t mag = negative ? uint64_t(0) - uint64_t(raw_) : uint64_t(raw_);
  const uint64_t cents = roundMagnitude(mag, 100) / 100;
  // Even the longest amount fits: 15 whole digits, the point, two decimals and a sign make 19
  // bytes.
  char digits[kFixed2Bytes];
  char* const end = digits + sizeof digits;
  std::memcpy(end - 2, kDigitPairs.data() + size_t(cents % 100) * 2, 2);
  end[-3] = '.';
  const uint64_t whole = cents / 100;
  // Most of the work is division, so a whole part that fits 32 bits uses the narrower instance.
  char* p = whole <= UINT32_MAX ? putDigits(end - 3, uint32_t(whole)) : putDigits(end - 3, whole);
  if (negative && cents != 0) *--p = '-';
  const size_t n = size_t(end - p);
  std::memcpy(out, p, n);
  return out + n;
}

void Currency::AppendFixed2(QByteArray& out) const {
  char bytes[kFixed2Bytes];
  out.append(bytes, qsizetype(PutFixed2(bytes) - bytes));
}

Currency CheckedSum(Currency a, Currency b) {
  int64_t sum = 0;
  // The plain operator+ has no such check, so totals that may leave the range have to come through
  // here.
  if (__builtin_add_overflow(a.raw(), b.raw(), &sum))
    throw ConversionError(QStringLiteral("金额合计超出范围."));
  return Currency::FromRaw(sum);
}

QString FormatThousands2(Currency value) { return value.ToDisplay(); }

}  // namespace ordal
