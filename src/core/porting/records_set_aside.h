#pragma once

#include <optional>

#include "records/record_table.h"

namespace ordal {

// The records of a table held aside while an import replaces them: the import starts on the
// emptied table, and a failed or cancelled import gets the earlier records back, in their
// stored order, under the index the table had.
class RecordsSetAside {
 public:
  RecordsSetAside() = default;
  RecordsSetAside(const RecordsSetAside&) = delete;
  RecordsSetAside& operator=(const RecordsSetAside&) = delete;

  // Moves every record out of the table; its fields and its index stay.
  void Take(RecordTable& table);
  // Puts the records back in place of whatever the table holds now.
  void Restore();
  bool Holds() const { return table_ != nullptr; }

 private:
  RecordTable* table_ = nullptr;
  RecordTable kept_;
  std::optional<IndexDef> index_;
  int currentRow_ = -1;
};

}  // namespace ordal
