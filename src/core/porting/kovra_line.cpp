#include "porting/kovra_line.h"

namespace ordal {

namespace {

bool isLead(char c) { return uchar(c) >= 0x81 && uchar(c) <= 0xFE; }
bool isTrail(char c) { return uchar(c) >= 0x40 && uchar(c) <= 0xFE && uchar(c) != 0x7F; }
bool isBlankOrControl(char c) { return uchar(c) <= ' '; }

// The byte after the character at `i`: a lead byte takes its trail byte with it. A quote, a
// blank or a control character is never a trail byte, so a stray lead byte before one cannot
// swallow it and run the value on into the next.
qsizetype nextChar(QByteArrayView text, qsizetype i) {
  return (isLead(text[i]) && i + 1 < text.size() && isTrail(text[i + 1])) ? i + 2 : i + 1;
}

bool needsQuotes(const QByteArray& value) {
  const QByteArrayView v(value);
  for (qsizetype i = 0; i < v.size(); i = nextChar(v, i)) {
    if (isBlankOrControl(v[i]) || v[i] == '"' || v[i] == '|') return true;
    // A lead byte at the end would take the bar after it for its trail byte.
    if (i + 1 == v.size() && isLead(v[i])) return true;
  }
  return false;
}

}  // namespace

QList<QByteArray> SplitKovraLine(QByteArrayView line) {
  QList<QByteArray> values;
  const qsizetype n = line.size();
  qsizetype i = 0;
  while (i < n && isBlankOrControl(line[i])) ++i;
  while (i < n) {
    QByteArray value;
    if (line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            value.append('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        const qsizetype next = nextChar(line, i);
        value.append(line.sliced(i, next - i));
        i = next;
      }
    } else {
      const qsizetype begin = i;
      while (i < n && !isBlankOrControl(line[i]) && line[i] != '|') i = nextChar(line, i);
      value = line.sliced(begin, i - begin).toByteArray();
    }
    values.append(value);
    while (i < n && isBlankOrControl(line[i])) ++i;
    if (i < n && line[i] == '|') {
      if (i + 1 == n) values.append(QByteArray());
      ++i;
      while (i < n && isBlankOrControl(line[i])) ++i;
    }
  }
  return values;
}

QByteArray JoinKovraLine(const QList<QByteArray>& values) {
  QByteArray line;
  for (qsizetype k = 0; k < values.size(); ++k) {
    if (k > 0) line.append('|');
    const QByteArray& value = values[k];
    if (needsQuotes(value)) {
      line.append('"');
      for (char c : value) {
        if (c == '"') line.append('"');
        line.append(c);
      }
      line.append('"');
    } else {
      line.append(value);
    }
  }
  return line;
}

}  // namespace ordal
