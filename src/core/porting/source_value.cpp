/*
 * Renders a source value for messages, choosing the form by its kind.
 */
#include "porting/source_value.h"

#include <QDate>

#include <cmath>

#include "porting/excel_sheet.h"

namespace ordal {

namespace {

QString serialShown(double serial) {
  // Serial 45292.75 reads 2024-01-01, its time dropped by floor; 0.5, a time without a day, falls
  // below 1 and reads as a number. 2958465 is 9999-12-31, the last day shown.
  if (std::isfinite(serial) && serial >= 1 && serial < 2958466) {
    const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
    return date.toString(QStringLiteral("yyyy-MM-dd"));
  }
  return NumberText(serial);
}

}  // namespace

QString SourceValue::Shown() const {
  switch (kind) {
    case Kind::Empty:
      return QString();
    case Kind::Number:
      return NumberText(number);
    case Kind::Date:
      return serialShown(number);
    case Kind::Text:
    case Kind::Boolean:
    case Kind::Error:
    case Kind::FormulaWithoutValue:
      return text;
  }
  return text;
}

}  // namespace ordal
