/*
 * Cuts a decoded text into records one call at a time, by the plain or by the quoted rule. Each
 * call to Next starts at pos_ and leaves it past the record's line break, with line_ one beyond
 * the record's last line, so a caller asks AtEnd before each call. The text is held by reference
 * and must outlive the reader. LineCount applies the same rule for line breaks without building
 * records.
 */
#include "porting/text_records.h"

#include <algorithm>

namespace ordal {

namespace {

bool isBreak(QChar c) { return c == u'\r' || c == u'\n'; }

}  // namespace

TextRecords::TextRecords(const QString& text, QChar separator, Quoting quoting)
    : text_(text), separator_(separator), quoting_(quoting) {}

int64_t TextRecords::LineCount(const QString& text) {
  const qsizetype n = text.size();
  int64_t lines = 0;
  qsizetype i = 0;
  // One turn takes one line with its break: "a\r\n\r\nb" gives 3, "a\n" gives 1 and an empty text
  // 0.
  while (i < n) {
    while (i < n && !isBreak(text[i])) ++i;
    ++lines;
    if (i < n) {
      if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      ++i;
    }
  }
  return lines;
}

qsizetype TextRecords::lineEnd(qsizetype from) const {
  const qsizetype n = text_.size();
  while (from < n && !isBreak(text_[from])) ++from;
  return from;
}

qsizetype TextRecords::pastBreak(qsizetype at) const {
  const qsizetype n = text_.size();
  if (at >= n || !isBreak(text_[at])) return at;
  if (text_[at] == u'\r' && at + 1 < n && text_[at + 1] == u'\n') return at + 2;
  return at + 1;
}

TextRecord TextRecords::Next() { return quoting_ == Quoting::Plain ? nextPlain() : nextQuoted(); }

TextRecord TextRecords::nextPlain() {
  TextRecord record;
  record.line = line_;
  const qsizetype end = lineEnd(pos_);
  // A tab separator is itself below 32 and must survive: with it, "\ta\t" gives an empty value,
  // "a" and another empty value.
  const auto trimmed = [this](QChar c) { return c.unicode() <= 32 && c != separator_; };
  qsizetype b = pos_, e = end;
  while (e > b && trimmed(text_[e - 1])) --e;
  while (b < e && trimmed(text_[b])) ++b;
  // A blank line gives a record without values, where the quoted rule gives one empty value.
  if (b < e) {
    record.values.reserve(lastValues_);
    qsizetype from = b;
    while (true) {
      qsizetype to = from;
      while (to < e && text_[to] != separator_) ++to;
      record.values.append(TextValue{text_.sliced(from, to - from), from, to});
      if (to >= e) break;
      from = to + 1;
    }
  }
  pos_ = pastBreak(end);
  ++line_;
  lastValues_ = std::max(lastValues_, record.values.size());
  return record;
}

TextRecord TextRecords::nextQuoted() {
  TextRecord record;
  record.line = line_;
  const qsizetype n = text_.size();
  const auto blank = [this](QChar c) { return (c == u' ' || c == u'\t') && c != separator_; };
  qsizetype i = pos_;
  while (true) {
    const qsizetype from = i;
    qsizetype k = i;
    while (k < n && blank(text_[k])) ++k;
    TextValue value;
    value.from = from;
    if (k < n && text_[k] == u'"') {
      ++k;
      bool closed = false;
      while (k < n) {
        const qsizetype quote = text_.indexOf(u'"', k);
        const qsizetype stop = quote < 0 ? n : quote;
        // A CR before an LF is left to the LF, so that the pair counts once.
        for (qsizetype c = k; c < stop; ++c) {
          if (text_[c] == u'\n' || (text_[c] == u'\r' && (c + 1 >= n || text_[c + 1] != u'\n')))
            ++line_;
        }
        value.text += QStringView(text_).sliced(k, stop - k);
        if (quote < 0) {
          k = n;
          break;
        }
        // For "a""b" the first piece is a, the doubled quote adds one quote, and the search goes
        // on at b.
        if (quote + 1 < n && text_[quote + 1] == u'"') {
          value.text += u'"';
          k = quote + 2;
          continue;
        }
        k = quote + 1;
        closed = true;
        break;
      }
      if (!closed) {
        // A line break that ends the text starts no line.
        if (isBreak(text_[n - 1])) --line_;
        record.fault = QStringLiteral("引号没有结束，其后直到文件末尾的内容都成了这个值");
        record.faultValue = int(record.values.size());
      } else {
        while (k < n && blank(text_[k])) ++k;
        if (k < n && text_[k] != separator_ && !isBreak(text_[k])) {
          // Text after the closing quote: the value is shown as written.
          while (k < n && text_[k] != separator_ && !isBreak(text_[k])) ++k;
          // An earlier fault of the record stands here; an unclosed quote found later overwrites
          // it.
          if (record.fault.isEmpty()) {
            record.fault = QStringLiteral("引号结束后、分隔符之前还有其他字符");
            record.faultValue = int(record.values.size());
          }
          value.text = text_.sliced(from, k - from);
        }
      }
    } else {
      while (k < n && text_[k] != separator_ && !isBreak(text_[k])) ++k;
      value.text = text_.sliced(from, k - from);
    }
    value.to = k;
    record.values.append(value);
    i = k;
    // A separator at the very end still opens a value: "a," gives "a" and an empty one.
    if (i < n && text_[i] == separator_) {
      ++i;
      continue;
    }
    break;
  }
  pos_ = pastBreak(i);
  // So far line_ has moved only by the breaks inside quotes, so the span is taken before it steps
  // on.
  record.lines = line_ - record.line + 1;
  ++line_;
  return record;
}

}  // namespace ordal
