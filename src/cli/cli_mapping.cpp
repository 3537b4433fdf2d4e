/*
 * Carries the title-based import options from the command line into a ColumnMapping and, on
 * request, into a stored profile. Take checks what it can without a file and removes the options
 * from the argument list. Build runs once the kind and its record table are known, since only then
 * can a --map field be checked. SaveIfAsked takes a finished mapping and resolves it against the
 * source's heading row before storing it.
 */
#include "cli_mapping.h"

#include "cli_commands.h"
#include "datafiles/column_map.h"
#include "datafiles/file_format.h"
#include "porting/heading_row.h"
#include "porting/heading_synonyms.h"
#include "porting/import_profile.h"
#include "porting/import_profile_store.h"
#include "porting/mapped_columns.h"
#include "porting/mapping_proposal.h"
#include "records/record_table.h"

namespace ordal::cli {

MappingOptions MappingOptions::Take(QStringList& args) {
  MappingOptions o;
  o.byTitle_ = TakeFlag(args, QStringLiteral("--by-title"));
  o.profile_ = TakeOption(args, QStringLiteral("--profile"));
  while (const std::optional<QString> map = TakeOption(args, QStringLiteral("--map"))) {
    // The '=' must stand at index 1 or later: 户名=姓名 has it at 2, while =姓名 (0) and a text without
    // one (-1) are refused.
    if (map->indexOf(u'=') <= 0)
      throw UsageError(QStringLiteral("--map takes FIELD=COLUMN, e.g. --map 户名=姓名"));
    o.maps_.append(*map);
  }
  if (const std::optional<QString> row = TakeOption(args, QStringLiteral("--heading-row"))) {
    bool ok = false;
    o.headingRow_ = row->toInt(&ok);
    if (!ok || o.headingRow_ < 1 || o.headingRow_ > HeadingRow::kSearchedRows)
      throw UsageError(QStringLiteral("--heading-row takes a whole number from 1 to 10"));
  }
  o.save_ = TakeOption(args, QStringLiteral("--save-profile"));
  if (o.save_) {
    if (const std::optional<QString> refusal = ImportProfileStore::NameRefusal(*o.save_))
      throw UsageError(QStringLiteral("--save-profile: ") + *refusal);
  }
  return o;
}

ColumnMapping MappingOptions::Build(uint8_t kind, const RecordTable& table) const {
  ColumnMapping mapping = ColumnMapping::ByTitle();
  if (profile_) {
    QString error;
    const std::optional<ImportProfile> profile = ImportProfileStore().Load(kind, *profile_, &error);
    if (!profile) throw OrdalError(error);
    mapping = profile->mapping;
  }
  // Zero stands for "not given", so a profile's own row survives unless --heading-row replaces it.
  if (headingRow_) mapping.headingRow = headingRow_;
  FieldInfos map;
  BuildColumnMap(table, kind, false, map);
  for (const QString& m : maps_) {
    // The first '=' splits the text, so a column title may itself contain one: A=B=C gives field A
    // and column B=C.
    const qsizetype eq = m.indexOf(u'=');
    const QString field = HeadingSynonyms::FieldKey(m.left(eq));
    bool known = false;
    for (const FieldInfo& info : map)
      known =
          known || (info.FieldIndex >= 0 && HeadingSynonyms::FieldKey(info.DisplayName) == field);
    if (!known)
      throw UsageError(
          QStringLiteral("--map: %1 has no field %2").arg(ImportProfile::KindWord(kind), field));
    mapping.Choose(field, m.mid(eq + 1));
  }
  return mapping;
}

void MappingOptions::SaveIfAsked(const QString& source, char separator, uint8_t kind,
                                 const RecordTable& table, const ColumnMapping& mapping) const {
  if (!save_) return;
  const ImportProfileStore store;
  const MappingProposal proposal = MappingProposal::For(source, separator, kind, table, store);
  // A row number in the mapping wins over the row the proposal found by itself; with no heading,
  // nothing is stored.
  const std::optional<HeadingRow> heading =
      mapping.headingRow > 0 ? proposal.HeadingAt(mapping.headingRow) : proposal.heading;
  if (!heading) throw OrdalError(QStringLiteral("文件中找不到标题行，无法保存导入方案."));
  const MappedColumns mapped = MappedColumns::Resolve(mapping, kind, proposal.map, *heading);
  ImportProfile profile;
  profile.name = *save_;
  profile.kind = kind;
  profile.mapping = mapped.AsChoices(proposal.map, *heading, mapping.headingRow);
  QString error;
  if (!store.Save(profile, &error)) throw OrdalError(error);
}

}  // namespace ordal::cli
