#include "datafiles/staged_import.h"

namespace ordal {

StagedImport::StagedImport(const RecordTable& document) {
  for (int f = 0; f < document.FieldCount(); ++f) staging_.AddField(document.Field(f));
  staging_.Open();
}

void StagedImport::StoreInto(RecordTable& document, bool clearFirst) {
  ControlsDisabledScope quiet(&document);
  if (document.State() == TableState::Insert || document.State() == TableState::Edit)
    document.Post();
  if (clearFirst) document.Clear();
  const int fields = staging_.FieldCount();
  const int count = staging_.RecordCount();
  for (int row = 0; row < count; ++row) {
    document.Append();
    for (int f = 0; f < fields; ++f) {
      if (staging_.IsNullAt(row, f)) continue;
      switch (staging_.Field(f).type) {
        case FieldType::Text:
          document.SetAsText(f, staging_.TextAt(row, f));
          break;
        case FieldType::Currency:
          document.SetAsCurrency(f, staging_.CurrencyAt(row, f));
          break;
        case FieldType::Integer:
          document.SetAsInteger(f, staging_.IntegerAt(row, f));
          break;
      }
    }
    document.Post();
  }
  staging_.Clear();
}

}  // namespace ordal
