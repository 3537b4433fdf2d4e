/*
 * Collects imported records in a separate table with the document's fields, then appends them in
 * one call.
 */
#include "datafiles/staged_import.h"

namespace ordal {

StagedImport::StagedImport(const RecordTable& document) {
  for (int f = 0; f < document.FieldCount(); ++f) staging_.AddField(document.Field(f));
  staging_.Open();
}

void StagedImport::StoreInto(RecordTable& document, bool clearFirst) {
  ControlsDisabledScope quiet(&document);
  // A record still being edited is posted before others are appended.
  if (document.State() == TableState::Insert || document.State() == TableState::Edit)
    document.Post();
  if (clearFirst) document.Clear();
  document.AppendAllOf(staging_);
  staging_.Clear();
}

}  // namespace ordal
