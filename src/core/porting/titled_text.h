#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/file_format.h"
#include "porting/text_records.h"

namespace ordal {

// The records of a text file with a heading line, put into the order of the kind's map, so
// that the text import takes them as if the file had been written in the program's order.
class TitledText {
 public:
  // columnOf[k]: the file's column (from 1) of map entry k, 0 when it has none.
  TitledText(const FieldInfos& map, std::vector<int> columnOf);

  // The record's values in map order (entries the table lacks left out, as the text import
  // skips them); a value the file lacks is empty. A fault of the record's quoting stays
  // with its value, which goes to the end when no entry takes it.
  TextRecord InMapOrder(const TextRecord& record) const;
  // The name cell of a total row (合计, 总计, 小计): the name column, or the first filled
  // value when the name is empty.
  std::optional<QString> TotalWordOf(const TextRecord& record) const;
  // The value under the entry of the amount field, nullopt when there is none.
  std::optional<QString> AmountOf(const TextRecord& record, int amountField) const;

 private:
  const TextValue* valueIn(const TextRecord& record, int column) const;

  std::vector<int> columns_;  // per taken entry
  std::vector<int> fields_;
  int nameColumn_ = 0;
};

}  // namespace ordal
