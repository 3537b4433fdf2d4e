/*
 * Keeps the column choices in a list with at most one entry for a field. Choose, Forget and
 * SourceOf put the field name through the same FieldKey, so a choice is found again under the key
 * it was stored with.
 */
#include "datafiles/column_mapping.h"

#include <algorithm>

#include "porting/heading_synonyms.h"

namespace ordal {

void ColumnMapping::Choose(const QString& field, const QString& source) {
  const QString key = HeadingSynonyms::FieldKey(field);
  const QString value = source.trimmed();
  for (Choice& c : choices_) {
    // Replacing in place keeps the order of the choices, which operator== compares too.
    if (c.field == key) {
      c.source = value;
      return;
    }
  }
  choices_.push_back({key, value});
}

void ColumnMapping::Forget(const QString& field) {
  const QString key = HeadingSynonyms::FieldKey(field);
  std::erase_if(choices_, [&](const Choice& c) { return c.field == key; });
}

std::optional<QString> ColumnMapping::SourceOf(const QString& field) const {
  const QString key = HeadingSynonyms::FieldKey(field);
  for (const Choice& c : choices_)
    if (c.field == key) return c.source;
  // No choice was made; an empty string would instead be a choice of no column.
  return std::nullopt;
}

}  // namespace ordal
