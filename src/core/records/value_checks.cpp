/*
 * Checks and rewrites record values in two forms. The account and name functions walk GBK bytes
 * with isLead and step over both bytes of a pair, so only true single bytes are compared with
 * ASCII signs. The readers of typed amounts and dates first bring blanks into one form through
 * NormaliseBlanks and then parse strictly: whatever is left over after the amount or date refuses
 * the whole text. ReadAmountText and ReadPlainAmountText differ only in how they clean the input
 * and share readAmount. No state is kept between calls.
 */
#include "records/value_checks.h"

#include <QDate>

#include <cmath>
#include <cstdint>
#include <limits>

#include "config/settings.h"

namespace ordal {

namespace {

// A lead byte cut off at the end of the text does not count, so it is handled as a single byte and
// callers may read text[i + 1] whenever this is true.
inline bool isLead(QByteArrayView text, qsizetype i) {
  return IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
}

// The two-byte characters the name rule knows, as GBK.
constexpr char kIdeographicStop[] = "\xA1\xA3";  // 。
constexpr char kMiddleDot[] = "\xA1\xA4";        // ·
constexpr char kFullComma[] = "\xA3\xAC";        // ，
constexpr char kFullStop[] = "\xA3\xAE";         // ．

// Reads two bytes without a bounds check: call it only after isLead was true for the same i.
inline bool isPair(QByteArrayView text, qsizetype i, const char* pair) {
  return text[i] == pair[0] && text[i + 1] == pair[1];
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Expects digits only; IsValidDateText checks that first. For "20240229", from 4 and count 2 give
// 2.
int digitsValue(QByteArrayView text, qsizetype from, qsizetype count) {
  int v = 0;
  for (qsizetype i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
  return v;
}

}  // namespace

GbkString CleanAccount(const GbkString& account) {
  GbkString out;
  out.reserve(account.size());
  for (qsizetype i = 0; i < account.size(); ++i) {
    if (isLead(account, i)) {
      // Both bytes go over together, because the trail byte of a GBK character can be 0x5C and
      // would be dropped as a backslash by the test below.
      out.append(account.constData() + i, 2);
      ++i;
      continue;
    }
    const char c = account[i];
    if (c == ' ' || c == '\\' || c == '-' || c == '/') continue;
    out.append(c);
  }
  // A control character the signs stood before would be taken for a blank when the account
  // is read again: it goes now, so that a cleaned account stays as it is.
  return TrimText(out);
}

bool NameNeedsNormalising(QByteArrayView name, int fileKind) {
  // The first character alone decides the style for the whole name. NormaliseName makes the same
  // test and returns the name untouched when this function says false, so the two must stay in
  // step.
  const bool middleDots = fileKind == 3 && !name.isEmpty() && isLead(name, 0);
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (isLead(name, i)) {
      if (isPair(name, i, kIdeographicStop) || isPair(name, i, kFullComma) ||
          isPair(name, i, kFullStop) || (!middleDots && isPair(name, i, kMiddleDot)))
        return true;
      ++i;
    } else if (name[i] == ',' || (middleDots && name[i] == '.')) {
      return true;
    }
  }
  return false;
}

GbkString NormaliseName(const GbkString& name, int fileKind) {
  const bool middleDots = fileKind == 3 && !name.isEmpty() && isLead(name, 0);
  // Most names hold no separator: hand them back without copying.
  if (!NameNeedsNormalising(name, fileKind)) return name;
  GbkString out;
  // A one-byte sign grows to two bytes in the middle-dot style; the extra 8 bytes leave room for
  // eight of them before the buffer has to grow.
  out.reserve(name.size() + (middleDots ? 8 : 0));
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (isLead(name, i)) {
      const bool separator = isPair(name, i, kIdeographicStop) || isPair(name, i, kFullComma) ||
                             isPair(name, i, kFullStop);
      if (middleDots) {
        out.append(separator ? kMiddleDot : name.constData() + i, 2);
      } else if (separator || isPair(name, i, kMiddleDot)) {
        out.append('.');
      } else {
        out.append(name.constData() + i, 2);
      }
      ++i;
      continue;
    }
    const char c = name[i];
    if (middleDots && (c == ',' || c == '.')) {
      out.append(kMiddleDot, 2);
    } else if (!middleDots && c == ',') {
      out.append('.');
    } else {
      out.append(c);
    }
  }
  return out;
}

bool IsAllDigits(QByteArrayView text) {
  // Only blanks at the end are forgiven: "12 " passes, " 12" and "1 2" do not, and a text of
  // blanks alone counts as empty and passes.
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  for (qsizetype i = 0; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

bool IsValidDateText(QByteArrayView text) {
  if (text.isEmpty() || text == "00000000") return true;
  // Exactly eight digits: a shorter text would otherwise read as a date and be stored as a
  // number that is none.
  if (text.size() != 8) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const int year = digitsValue(text, 0, 4);
  const int month = digitsValue(text, 4, 2);
  const int day = digitsValue(text, 6, 2);
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be known to lie in 1 to 12 before it indexes kDays.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  // For 20230229 the last day is 28 and the date is refused; for 20240229 it is 29 and the date
  // passes.
  const int last = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  return day <= last;
}

bool IsAcceptedEmail(const GbkString& address) {
  for (const QByteArray& rejected : Settings::RejectedEmails()) {
    if (EqualsIgnoreCase(address, rejected)) return false;
  }
  return true;
}

bool IsAccountCellRed(const QByteArray& fieldName, QByteArrayView text) {
  // An empty or blank account passes IsAllDigits and is therefore not red.
  return ContainsIgnoreCase(fieldName, QByteArrayLiteral("EACNBR")) && !IsAllDigits(text);
}

namespace {

// The code point at i and how many code units it takes (a lone surrogate stands for itself).
char32_t codePointAt(const QString& text, qsizetype i, qsizetype* units) {
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    *units = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  *units = 1;
  return c.unicode();
}

}  // namespace

QString NormaliseBlanks(const QString& text) {
  QString out = text;
  // QChar::isSpace also covers tabs and line breaks, so "a\tb" becomes "a b".
  for (QChar& c : out)
    if (c.unicode() != u' ' && c.isSpace()) c = u' ';
  return TrimText(out);
}

std::optional<QString> FirstNonGbkCharacter(const QString& text) {
  bool ascii = true;
  for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
  // The whole text is converted once first; only a failure pays for the search character by
  // character.
  if (ascii || TryToGbk(text)) return std::nullopt;
  for (qsizetype i = 0; i < text.size();) {
    qsizetype units = 1;
    const char32_t u = codePointAt(text, i, &units);
    const QString character = text.mid(i, units);
    if (!TryToGbk(character)) {
      // The code is padded to four digits but never cut: U+E9 shows as 00E9, while 1F600 keeps its
      // five.
      return QStringLiteral("%1 (U+%2)")
          .arg(character, QString::number(uint(u), 16).toUpper().rightJustified(4, u'0'));
    }
    i += units;
  }
  return std::nullopt;
}

QString NonGbkMessage(const QString& character) {
  return QStringLiteral("包含GBK无法表示的字符 %1").arg(character);
}

namespace {

// The amount of a text already freed of blanks at its ends and of full-width forms; `r`
// brings what the clean-up found. Text is QStringView or QLatin1StringView.
template <typename Text>
AmountReading readAmount(Text text, AmountReading r) {
  const auto at = [&text](qsizetype k) { return QChar(text[k]); };
  qsizetype i = 0;
  const qsizetype n = text.size();
  // Each sign is taken at most once, so "-¥5" and "¥-5" both read. In "--5" the second hyphen ends
  // the loop, no digit follows, and the leftover check refuses the text.
  bool negative = false, signSeen = false, currencySeen = false;
  // Sign and currency sign in either order, blanks between them and the digits.
  for (;;) {
    while (i < n && at(i) == u' ') ++i;
    if (i >= n) break;
    const QChar c = at(i);
    if (!signSeen && (c == u'-' || c == u'+')) {
      negative = c == u'-';
      signSeen = true;
      ++i;
    } else if (!currencySeen && (c == QChar(0xFFE5) || c == QChar(0x00A5))) {
      // U+FFE5 lies above the range that ReadAmountText folds to ASCII, so it arrives here in its
      // full-width form.
      currencySeen = true;
      r.reformatted = true;
      ++i;
    } else {
      break;
    }
  }
  constexpr uint64_t kMaxUnits =
      uint64_t(std::numeric_limits<int64_t>::max()) / uint64_t(Currency::kScale);
  uint64_t units = 0;
  int wholeDigits = 0;
  int groupDigits = 0;  // digits since the last separator
  bool grouped = false;
  for (; i < n; ++i) {
    const QChar c = at(i);
    if (c >= u'0' && c <= u'9') {
      units = units * 10 + uint64_t(c.unicode() - u'0');
      // Testing after each digit stops an overlong number before units can wrap. This and the
      // other early returns leave ok false, though reformatted may already be set.
      if (units > kMaxUnits) return r;
      ++wholeDigits;
      ++groupDigits;
    } else if (c == u',') {
      // The first group has one to three digits, every later one exactly three.
      if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3)) return r;
      grouped = true;
      groupDigits = 0;
      r.reformatted = true;
    } else {
      break;
    }
  }
  // No separator follows the last group, so it is checked here: "1,50" ends with groupDigits 2 and
  // is refused, "1,234.56" with 3 is fine.
  if (grouped && groupDigits != 3) return r;
  int cents = 0;
  int fracDigits = 0;
  bool roundUp = false;
  if (i < n && at(i) == u'.') {
    for (++i; i < n && at(i) >= u'0' && at(i) <= u'9'; ++i, ++fracDigits) {
      const int d = at(i).unicode() - u'0';
      if (fracDigits < 2) {
        cents = cents * 10 + d;
      } else {
        // Only the third decimal decides the rounding; later ones merely set rounded. So 0.1249
        // becomes 0.12 and is not first raised to 0.125 and then to 0.13.
        if (fracDigits == 2) roundUp = d >= 5;
        if (d != 0) r.rounded = true;
      }
    }
  }
  // Refuses leftovers such as a letter or a second point, and texts without any digit such as "-"
  // or ".". Both ".5" and "5." are accepted.
  if (i != n || wholeDigits + fracDigits == 0) return r;
  // A single decimal counts tenths: the 5 of "0.5" becomes 50 hundredths.
  if (fracDigits == 1) cents *= 10;
  // Working in hundredths lets the rounding carry into the units: 1.995 gives 100 + 99 + 1 = 200,
  // which is 2.00.
  uint64_t hundredths = units * 100 + uint64_t(cents) + (roundUp ? 1 : 0);
  // The limit on units does not cover the cents and the carry, so the multiplication by 100 needs
  // its own test.
  if (hundredths > uint64_t(std::numeric_limits<int64_t>::max()) / 100) return r;
  const int64_t raw = int64_t(hundredths * 100);
  // The sign comes last, after rounding the magnitude, which sends halves away from zero: "-1.005"
  // gives 101 hundredths and raw -10100.
  r.amount = Currency::FromRaw(negative ? -raw : raw);
  r.ok = true;
  return r;
}

}  // namespace

AmountReading ReadAmountText(const QString& input) {
  AmountReading r;
  QString text = NormaliseBlanks(input);
  // Full-width forms as an input method types them.
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) {
      // The full-width block runs parallel to ASCII at a distance of 0xFEE0: U+FF11 becomes
      // U+0031, the digit 1.
      c = QChar(char16_t(u - 0xFEE0));
      r.reformatted = true;
    } else if (u == 0x2212) {  // the minus sign
      c = u'-';
      r.reformatted = true;
    }
  }
  return readAmount(QStringView(text), r);
}

AmountReading ReadPlainAmountText(QByteArrayView text) {
  // Of printable ASCII only the blank is a blank, and no full-width form can stand.
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // The view refers to the caller's bytes and reads them as Latin-1. A byte 0xA5 would pass for
  // the yen sign, which is why the text must be printable ASCII.
  return readAmount(QLatin1StringView(text.data() + b, e - b), AmountReading{});
}

namespace {

// The number of up to `maxDigits` ASCII digits at i; -1 when there is none.
int readNumber(const QString& t, qsizetype& i, int maxDigits) {
  // Moves i past the digits it takes. Stopping at maxDigits keeps v small and leaves a surplus
  // digit where the caller expects a separator, so "2024-123-01" is refused.
  const qsizetype from = i;
  int v = 0;
  while (i < t.size() && i - from < maxDigits && t[i] >= u'0' && t[i] <= u'9')
    v = v * 10 + (t[i++].unicode() - u'0');
  return i == from ? -1 : v;
}

std::optional<QString> dateDigits(int year, int month, int day) {
  const QDate date(year, month, day);
  if (year < 1 || year > 9999 || !date.isValid()) return std::nullopt;
  return date.toString(QStringLiteral("yyyyMMdd"));
}

}  // namespace

std::optional<QString> ReadDateText(const QString& input) {
  QString t = NormaliseBlanks(input);
  // A midnight time, as spreadsheets and databases append it, says nothing more.
  for (const QLatin1String midnight : {QLatin1String(" 00:00:00"), QLatin1String(" 0:00:00"),
                                       QLatin1String(" 00:00"), QLatin1String(" 0:00")}) {
    // Each ending begins with a blank, so " 10:00" is not mistaken for " 0:00"; a date with such a
    // time keeps it and fails the leftover check at the end.
    if (t.endsWith(midnight)) {
      t.chop(midnight.size());
      break;
    }
  }
  bool digits = t.size() == 8;
  for (const QChar c : t) digits = digits && c >= u'0' && c <= u'9';
  // Eight bare digits have to be settled here, since the path below would take the fifth digit for
  // a separator and refuse.
  if (digits) return dateDigits(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
  qsizetype i = 0;
  const qsizetype yearFrom = i;
  const int year = readNumber(t, i, 4);
  if (year < 0 || i - yearFrom != 4 || i >= t.size()) return std::nullopt;
  const QChar separator = t[i];
  const bool chinese = separator == u'年';
  if (!chinese && separator != u'-' && separator != u'/' && separator != u'.') return std::nullopt;
  ++i;
  const int month = readNumber(t, i, 2);
  if (month < 0 || i >= t.size()) return std::nullopt;
  // The second separator must match the first: "2024-02/01" is no date.
  if (t[i] != (chinese ? QChar(u'月') : separator)) return std::nullopt;
  ++i;
  const int day = readNumber(t, i, 2);
  if (day < 0) return std::nullopt;
  if (chinese && i < t.size() && (t[i] == u'日' || t[i] == u'号')) ++i;
  if (i != t.size()) return std::nullopt;
  return dateDigits(year, month, day);
}

std::optional<QString> SerialDateText(double serial) {
  // Serial 61 is 1 March 1900 and 2958465 is 31 December 9999. The upper bound is exclusive so
  // that a time on that last day still passes.
  if (!std::isfinite(serial) || serial < 61 || serial >= 2958466) return std::nullopt;
  const qint64 days = qint64(std::floor(serial));
  return QDate(1899, 12, 30).addDays(days).toString(QStringLiteral("yyyyMMdd"));
}

std::optional<QString> IntegerCellDigits(double number) {
  // Below 1e15 a double holds integers exactly, and the cast to qint64 stays in range. Negative
  // integers pass and keep their sign.
  if (!std::isfinite(number) || std::fabs(number) >= 1e15 || std::trunc(number) != number)
    return std::nullopt;
  return QString::number(qint64(number));
}

QString AmountNotPositiveMessage() { return QStringLiteral("金额必须大于0."); }

QString NotAnAmountMessage(const QString& text) {
  return QStringLiteral("\"%1\" 不是有效的金额.").arg(text);
}

QString RefusedCharactersMessage(const QStringList& characters) {
  return QStringLiteral("输入的内容") + NonGbkMessage(characters.join(QStringLiteral("、"))) +
         QStringLiteral("，文件不能保存，已拒绝输入.");
}

}  // namespace ordal
