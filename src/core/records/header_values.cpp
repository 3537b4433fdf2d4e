/*
 * Treats each header line as a name and a value split at the first "=", and searches the lines in
 * order, so only the first of several equal names is read or replaced.
 */
#include "records/header_values.h"

namespace ordal {

QByteArray HeaderValues::NameOf(const QByteArray& line) {
  const qsizetype eq = line.indexOf('=');
  return eq < 0 ? line : line.left(eq);
}

QByteArray HeaderValues::ValueOf(const QByteArray& line) {
  const qsizetype eq = line.indexOf('=');
  // A value may hold "=" itself: "A=b=c" gives "b=c".
  return eq < 0 ? QByteArray() : line.mid(eq + 1);
}

QByteArray HeaderValues::Value(const QByteArray& name) const {
  for (const QByteArray& line : lines_)
    if (NameOf(line) == name) return ValueOf(line);
  return {};
}

bool HeaderValues::Has(const QByteArray& name) const {
  for (const QByteArray& line : lines_)
    if (NameOf(line) == name) return true;
  return false;
}

void HeaderValues::SetValue(const QByteArray& name, const QByteArray& value) {
  for (QByteArray& line : lines_) {
    if (NameOf(line) == name) {
      // Overwriting in place keeps the line's position in the file order.
      line = name + '=' + value;
      return;
    }
  }
  lines_.append(name + '=' + value);
}

}  // namespace ordal
