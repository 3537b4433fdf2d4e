#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/file_format.h"
#include "porting/heading_row.h"
#include "porting/import_profile.h"

namespace ordal {

class ImportProfileStore;
class RecordTable;

// What the mapping step knows of a file before the import: its first rows, the heading row
// found in them and the profile of the store whose titles the heading holds.
class MappingProposal {
 public:
  static constexpr int kPreviewRows = 20;

  int kind = 0;
  bool workbook = false;          // a workbook, else a text file
  FieldInfos map;                 // the kind's columns in the table
  std::vector<QStringList> rows;  // the file's first rows, cell by cell
  std::optional<HeadingRow> heading;
  std::optional<ImportProfile> profile;

  // Reads the first rows of `fileName` (a workbook or a text file split at `separator`).
  // Throws OrdalError when the file cannot be read.
  static MappingProposal For(const QString& fileName, char separator, int kind,
                             const RecordTable& table, const ImportProfileStore& store);

  // The heading at a row the clerk names (1 .. the rows read); nullopt when it is empty.
  std::optional<HeadingRow> HeadingAt(int row) const;
  // Whether the file imports as today: no heading row, or one just above `startRow` in the
  // fixed order from `startCol` with nothing besides (for batch opening: the bank's template,
  // full or short, as its layout check accepts it) and no profile proposed. A text file's
  // heading line must hold the program's own titles, or it would be read as a record.
  bool FitsFixedOrder(int startRow, int startCol) const;
};

}  // namespace ordal
