#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/file_format.h"

namespace ordal {

// The row of a file that holds its column titles.
class HeadingRow {
 public:
  // Only the first rows are searched: titles stand at the top.
  static constexpr int kSearchedRows = 10;

  int row = 0;         // the sheet row or text line, from 1
  QStringList titles;  // titles[c - 1] is the title of column c, as it stands

  // The first of the first ten rows in which at least two cells name columns of the kind's
  // map (by title or synonym). rows[i] holds the cell texts of row i + 1, column 1 first.
  static std::optional<HeadingRow> Find(const std::vector<QStringList>& rows, int kind,
                                        const FieldInfos& map);
  // The row given by the clerk; nullopt when the file has no such row among `rows`.
  static std::optional<HeadingRow> At(const std::vector<QStringList>& rows, int row);
  // How many cells of the row name a column of the map, each column counted once.
  static int MatchCount(const QStringList& cells, int kind, const FieldInfos& map);

  // The letters of a sheet column: 1 is A, 27 is AA. Text columns are named so as well.
  static QString ColumnLetters(int column);
  // The column of letters such as "H" or "aa"; 0 when the text is no column name.
  static int ColumnOfLetters(const QString& text);
  // "C列（姓名）", or "C列" for a column without title.
  QString ColumnName(int column) const;
};

}  // namespace ordal
