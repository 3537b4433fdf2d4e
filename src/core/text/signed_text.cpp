/*
 * Trims first, then reads at most one sign: " -5" gives "-5", at 1, negative.
 */
#include "text/signed_text.h"

#include "text/gbk.h"

namespace ordal {

SignedText ReadSign(const QByteArray& input) {
  SignedText s{TrimText(input)};
  if (!s.text.isEmpty() && (s.text[0] == '+' || s.text[0] == '-')) {
    s.negative = s.text[0] == '-';
    s.at = 1;
  }
  return s;
}

}  // namespace ordal
