#pragma once

#include <QByteArray>

namespace ordal {

// A number's text with the blanks around it taken off and its optional "+" or "-" read: the
// digits start at `at`.
struct SignedText {
  QByteArray text;
  qsizetype at = 0;
  bool negative = false;
};

SignedText ReadSign(const QByteArray& input);

}  // namespace ordal
