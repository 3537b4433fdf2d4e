#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/column_mapping.h"
#include "datafiles/file_format.h"

namespace ordal {

class HeadingRow;
class ImportReport;

// Where each column of a kind's map stands in one file, as a mapping finds it under the
// file's heading row: the clerk's choices first, then the titles and their synonyms.
class MappedColumns {
 public:
  struct Unmatched {
    int column = 0;
    QString title;
  };

  std::vector<int> columnOf;         // per map entry, the file's column from 1; 0: none
  std::vector<Unmatched> unmatched;  // titled columns of the file that no entry takes
  QStringList missingRequired;       // the program's titles of required entries without a column
  QStringList unknownSources;        // "户名=工资卡" for a choice the file has no column for
  QStringList ambiguous;  // "金额（\"实发金额\"、\"实发工资\"）": several synonyms, none taken

  static MappedColumns Resolve(const ColumnMapping& mapping, int kind, const FieldInfos& map,
                               const HeadingRow& heading);

  // Whether the import cannot do without entry k: 户名, 账号 and 金额 of payroll and
  // withholding, the starred items of the batch template (its tax resident flag aside, which
  // the bank's short layout lacks as well).
  static bool IsRequired(int kind, const FieldInfos& map, size_t k);

  // Why the import cannot go on (unknown choices, ambiguous titles, required entries without a
  // column); empty
  // when it can.
  QString Refusal() const;
  // The mapping as the clerk's choices: every entry by the title of its column (its letters
  // when the column has none), an entry without a column chosen as none; to keep as a profile.
  ColumnMapping AsChoices(const FieldInfos& map, const HeadingRow& heading,
                          int givenHeadingRow) const;
  // Whether the file holds nothing but the fixed order from `startCol`: every entry found
  // stands where that order puts it, and no column is left over.
  bool IsFixedOrder(int startCol) const;
  // The findings the heading brings to the review: every column taken by nothing, the
  // heading row itself and the non-empty rows above it (titles, never records). `excel`
  // names places as cells, otherwise as lines.
  void AddFindings(const HeadingRow& heading, const std::vector<QStringList>& rowsAbove, bool excel,
                   ImportReport& report) const;
};

}  // namespace ordal
