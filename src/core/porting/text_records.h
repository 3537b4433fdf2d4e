#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace ordal {

// One value of a text record, as the record holds it (quotes removed), with its place in
// the text (quotes included).
struct TextValue {
  QString text;
  qsizetype from = 0;
  qsizetype to = 0;
};

// The values of one record and the lines it stands on.
struct TextRecord {
  int line = 0;   // the line it starts on, from 1
  int lines = 1;  // the lines it spans (more than one when a quoted value holds line breaks)
  QList<TextValue> values;
  QString fault;        // a fault of its quotes, empty when none
  int faultValue = -1;  // the value the fault concerns
};

// The records of a decoded text. CR LF, a lone LF and a lone CR each end a line; the last
// line needs no end.
// - Plain (the program's own text files): one record per line; every character of code 32 or
//   below but the separator goes from both ends of the line, so that empty values at either
//   end keep their places; the values are the texts between separators, quotes included.
// - Quoted (CSV as RFC 4180 has it): a value that begins with a double quote, blanks before
//   it aside, runs to its closing quote and may hold separators and line breaks; a doubled
//   quote inside stands for one. A quote inside an unquoted value is an ordinary character.
class TextRecords {
 public:
  enum class Quoting : uint8_t { Plain, Quoted };

  TextRecords(const QString& text, QChar separator, Quoting quoting);

  // The number of lines, as the records count them.
  static int64_t LineCount(const QString& text);

  bool AtEnd() const { return pos_ >= text_.size(); }
  TextRecord Next();

 private:
  TextRecord nextPlain();
  TextRecord nextQuoted();
  // The end of the line from `from`: the first CR or LF, or the end of the text.
  qsizetype lineEnd(qsizetype from) const;
  // Past the line break at `at` (CR LF counts as one); `at` when none stands there.
  qsizetype pastBreak(qsizetype at) const;

  const QString& text_;
  QChar separator_;
  Quoting quoting_;
  qsizetype pos_ = 0;
  int line_ = 1;
  qsizetype lastValues_ = 0;  // the most values of a record so far, to reserve for the next
};

}  // namespace ordal
