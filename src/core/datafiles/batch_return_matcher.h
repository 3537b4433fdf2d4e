#pragma once

#include <QString>

#include <cstdint>

namespace ordal {

class Progress;
class RecordTable;

// Puts the records of a batch return (succeeded and failed tables) into the order of the
// batch data table, matching (XCLTNAM, XCTFIDC) to (zCltNam, zCtfIdc) exactly. Each return
// record serves one data record, in the return's order; records that no data record names
// are left out. Linear: the return records are indexed by their pair once.
class BatchReturnMatcher {
 public:
  BatchReturnMatcher(const RecordTable& data, const RecordTable& succeeded,
                     const RecordTable& failed);
  ~BatchReturnMatcher();
  BatchReturnMatcher(const BatchReturnMatcher&) = delete;
  BatchReturnMatcher& operator=(const BatchReturnMatcher&) = delete;

  // Appends the matched records to the two new tables (of the return layouts). Returns
  // kStatusOk, kStatusFailed (a data record without counterpart: its message is on the
  // status line and in FailMessage) or kStatusCancelled. Reports the records to progress.
  uint8_t Match(RecordTable& newSucceeded, RecordTable& newFailed, Progress& progress);

  QString FailMessage;

 private:
  struct Index;
  const RecordTable& data_;
  const RecordTable& succeeded_;
  const RecordTable& failed_;
};

}  // namespace ordal
