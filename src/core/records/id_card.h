#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

namespace ordal {

// The 18-character number of a Chinese resident identity card (GB 11643): six digits of the
// place, eight of the birth date yyyymmdd, three of the sequence (odd for men) and a check
// character computed MOD 11-2 over the first seventeen.

// The check character of the first seventeen characters ('0'-'9' or 'X'); a null QChar when
// they are not seventeen digits.
QChar IdCardCheckCharacter(QStringView first17);

enum class IdCardProblem {
  None,
  Characters,      // not seventeen digits and a digit or X
  BirthDate,       // no existing date, before 1900 or after `today`
  CheckCharacter,  // the last character is not the check character
};

// The first problem of an 18-character number in the order above (a lower-case x counts as
// X). A number of another length is not judged here: None.
IdCardProblem CheckIdCard18(QStringView number, const QDate& today);

// The text telling the person about the problem; empty for None.
QString IdCardProblemText(IdCardProblem problem);

}  // namespace ordal
