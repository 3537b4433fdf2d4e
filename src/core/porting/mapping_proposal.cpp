#include "porting/mapping_proposal.h"

#include "porting/column_mapping.h"
#include "porting/excel_batch_rules.h"
#include "porting/import_profile_store.h"
#include "porting/mapped_columns.h"
#include "porting/source_rows.h"
#include "records/file_kind.h"

namespace ordal {

MappingProposal MappingProposal::For(const QString& fileName, char separator, int kind,
                                     const RecordTable& table, const ImportProfileStore& store) {
  MappingProposal p;
  p.kind = kind;
  BuildColumnMap(table, kind, false, p.map);
  p.rows = SourceRows::OfFile(fileName, separator, kPreviewRows);
  const std::vector<QStringList> top(
      p.rows.begin(),
      p.rows.begin() + std::min<qsizetype>(HeadingRow::kSearchedRows, qsizetype(p.rows.size())));
  p.heading = HeadingRow::Find(top, kind, p.map);
  if (p.heading) p.profile = store.Proposed(kind, *p.heading);
  return p;
}

std::optional<HeadingRow> MappingProposal::HeadingAt(int row) const {
  std::optional<HeadingRow> h = HeadingRow::At(rows, row);
  if (!h) return std::nullopt;
  for (const QString& cell : h->titles)
    if (!cell.trimmed().isEmpty()) return h;
  return std::nullopt;
}

bool MappingProposal::FitsFixedOrder(int startRow, int startCol) const {
  if (!heading) return true;
  if (profile || heading->row != startRow - 1) return false;
  if (kind == kBatchData) {
    auto title = [&](int offset) {
      const int c = startCol + offset;
      return c >= 1 && c <= heading->titles.size() ? heading->titles[c - 1].trimmed() : QString();
    };
    if (!title(14).isEmpty() && title(15).isEmpty()) return true;
    if (map.size() < size_t(kBatchTemplateColumns)) return false;
    for (int k = 0; k < kBatchTemplateColumns; ++k)
      if (title(k).isEmpty() || !map[size_t(k)].DisplayName.trimmed().contains(title(k)))
        return false;
    return true;
  }
  return MappedColumns::Resolve(ColumnMapping::ByTitle(), kind, map, *heading)
      .IsFixedOrder(startCol);
}

}  // namespace ordal
