#pragma once

#include <QByteArray>

namespace ordal {

// The account of an old-version data record as the system keeps it: the old version stored
// some accounts with a two-digit currency suffix. Ten characters ending in 01, 02, 03 or 06
// lose the suffix; eighteen characters keep their first sixteen.
QByteArray OldDbfAccountToData(const QByteArray& account);

// The account as an old-version table stores it: cut to 25 bytes and trimmed; twelve
// characters keep their last eight, fifteen beginning with 80 their last ten. With a
// currency code (10, 21, 32, 65) the twelve-character form and a sixteen-character account
// get the old suffix (01, 02, 03, 06). An account holding other than ASCII stays as it is.
QByteArray DataAccountToOldDbf(const QByteArray& account, const QByteArray& currencyCode);

// The error text of a failed record for the bank's code: "B" -> "B: 透支"; an unknown code
// stands for itself.
QByteArray BankErrorText(const QByteArray& code);

}  // namespace ordal
