#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ordal {

// Rows of cells as spreadsheets put them on the clipboard: tab-separated text (a cell with a
// tab, a line break or a quote in quotes, quotes doubled) and an HTML table, which keeps tabs
// and line breaks inside cells as they are.
class ClipboardRows {
 public:
  using Rows = std::vector<QStringList>;

  // Lines end with CR LF, LF or CR; the line break after the last row starts no row.
  static Rows FromTabText(const QString& text);
  // The cells of the first table; nullopt when the text holds none. A cell spanning columns
  // is followed by empty ones, so that the columns stay in place.
  static std::optional<Rows> FromHtml(const QString& html);

  // Cells that need it are quoted, so that FromTabText gives the same rows back.
  static QString ToTabText(const Rows& rows);
  // A table a spreadsheet pastes cell by cell; the columns marked in `textColumns` are
  // pasted as text, so that long accounts keep every digit and their leading zeros.
  static QString ToHtml(const Rows& rows, const std::vector<bool>& textColumns);
};

}  // namespace ordal
