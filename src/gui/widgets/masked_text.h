#pragma once

#include <QString>

class QLineEdit;

namespace ordal {

// The value a masked box shows, as a report prints it: the digits with the mask's separators,
// without the placeholders; empty when no digit is filled in (rather than a lone "/" or "//").
QString ShownMaskedText(const QLineEdit* edit);

}  // namespace ordal
