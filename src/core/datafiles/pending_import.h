#pragma once

#include "datafiles/file_outcome.h"
#include "datafiles/staged_import.h"
#include "feedback/import_report.h"
#include "records/header_values.h"

namespace ordal {

// What an import read, before the document takes any of it: the staged records, the
// findings for the review, whether the document's records are to go first, and the header
// values the format announced. Document::Store takes it; dropping it changes nothing.
class PendingImport {
 public:
  explicit PendingImport(const RecordTable& document) : staged_(document) {}
  PendingImport(const PendingImport&) = delete;
  PendingImport& operator=(const PendingImport&) = delete;

  RecordTable& Table() { return staged_.Table(); }
  const RecordTable& Table() const { return staged_.Table(); }
  StagedImport& Staged() { return staged_; }

  FileOutcome Outcome;
  ImportReport Report;
  bool ClearExisting = false;
  bool HasHeader = false;  // the format announced header values (an empty set included)
  HeaderValues Header;

 private:
  StagedImport staged_;
};

}  // namespace ordal
