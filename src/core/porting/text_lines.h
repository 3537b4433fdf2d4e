#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace ordal {

// The lines of a text held in memory: CR LF, a lone LF and a lone CR each end a line, and the
// last line needs no end. An end-of-file byte 0x1A as the text's last byte is no part of it.
// The views point into the text, which must outlive them.
class TextLines {
 public:
  explicit TextLines(QByteArrayView text);

  // The number of lines, counted in one pass over the text.
  static int64_t Count(QByteArrayView text);

  bool AtEnd() const { return pos_ >= text_.size(); }
  QByteArrayView Next();

 private:
  QByteArrayView text_;
  qsizetype pos_ = 0;
  qsizetype lf_ = -1;  // the first LF at or after pos_ once searched (the size: none)
};

// Whether the bytes are GBK text: single bytes, and lead bytes 0x81-0xFE each followed by a
// trail byte 0x40-0xFE other than 0x7F (exactly what the GBK decoder accepts).
bool IsGbkText(QByteArrayView text);

// The first separator that stands at a character boundary, or -1. A trail byte may equal
// "|", so a byte search alone would cut a character in two.
qsizetype FindSeparator(QByteArrayView text, char separator);

// Whether a line break (CR or LF) stands in the text.
bool HasLineBreak(QByteArrayView text);

// Whether nothing but bytes of code 32 or below remain.
bool IsBlank(QByteArrayView text);

}  // namespace ordal
