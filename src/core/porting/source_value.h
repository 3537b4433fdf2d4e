#pragma once

#include <QString>

#include <cstdint>

namespace ordal {

// A value as the source holds it, before any rule.
struct SourceValue {
  enum class Kind : uint8_t {
    Empty,                // no cell / no value
    Text,                 // text as written (a text cell, a text line's value, a DBF text)
    Number,               // a number cell
    Date,                 // a number cell shown as a date or time: `number` is the serial day
    Boolean,              // text holds TRUE / FALSE
    Error,                // an error cell: text holds what Excel shows (#N/A ...)
    FormulaWithoutValue,  // a formula cell with no cached result
  };
  Kind kind = Kind::Empty;
  QString text;
  double number = 0;

  static SourceValue OfText(const QString& text) { return {Kind::Text, text, 0}; }
  static SourceValue OfNumber(double number) { return {Kind::Number, QString(), number}; }
  static SourceValue OfDate(double serial) { return {Kind::Date, QString(), serial}; }
  // How the value reads in a message (a number in its shortest exact form, a date as
  // yyyy-mm-dd).
  QString Shown() const;
};

}  // namespace ordal
