#pragma once

#include <QByteArray>

#include <optional>

#include "records/record_table.h"

namespace ordal {

// A document's sort choice: up to two fields by name, each ascending or descending. An empty
// first field means the natural order.
struct IndexInfo {
  QByteArray FirstField;
  bool FirstDescending = false;
  QByteArray SecondField;
  bool SecondDescending = false;

  bool operator==(const IndexInfo&) const = default;
};

// The name of the index a sort choice builds.
inline constexpr char kSortIndexName[] = "MyIndex";

// The index "MyIndex" for the choice, or nullopt for the natural order (no first field, or a
// first field the table does not have). A second field the table lacks is left out.
std::optional<IndexDef> SortIndexOf(const RecordTable& table, const IndexInfo& info);

}  // namespace ordal
