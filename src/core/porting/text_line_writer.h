#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/file_format.h"

namespace ordal {

class RecordTable;

// The lines of a text export: a record's values in the order of the column map, each
// followed by the separator, then CR LF. Amount columns (金额, 成功金额, 原始金额) are written
// with exactly two decimals; a column the table lacks writes nothing, a carried one "0.00".
// Each value is scanned once, in the bytes appended.
class TextLineWriter {
 public:
  TextLineWriter(const RecordTable& table, const TFieldInfos& columns, char separator);

  // Appends the line of `row` (in the table's current order, from 0) to `out`. Throws
  // ConversionError for a value the line cannot carry back as it stands (not GBK text, a line
  // break, the separator), and for an empty amount, which has no number.
  void AppendLine(int row, QByteArray& out) const;

 private:
  enum class Write : uint8_t { Text, Amount, AmountField, Zero };
  struct Column {
    int field = -1;
    Write write = Write::Text;
    const QString* title = nullptr;
  };

  void checkWritable(const QByteArray& out, qsizetype start, int row, const Column& column) const;

  const RecordTable& table_;
  std::vector<Column> columns_;
  char separator_;
  // Per byte value: what a value's byte can mean for the line (see the .cpp).
  std::array<uint8_t, 256> classes_{};
};

}  // namespace ordal
