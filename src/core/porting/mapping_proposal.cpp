/*
 * Gathers what is needed to propose a column mapping for a file before it is imported: preview
 * rows, the column map, the heading found and a stored profile that suits it. For fills these in
 * that order, since the heading search needs rows and map, and the profile lookup needs a heading.
 * FitsFixedOrder then tells whether the file can be read by column position alone.
 */
#include "porting/mapping_proposal.h"

#include "datafiles/column_map.h"
#include "datafiles/column_mapping.h"
#include "porting/excel_batch_rules.h"
#include "porting/heading_synonyms.h"
#include "porting/import_profile_store.h"
#include "porting/mapped_columns.h"
#include "porting/source_rows.h"
#include "records/file_kind.h"

namespace ordal {

MappingProposal MappingProposal::For(const QString& fileName, char separator, int kind,
                                     const RecordTable& table, const ImportProfileStore& store) {
  MappingProposal p;
  p.kind = kind;
  p.workbook = SourceRows::IsWorkbook(fileName);
  BuildColumnMap(table, kind, false, p.map);
  p.rows = SourceRows::OfFile(fileName, separator, kPreviewRows);
  // Only the top rows are searched for a heading; the minimum keeps the range valid for a shorter
  // file.
  const std::vector<QStringList> top(
      p.rows.begin(),
      p.rows.begin() + std::min<qsizetype>(HeadingRow::kSearchedRows, qsizetype(p.rows.size())));
  p.heading = HeadingRow::Find(top, kind, p.map);
  if (p.heading) p.profile = store.Proposed(kind, *p.heading);
  return p;
}

// A row whose cells are all blank gives no heading, even if it exists.
std::optional<HeadingRow> MappingProposal::HeadingAt(int row) const {
  std::optional<HeadingRow> h = HeadingRow::At(rows, row);
  if (!h) return std::nullopt;
  for (const QString& cell : h->titles)
    if (!cell.trimmed().isEmpty()) return h;
  return std::nullopt;
}

bool MappingProposal::FitsFixedOrder(int startRow, int startCol) const {
  if (!heading) return true;
  // The heading must stand directly above the first data row: startRow 2 needs it in row 1. A
  // proposed profile also rules the fixed order out.
  if (profile || heading->row != startRow - 1) return false;
  if (kind == kBatchData) {
    auto title = [&](int offset) {
      const int c = startCol + offset;
      return c >= 1 && c <= heading->titles.size() ? heading->titles[c - 1].trimmed() : QString();
    };
    // A title at offset 14 with none at 15 is accepted without comparing names; with startCol 1
    // these are columns 15 and 16.
    if (!title(14).isEmpty() && title(15).isEmpty()) return true;
    if (map.size() < size_t(kBatchTemplateColumns)) return false;
    // The template's name has to contain the file's title, not the reverse, so a title may leave
    // out a star or a note.
    for (int k = 0; k < kBatchTemplateColumns; ++k)
      if (title(k).isEmpty() || !map[size_t(k)].DisplayName.trimmed().contains(title(k)))
        return false;
    return true;
  }
  const MappedColumns mapped =
      MappedColumns::Resolve(ColumnMapping::ByTitle(), kind, map, *heading);
  if (!mapped.IsFixedOrder(startCol)) return false;
  // For a text file a synonym is not enough, even in the right position; a workbook passes with
  // one.
  if (!workbook) {
    for (size_t k = 0; k < map.size(); ++k) {
      const int c = mapped.columnOf[k];
      if (c > 0 && HeadingSynonyms::Normalised(heading->titles[c - 1]) !=
                       HeadingSynonyms::Normalised(HeadingSynonyms::FieldKey(map[k].DisplayName)))
        return false;
    }
  }
  return true;
}

}  // namespace ordal
