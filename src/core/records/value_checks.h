#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "text/gbk.h"

namespace ordal {

// Checks and clean-ups of record values. Values are GBK byte strings as the records hold them;
// every rule works character by character, so a trail byte that looks like an ASCII sign is
// never taken for one.

// The account without its blanks, backslashes, hyphens and slashes.
GbkString CleanAccount(const GbkString& account);

// Separators in a name. For the batch kind (3) a Chinese name (one that begins with a
// two-byte character) gets the middle dot "·" in place of "。" "，" "．" "," and "."; every
// other name gets "." in place of "。" "·" "，" "．" and ",".
GbkString NormaliseName(const GbkString& name, int fileKind);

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

}  // namespace ordal
