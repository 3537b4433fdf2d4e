/*
 * Gives a line edit's text once it holds a digit, otherwise nothing.
 */
#include "widgets/masked_text.h"

#include <QLineEdit>

namespace ordal {

QString ShownMaskedText(const QLineEdit* edit) {
  QString text = edit->text();
  for (const QChar c : text)
    if (c.isDigit()) return text;
  return QString();
}

}  // namespace ordal
