#pragma once

#include <vector>

namespace ordal {

class RecordTable;

// One return table during an answer: the record it is on and which records are used.
struct KovraReturnCursor {
  explicit KovraReturnCursor(RecordTable* table = nullptr);
  RecordTable* Table;
  std::vector<bool> Used;
  int Row = 0;
  int Count() const;
  bool OnRecord() const { return Row >= 0 && Row < Count(); }
  void Restart();  // first record, no record used
};

}  // namespace ordal
