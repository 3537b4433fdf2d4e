/*
 * Turns pasted rows into an in-memory sheet laid out like the template, and table records into
 * rows for the clipboard. Loading builds the column map, decides whether the first row holds
 * titles, then places each cell in its template column and sets StartRow and StartCol to the first
 * data cell. Copying builds its columns from the same kind of map, so the title row it writes is
 * one that loading can recognise.
 */
#include "porting/paste_format.h"

#include <QRegularExpression>

#include <algorithm>

#include "porting/excel_sheet_reading.h"
#include "records/file_kind.h"

#include "datafiles/column_map.h"
#include "porting/excel_cell.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {

namespace {

QString withoutMark(const QString& title) {
  // Blanks are trimmed again after the marks go, as one may stand before them: "Name **" becomes
  // "Name".
  QString t = TrimText(title);
  while (t.endsWith(u'*')) t.chop(1);
  return t.trimmed();
}

// The template entry a pasted title names; -1 for none.
int entryTitled(const QString& title, const RecordTable& table, const FieldInfos& map) {
  const QString t = withoutMark(title);
  if (t.isEmpty()) return -1;
  for (size_t k = 0; k < map.size(); ++k) {
    if (withoutMark(map[k].DisplayName) == t) return int(k);
    // A negative index means the column has no table field, so only its template title can match.
    const int field = map[k].FieldIndex;
    if (field >= 0 && withoutMark(table.Field(field).title) == t) return int(k);
  }
  return -1;
}

// A number a spreadsheet shows in exponent form ("6.22202E+18") lost its digits: it is kept
// as the number it is, so that the rules refuse it where an account belongs.
bool isExponentNumber(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*[+-]?[0-9]+(\\.[0-9]+)?[eE][+-]?[0-9]+\\s*$"));
  return re.match(text).hasMatch();
}

}  // namespace

std::unique_ptr<ExcelSheetReading> PasteFormat::LoadSheet() {
  FieldInfos map;
  BuildColumnMap(*PrimaryTable, FileKind, false, map);

  // Where each pasted column goes: by the title row when there is one, else in order.
  std::vector<int> entryOfColumn;
  bool titled = false;
  if (!Rows.empty()) {
    const QStringList& first = Rows.front();
    std::vector<int> entries;
    std::vector<bool> used(map.size(), false);
    bool all = true, any = false;
    for (const QString& title : first) {
      if (TrimText(title).isEmpty()) {
        entries.push_back(-1);
        continue;
      }
      const int k = entryTitled(title, *PrimaryTable, map);
      // One unknown or repeated title makes the whole row data, so a record is not half read as a
      // heading. Blank cells are allowed and map to -1, which drops their column.
      if (k < 0 || used[size_t(k)]) {
        all = false;
        break;
      }
      used[size_t(k)] = true;
      entries.push_back(k);
      any = true;
    }
    titled = all && any;
    if (titled) entryOfColumn = entries;
  }
  const size_t widest = [this] {
    size_t w = 0;
    for (const QStringList& row : Rows) w = std::max(w, size_t(row.size()));
    return w;
  }();
  // Without titles, column c goes to entry c; pasted columns beyond the map get -1 and are
  // ignored.
  if (!titled)
    for (size_t c = 0; c < widest; ++c) entryOfColumn.push_back(c < map.size() ? int(c) : -1);

  // The batch rules read the template's titles in the first row: a paste without them gets
  // them. Payroll rows need none, so their row numbers stay those of the pasted lines.
  const bool batch = FileKind == kBatchData;
  const size_t firstData = titled ? 1 : 0;
  // Rows[0] of an untitled batch paste lands on sheet row 2, below the added titles, while an
  // untitled paste of another kind starts on row 1. With titles, Rows[1] lands on row 2 without
  // any offset.
  const int rowOffset = titled ? 0 : (batch ? 1 : 0);
  StartRow = titled || batch ? 2 : 1;
  StartCol = 1;

  ExcelSheet sheet;
  sheet.Name = QStringLiteral("剪贴板");
  auto addText = [&sheet](int row, int column, const QString& text) {
    ExcelCell cell;
    cell.row = row;
    cell.column = column;
    if (isExponentNumber(text)) {
      cell.type = ExcelCell::Type::Number;
      cell.number = text.trimmed().toDouble();
    } else {
      cell.type = ExcelCell::Type::Text;
      cell.textIndex = sheet.AddText(text);
    }
    sheet.AddCell(cell);
  };
  if (titled || batch)
    for (size_t k = 0; k < map.size(); ++k) addText(1, int(k) + 1, map[k].DisplayName);
  for (size_t r = firstData; r < Rows.size(); ++r) {
    const QStringList& row = Rows[r];
    const int sheetRow = int(r) + 1 + rowOffset;
    // With a title row, cells to the right of its last column have no entry and are dropped.
    for (qsizetype c = 0; c < row.size() && size_t(c) < entryOfColumn.size(); ++c) {
      const int k = entryOfColumn[size_t(c)];
      if (k < 0 || row[c].isEmpty()) continue;
      addText(sheetRow, k + 1, row[c]);
    }
  }
  sheet.Finish();
  return ExcelSheetReading::Of(std::move(sheet));
}

ClipboardRows::Rows PasteFormat::CopyRows(const RecordTable& table, int kind,
                                          const std::vector<int>& rows) {
  FieldInfos map;
  BuildColumnMap(table, kind, false, map);
  ClipboardRows::Rows out;
  QStringList titles;
  for (const FieldInfo& info : map) titles.append(TrimText(info.DisplayName));
  out.push_back(titles);
  for (const int row : rows) {
    // Positions outside the table are skipped, so the result may hold fewer lines than were asked
    // for.
    if (row < 0 || row >= table.RecordCount()) continue;
    QStringList cells;
    for (const FieldInfo& info : map) {
      const int field = info.FieldIndex;
      // The index -2 marks a column without a field that is copied as a constant 0; other negative
      // indexes give an empty cell.
      if (field == -2) {
        cells.append(QStringLiteral("0"));
      } else if (field < 0 || table.IsNullAt(row, field)) {
        cells.append(QString());
      } else if (table.Field(field).type == FieldType::Text) {
        cells.append(FromGbk(table.TextAt(row, field)));
      } else {
        cells.append(QString::fromLatin1(table.TextAt(row, field)));
      }
    }
    out.push_back(cells);
  }
  return out;
}

std::vector<bool> PasteFormat::TextColumns(const RecordTable& table, int kind) {
  FieldInfos map;
  BuildColumnMap(table, kind, false, map);
  std::vector<bool> text;
  for (const FieldInfo& info : map)
    text.push_back(info.FieldIndex >= 0 && table.Field(info.FieldIndex).type == FieldType::Text);
  return text;
}

}  // namespace ordal
