#include "porting/text_lines.h"

#include <cstring>

#include "text/gbk.h"

namespace ordal {

namespace {

constexpr bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The length of the character at i: 2 for a lead byte with its trail byte, else 1.
inline qsizetype charLength(QByteArrayView text, qsizetype i) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (!IsGbkLeadByte(b) || i + 1 >= text.size()) return 1;
  return isTrailByte(static_cast<unsigned char>(text[i + 1])) ? 2 : 1;
}

// The end-of-file byte of old editors ends the text.
QByteArrayView withoutEndMark(QByteArrayView text) {
  return text.endsWith('\x1A') ? text.chopped(1) : text;
}

}  // namespace

TextLines::TextLines(QByteArrayView text) : text_(withoutEndMark(text)) {}

int64_t TextLines::Count(QByteArrayView text) {
  text = withoutEndMark(text);
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto find = [end](const char* from, char c) {
    // An empty view may have no data at all, and memchr wants a real pointer.
    if (from >= end) return end;
    const void* hit = std::memchr(from, c, size_t(end - from));
    return hit ? static_cast<const char*>(hit) : end;
  };
  // Each search runs again only once its last hit is behind: one pass whatever ends the lines.
  const char* lf = find(p, '\n');
  const char* cr = find(p, '\r');
  int64_t lines = 0;
  while (p < end) {
    if (lf < p) lf = find(p, '\n');
    if (cr < p) cr = find(p, '\r');
    const char* stop = lf < cr ? lf : cr;
    ++lines;
    if (stop == end) break;
    p = stop + 1;
    if (*stop == '\r' && p < end && *p == '\n') ++p;
  }
  return lines;
}

QByteArrayView TextLines::Next() {
  const qsizetype start = pos_;
  const qsizetype n = text_.size();
  // The next LF, found again only once it is behind, then a CR before it: library searches,
  // and one pass over the text whatever ends its lines.
  qsizetype i = n;
  if (start < n) {
    const char* const data = text_.data();
    if (lf_ < start) {
      const void* lf = std::memchr(data + start, '\n', size_t(n - start));
      lf_ = lf ? static_cast<const char*>(lf) - data : n;
    }
    const void* cr = std::memchr(data + start, '\r', size_t(lf_ - start));
    i = cr ? static_cast<const char*>(cr) - data : lf_;
  }
  const QByteArrayView line = text_.sliced(start, i - start);
  if (i < n) {
    if (text_[i] == '\r' && i + 1 < n && text_[i + 1] == '\n') ++i;
    ++i;
  }
  pos_ = i;
  return line;
}

bool IsGbkText(QByteArrayView text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) continue;
    if (!IsGbkLeadByte(b)) continue;  // 0x80 and 0xFF stand alone
    if (i + 1 >= n || !isTrailByte(static_cast<unsigned char>(text[i + 1]))) return false;
    ++i;
  }
  return true;
}

qsizetype FindSeparator(QByteArrayView text, char separator) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; i += charLength(text, i)) {
    if (text[i] == separator) return i;
  }
  return -1;
}

bool HasLineBreak(QByteArrayView text) {
  // CR and LF are never trail bytes, so a byte search is exact.
  return text.contains('\r') || text.contains('\n');
}

bool IsBlank(QByteArrayView text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

}  // namespace ordal
