/*
 * Turns a sort choice made of field names into an index on field positions, which holds for the
 * table's present fields only.
 */
#include "records/index_info.h"

namespace ordal {

std::optional<IndexDef> SortIndexOf(const RecordTable& table, const IndexInfo& info) {
  if (info.FirstField.isEmpty()) return std::nullopt;
  const int first = table.FieldIndex(info.FirstField);
  if (first < 0) return std::nullopt;
  IndexDef index;
  index.name = kSortIndexName;
  index.keys.push_back(IndexKey{first, info.FirstDescending});
  if (!info.SecondField.isEmpty()) {
    const int second = table.FieldIndex(info.SecondField);
    // Repeating the first field could not break any of its ties, so it adds no key.
    if (second >= 0 && second != first) {
      index.keys.push_back(IndexKey{second, info.SecondDescending});
    }
  }
  return index;
}

}  // namespace ordal
