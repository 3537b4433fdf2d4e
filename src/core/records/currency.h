#pragma once

#include <QByteArray>
#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace ordal {

// A signed fixed-point amount: a 64-bit count of ten-thousandths of the unit.
class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t tenThousandths) { return Currency(tenThousandths); }
  static constexpr Currency FromUnits(int64_t units) { return Currency(units * kScale); }

  constexpr int64_t raw() const { return raw_; }

  // Plain decimal text (optional sign, digits, optional fraction, blanks around allowed).
  // Digits beyond the fourth decimal round to the nearest ten-thousandth, ties to even.
  static std::optional<Currency> TryParse(const QByteArray& text);
  // The same; throws ConversionError naming the text.
  static Currency Parse(const QByteArray& text);

  // The form the data files store: 100, 1234.5, 0.01, -3.25.
  QByteArray ToText() const;
  // Display format "#,##0.00": 1,234,567.50; halves of the last shown digit away from zero.
  QString ToDisplay() const;
  // Exactly two decimals without separators (the %f of the messages).
  QString ToFixed2() const;
  // The text of ToFixed2() appended to `out` (it is ASCII), without a string in between.
  void AppendFixed2(QByteArray& out) const;
  // The same bytes written at `out`, which has room for kFixed2Bytes; returns their end.
  char* PutFixed2(char* out) const;
  static constexpr int kFixed2Bytes = 24;

  double ToDouble() const { return static_cast<double>(raw_) / kScale; }

  // Files treat an amount below 0.001 in absolute value as zero.
  constexpr bool IsNegligible() const { return raw_ > -10 && raw_ < 10; }

  constexpr Currency operator-() const { return Currency(-raw_); }
  constexpr Currency operator+(Currency o) const { return Currency(raw_ + o.raw_); }
  constexpr Currency operator-(Currency o) const { return Currency(raw_ - o.raw_); }
  constexpr Currency& operator+=(Currency o) {
    raw_ += o.raw_;
    return *this;
  }
  constexpr Currency& operator-=(Currency o) {
    raw_ -= o.raw_;
    return *this;
  }
  constexpr auto operator<=>(const Currency&) const = default;

 private:
  constexpr explicit Currency(int64_t raw) : raw_(raw) {}
  int64_t raw_ = 0;
};

// a + b for the totals of amounts read from a file: a sum outside the currency range throws
// ConversionError instead of wrapping round.
Currency CheckedSum(Currency a, Currency b);

// A number with exactly two decimals and thousands separators (the %n of the messages).
QString FormatThousands2(Currency value);

}  // namespace ordal
