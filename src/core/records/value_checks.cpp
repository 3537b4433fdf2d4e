#include "records/value_checks.h"

#include "config/settings.h"

namespace ordal {

namespace {

inline bool isLead(const GbkString& text, qsizetype i) {
  return IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
}

// The two-byte characters the name rule knows, as GBK.
constexpr char kIdeographicStop[] = "\xA1\xA3";  // 。
constexpr char kMiddleDot[] = "\xA1\xA4";        // ·
constexpr char kFullComma[] = "\xA3\xAC";        // ，
constexpr char kFullStop[] = "\xA3\xAE";         // ．

inline bool isPair(const GbkString& text, qsizetype i, const char* pair) {
  return text[i] == pair[0] && text[i + 1] == pair[1];
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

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
      out.append(account.constData() + i, 2);
      ++i;
      continue;
    }
    const char c = account[i];
    if (c == ' ' || c == '\\' || c == '-' || c == '/') continue;
    out.append(c);
  }
  return out;
}

GbkString NormaliseName(const GbkString& name, int fileKind) {
  const bool middleDots = fileKind == 3 && !name.isEmpty() && isLead(name, 0);
  // Most names hold no separator: hand them back without copying.
  bool changes = false;
  for (qsizetype i = 0; i < name.size() && !changes; ++i) {
    if (isLead(name, i)) {
      changes = isPair(name, i, kIdeographicStop) || isPair(name, i, kFullComma) ||
                isPair(name, i, kFullStop) || (!middleDots && isPair(name, i, kMiddleDot));
      ++i;
    } else {
      changes = name[i] == ',' || (middleDots && name[i] == '.');
    }
  }
  if (!changes) return name;
  GbkString out;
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
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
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
  return ContainsIgnoreCase(fieldName, QByteArrayLiteral("EACNBR")) && !IsAllDigits(text);
}

}  // namespace ordal
