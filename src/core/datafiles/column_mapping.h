#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ordal {

// How an import finds the program's columns in a file, given to the reader before it reads.
// FixedOrder is the program's own layout from the start column on; ByTitle takes each column
// from under its title in the file's heading row, whatever the order, with the clerk's choices
// (a profile, --map, the mapping step) before the usual synonyms.
class ColumnMapping {
 public:
  enum class Mode : uint8_t { FixedOrder, ByTitle };

  struct Choice {
    QString field;   // the program's title without its star: 户名, 证件号码
    QString source;  // the file's title, or its column letters ("H"); empty: no column
    bool operator==(const Choice&) const = default;
  };

  Mode mode = Mode::FixedOrder;
  // The heading row (line) of the file; 0 finds it in the first ten.
  int headingRow = 0;

  static ColumnMapping ByTitle() {
    ColumnMapping m;
    m.mode = Mode::ByTitle;
    return m;
  }
  bool IsByTitle() const { return mode == Mode::ByTitle; }

  // A later choice for the same field replaces the earlier one.
  void Choose(const QString& field, const QString& source);
  void Forget(const QString& field);
  std::optional<QString> SourceOf(const QString& field) const;
  const std::vector<Choice>& Choices() const { return choices_; }

  bool operator==(const ColumnMapping&) const = default;

 private:
  std::vector<Choice> choices_;
};

}  // namespace ordal
