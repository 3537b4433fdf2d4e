#pragma once

#include <QString>
#include <QStringList>

namespace ordal {

// The titles under which payroll and HR systems export the program's columns. A heading
// matches a column when, normalised, it equals the column's own title or one of its usual
// synonyms. Gross pay (应发工资) is deliberately no synonym of 金额: only the net amount is paid.
class HeadingSynonyms {
 public:
  // A title as headings are compared: blanks and line breaks gone, the star of a required item
  // and a unit in brackets ("(元)") dropped, full-width brackets and letters as ASCII, Latin
  // letters in lower case, 帐 as 账.
  static QString Normalised(const QString& title);

  // The program's title of a column as profiles and --map name it: trimmed, without its star.
  static QString FieldKey(const QString& displayName);

  // The synonyms of a column of the kind, the column's own title first (normalised).
  static QStringList For(int kind, const QString& displayName);

  // Whether a file's heading names that column of the kind.
  static bool Matches(int kind, const QString& displayName, const QString& heading);
};

}  // namespace ordal
