#pragma once

#include <QByteArray>
#include <QList>

namespace ordal {

// A file's header: lines name=value in file order, GBK bytes. A line without "=" is kept as
// it stands (it has a name and an empty value).
class HeaderValues {
 public:
  HeaderValues() = default;

  const QList<QByteArray>& Lines() const { return lines_; }
  void AddLine(const QByteArray& line) { lines_.append(line); }
  void Clear() { lines_.clear(); }
  bool IsEmpty() const { return lines_.isEmpty(); }
  int Count() const { return static_cast<int>(lines_.size()); }

  // The value of the first line of that name (compared exactly); empty when none.
  QByteArray Value(const QByteArray& name) const;
  bool Has(const QByteArray& name) const;
  // Replaces the value of the first line of that name, or appends name=value.
  void SetValue(const QByteArray& name, const QByteArray& value);

  static QByteArray NameOf(const QByteArray& line);
  static QByteArray ValueOf(const QByteArray& line);

  bool operator==(const HeaderValues&) const = default;

 private:
  QList<QByteArray> lines_;
};

}  // namespace ordal
