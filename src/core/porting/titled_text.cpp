/*
 * Translates records from the file's column order into the order of the map. For the map entries
 * that have a field, the constructor keeps the file column in columns_ and the field in fields_;
 * both grow together, so index j means the same entry in each. InMapOrder and AmountOf look values
 * up that way, while TotalWordOf goes by the name column.
 */
#include "porting/titled_text.h"

#include "datafiles/column_map.h"
#include "porting/total_rows.h"
#include "text/gbk.h"

namespace ordal {

TitledText::TitledText(const FieldInfos& map, std::vector<int> columnOf) {
  for (size_t k = 0; k < map.size(); ++k) {
    if (map[k].FieldIndex == -1) continue;
    const int column = k < columnOf.size() ? columnOf[k] : 0;
    columns_.push_back(column);
    fields_.push_back(map[k].FieldIndex);
    const QString title = TrimText(map[k].DisplayName);
    // Column 0 leaves the search open, so a later entry with such a title can still give the name
    // column.
    if (!nameColumn_ && (title == QStringLiteral("户名") || title == QStringLiteral("客户姓名*")))
      nameColumn_ = column;
  }
}

const TextValue* TitledText::valueIn(const TextRecord& record, int column) const {
  return column >= 1 && column <= record.values.size() ? &record.values[column - 1] : nullptr;
}

TextRecord TitledText::InMapOrder(const TextRecord& record) const {
  TextRecord out;
  out.line = record.line;
  out.lines = record.lines;
  out.fault = record.fault;
  for (size_t j = 0; j < columns_.size(); ++j) {
    const TextValue* value = valueIn(record, columns_[j]);
    out.values.append(value ? *value : TextValue{});
    // Columns count from 1 and faultValue from 0, so fault 2 belongs to column 3. Without the
    // fault test, the -1 of a record with no fault would match column 0, which means no column.
    if (!record.fault.isEmpty() && columns_[j] == record.faultValue + 1) out.faultValue = int(j);
  }
  if (!record.fault.isEmpty() && out.faultValue < 0) {
    const TextValue* value = valueIn(record, record.faultValue + 1);
    out.values.append(value ? *value : TextValue{});
    out.faultValue = int(out.values.size() - 1);
  }
  return out;
}

std::optional<QString> TitledText::TotalWordOf(const TextRecord& record) const {
  if (const TextValue* name = valueIn(record, nameColumn_)) {
    if (TotalRows::IsTotalWord(name->text)) return name->text;
    if (!TrimText(name->text).isEmpty()) return std::nullopt;
  }
  // The first filled value decides; a total word further along makes no total row.
  for (const TextValue& v : record.values) {
    if (TrimText(v.text).isEmpty()) continue;
    if (TotalRows::IsTotalWord(v.text)) return v.text;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QString> TitledText::AmountOf(const TextRecord& record, int amountField) const {
  for (size_t j = 0; j < fields_.size(); ++j)
    if (fields_[j] == amountField && amountField >= 0)
      if (const TextValue* value = valueIn(record, columns_[j])) return value->text;
  return std::nullopt;
}

}  // namespace ordal
