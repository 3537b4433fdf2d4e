#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/file_format.h"

namespace ordal {

class RecordTable;

// The lines of a text export: a record's values in the order of the column map, each
// followed by the separator, then CR LF. Amount columns (金额, 成功金额, 原始金额) are written
// with exactly two decimals; a column the table lacks writes nothing, a carried one "0.00".
// A line is measured first, then written straight into the caller's buffer; the texts are read
// where the table keeps them and each value is scanned once. One writer serves one thread.
class TextLineWriter {
 public:
  TextLineWriter(const RecordTable& table, const FieldInfos& columns, char separator);

  // Takes `row` (in the table's current order, from 0) as the line Put writes next and
  // returns the most bytes that line can take.
  size_t Measure(int row);
  // Writes the line measured last at `at`, which has room for what Measure returned; returns
  // the end of the line. Throws ConversionError for a value the line cannot carry back as it
  // stands (not GBK text, a line break, the separator), and for an empty amount, which has
  // no number.
  char* Put(char* at);
  // Measure and Put at the end of `out`.
  void AppendLine(int row, QByteArray& out);

 private:
  enum class Write : uint8_t { Text, StoredText, Amount, AmountField, Zero };
  struct Column {
    int field = -1;
    Write write = Write::Text;
    const QString* title = nullptr;
  };

  char* putText(char* at, QByteArrayView value, const Column& column) const;
  void checkWritable(QByteArrayView value, const Column& column) const;

  const RecordTable& table_;
  std::vector<Column> columns_;
  std::vector<int> storedTexts_;  // the fields of the StoredText columns, a column each
  size_t fixedBytes_ = 0;         // of a line, besides its stored texts
  char separator_;
  int row_ = -1;
  std::vector<QByteArrayView> views_;  // the texts of row_, by field
  // Per byte value: what a value's byte can mean for the line (see the .cpp).
  std::array<uint8_t, 256> classes_{};
};

}  // namespace ordal
