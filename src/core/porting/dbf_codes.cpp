/*
 * Translates account numbers between the old DBF form and the system's own, and bank error codes
 * into GBK text. The rules go by byte length, so an account of an unlisted length passes through,
 * apart from cutting and trimming on export.
 */
#include "porting/dbf_codes.h"

#include <QString>

#include "text/gbk.h"

namespace ordal {

namespace {

bool isAscii(const QByteArray& text) {
  for (const char c : text)
    if (uchar(c) >= 0x80) return false;
  return true;
}

QByteArray currencySuffix(const QByteArray& code) {
  if (code == "10") return QByteArrayLiteral("01");
  if (code == "21") return QByteArrayLiteral("02");
  if (code == "32") return QByteArrayLiteral("03");
  if (code == "65") return QByteArrayLiteral("06");
  // An unlisted or empty currency code adds no suffix.
  return QByteArray();
}

}  // namespace

QByteArray OldDbfAccountToData(const QByteArray& account) {
  // "1234567801" becomes "12345678", while "1234567805" stays whole.
  if (account.size() == 10) {
    const QByteArray suffix = account.right(2);
    if (suffix == "01" || suffix == "02" || suffix == "03" || suffix == "06")
      return account.left(8);
  }
  if (account.size() == 18) return CutToWidth(account, 16);
  return account;
}

QByteArray DataAccountToOldDbf(const QByteArray& account, const QByteArray& currencyCode) {
  // The length rules below apply to the trimmed text, so padding does not affect them.
  const QByteArray cut = TrimText(CutToWidth(account, 25));
  if (!isAscii(cut)) return cut;
  // "000012345678" with currency 21 becomes "1234567802".
  if (cut.size() == 12) return cut.right(8) + currencySuffix(currencyCode);
  if (cut.size() == 15 && cut.startsWith("80")) return cut.right(10);
  if (cut.size() == 16) return cut + currencySuffix(currencyCode);
  return cut;
}

QByteArray BankErrorText(const QByteArray& code) {
  static const struct {
    const char* code;
    const char* text;
  } texts[] = {{"A", "A: 账号不存在"},
               {"B", "B: 透支"},
               {"C", "C: 关户"},
               {"Z", "Z: 来盘金额不大于零"},
               {"E", "E: 其他"}};
  for (const auto& t : texts)
    if (code == t.code) return ToGbk(QString::fromUtf8(t.text));
  return code;
}

}  // namespace ordal
