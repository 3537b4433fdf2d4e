#include "widgets/date_mask_edit.h"

namespace ordal {

namespace {
constexpr int kDateWidth = 110;
}  // namespace

DateMaskEdit::DateMaskEdit(QWidget* parent) : QLineEdit(parent) {
  setInputMask(QStringLiteral("0000/00/00;_"));
  setFixedWidth(kDateWidth);
}

QString DateMaskEdit::Digits() const {
  QString digits;
  for (QChar c : text())
    if (c >= u'0' && c <= u'9') digits += c;
  return digits;
}

void DateMaskEdit::SetDigits(const QString& digits) {
  const QString d = digits.trimmed();
  if (d.size() == 8)
    setText(d.left(4) + u'/' + d.mid(4, 2) + u'/' + d.mid(6, 2));
  else
    setText(d);
}

}  // namespace ordal
