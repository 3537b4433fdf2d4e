#pragma once

#include "records/record_table.h"

namespace ordal {

// The table an import reads into before anything of the document changes: the document's
// fields, empty. Storing it is the only step that touches the document.
class StagedImport {
 public:
  explicit StagedImport(const RecordTable& document);
  StagedImport(const StagedImport&) = delete;
  StagedImport& operator=(const StagedImport&) = delete;

  RecordTable& Table() { return staging_; }
  const RecordTable& Table() const { return staging_; }

  // Appends the staged records to `document` in their read order; with clearFirst the
  // document's own records go first. The staging table is empty afterwards.
  void StoreInto(RecordTable& document, bool clearFirst);

 private:
  RecordTable staging_;
};

}  // namespace ordal
