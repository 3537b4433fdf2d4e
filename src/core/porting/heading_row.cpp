/*
 * Finds the row of column titles in a file and converts column numbers to letters and back. Find
 * rates the rows with MatchCount, which leaves comparing to HeadingSynonyms, while At takes a
 * given row unrated. Rows and columns count from 1 but the containers from 0, hence the shifts by
 * one.
 */
#include "porting/heading_row.h"

#include "datafiles/column_map.h"
#include "porting/excel_sheet.h"
#include "porting/heading_synonyms.h"

namespace ordal {

int HeadingRow::MatchCount(const QStringList& cells, int kind, const FieldInfos& map) {
  // Marks columns already named, so that 姓名 and 户名 side by side count once for the payroll column
  // 户名.
  std::vector<bool> used(map.size(), false);
  int count = 0;
  for (const QString& cell : cells) {
    if (HeadingSynonyms::Normalised(cell).isEmpty()) continue;
    for (size_t k = 0; k < map.size(); ++k) {
      if (used[k] || map[k].FieldIndex == -1) continue;
      if (HeadingSynonyms::Matches(kind, map[k].DisplayName, cell)) {
        used[k] = true;
        ++count;
        break;
      }
    }
  }
  return count;
}

std::optional<HeadingRow> HeadingRow::Find(const std::vector<QStringList>& rows, int kind,
                                           const FieldInfos& map) {
  // The first row with two matches wins, even if a later one has more; a single match may be mere
  // chance in a caption.
  for (size_t i = 0; i < rows.size() && i < size_t(kSearchedRows); ++i)
    if (MatchCount(rows[i], kind, map) >= 2) return HeadingRow{int(i) + 1, rows[i]};
  return std::nullopt;
}

std::optional<HeadingRow> HeadingRow::At(const std::vector<QStringList>& rows, int row) {
  if (row < 1 || size_t(row) > rows.size()) return std::nullopt;
  return HeadingRow{row, rows[size_t(row) - 1]};
}

QString HeadingRow::ColumnLetters(int column) {
  QString letters;
  while (column > 0) {
    // Letters have no zero, so one is taken off before each division: 28 gives B, then 1 gives A,
    // making AB.
    const int rest = (column - 1) % 26;
    letters.prepend(QChar(char16_t(u'A' + rest)));
    column = (column - 1) / 26;
  }
  return letters;
}

int HeadingRow::ColumnOfLetters(const QString& text) {
  const QString t = text.trimmed().toUpper();
  // Three letters reach at most 18278 (ZZZ), so the sum below cannot overflow.
  if (t.isEmpty() || t.size() > 3) return 0;
  int column = 0;
  for (const QChar c : t) {
    if (c < u'A' || c > u'Z') return 0;
    column = column * 26 + (c.unicode() - u'A' + 1);
  }
  return column <= kExcelMaxColumns ? column : 0;
}

QString HeadingRow::ColumnName(int column) const {
  const QString title =
      column >= 1 && column <= titles.size() ? titles[column - 1].trimmed() : QString();
  return title.isEmpty() ? ColumnLetters(column) + QStringLiteral("列")
                         : QStringLiteral("%1列（%2）").arg(ColumnLetters(column), title);
}

}  // namespace ordal
