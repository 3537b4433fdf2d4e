#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

#include "records/currency.h"
#include "text/gbk.h"

namespace ordal {

// Checks and clean-ups of record values. Values are GBK byte strings as the records hold them;
// every rule works character by character, so a trail byte that looks like an ASCII sign is
// never taken for one.

// The account without its blanks, backslashes, hyphens and slashes, and without what reads as
// blank at its ends once they are gone.
GbkString CleanAccount(const GbkString& account);

// Separators in a name. For the batch kind (3) a Chinese name (one that begins with a
// two-byte character) gets the middle dot "·" in place of "。" "，" "．" "," and "."; every
// other name gets "." in place of "。" "·" "，" "．" and ",".
GbkString NormaliseName(const GbkString& name, int fileKind);
// Whether NormaliseName changes the name.
bool NameNeedsNormalising(QByteArrayView name, int fileKind);

// Digits 0-9 only once trailing blanks are removed; true for an empty text.
bool IsAllDigits(QByteArrayView text);

// Empty and "00000000" (no date) are valid; otherwise eight digits yyyymmdd of an existing
// calendar date.
bool IsValidDateText(QByteArrayView text);

// False for one of the deployment's rejected placeholder addresses (Settings::RejectedEmails,
// compared without regard to case). Throws OrdalError when the settings cannot be read.
bool IsAcceptedEmail(const GbkString& address);

// Whether a grid cell shows its text in red: an account column (field name containing
// "EACNBR", any case) whose text is not all digits.
bool IsAccountCellRed(const QByteArray& fieldName, QByteArrayView text);

// --- values as people type or paste them (Unicode, before they become GBK) ---

// Blanks as people paste them: the no-break space U+00A0, the ideographic space U+3000 and
// the other Unicode spaces become an ASCII blank; the text is then trimmed.
QString NormaliseBlanks(const QString& text);

// The first character of `text` that GBK cannot hold, with its code ("😀 (U+1F600)");
// nullopt when every character has a GBK form.
std::optional<QString> FirstNonGbkCharacter(const QString& text);
// "包含GBK无法表示的字符 😀 (U+1F600)"
QString NonGbkMessage(const QString& character);
// What a record dialog says when it refuses such characters as they are typed or pasted;
// each character as FirstNonGbkCharacter names it.
QString RefusedCharactersMessage(const QStringList& characters);

// An amount as people write it: "1,234.56", "￥1,200.00", "¥1200", full-width digits, a
// leading minus. Rounded once, halves away from zero, from the decimal as written.
// Thousands separators must group by three, so that "1,50" is no amount at all rather than
// a hundred times too much.
struct AmountReading {
  bool ok = false;
  Currency amount;           // rounded to two decimals
  bool rounded = false;      // digits other than 0 stood after the second decimal
  bool reformatted = false;  // separators, a currency sign or full-width digits were read
};
AmountReading ReadAmountText(const QString& text);
// The same reading of printable ASCII (bytes 32-126 only), without a string in between.
AmountReading ReadPlainAmountText(QByteArrayView text);

// A date as written, as yyyymmdd: "20240201", "2024-02-01", "2024/2/1", "2024.02.01",
// "2024年2月1日" (a time of 00:00 or 00:00:00 may follow); nullopt unless it is a real
// calendar date of the years 1 to 9999.
std::optional<QString> ReadDateText(const QString& text);
// An Excel serial day (days since 30 December 1899; a time of day is dropped) as yyyymmdd;
// nullopt outside 1900-03-01 .. 9999-12-31 (the serials before March 1900 count a 29 February
// 1900 that never was).
std::optional<QString> SerialDateText(double serial);

// The digits of a number cell for a text field: an integer below 10^15 in its exact digits;
// nullopt for a larger one, whose digits a number cell cannot hold, and for a fraction.
std::optional<QString> IntegerCellDigits(double number);

// The message of an amount that is not positive in payroll and withholding.
QString AmountNotPositiveMessage();
// The message of an amount box whose text is no amount: "\"abc\" 不是有效的金额."
QString NotAnAmountMessage(const QString& text);

}  // namespace ordal
