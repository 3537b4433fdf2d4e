/*
 * Keeps a worksheet as one list of cells ordered by row and then column, beside one block of
 * UTF-16 text that cells point into by index, and converts cell values to text. Adding cells only
 * notes whether they arrive in order; Finish sorts them and drops duplicates when they did not.
 * The lookups are binary searches over that list, so they hold only while the cells are in order
 * or once Finish has run. The free functions at the end turn numbers into text and date texts into
 * serial numbers.
 */
#include "porting/excel_sheet.h"
#include "porting/excel_cell.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ordal {

// The end is recorded after the units are in: "ab" and then "c" give ends 2 and 3, and the
// returned indexes are 0 and 1.
int32_t ExcelSheet::AddText(const QString& text) {
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  textUnits_.insert(textUnits_.end(), units, units + text.size());
  textEnds_.push_back(textUnits_.size());
  return int32_t(textEnds_.size() - 1);
}

// Replaces whatever texts were there, so indexes given out earlier no longer apply. Lengths are
// summed first so that the block is allocated once.
void ExcelSheet::SetTexts(const std::vector<QString>& texts) {
  textUnits_.clear();
  textEnds_.clear();
  size_t units = 0;
  for (const QString& t : texts) units += size_t(t.size());
  textUnits_.reserve(units);
  textEnds_.reserve(texts.size());
  for (const QString& t : texts) AddText(t);
}

QString ExcelSheet::text(int32_t index) const {
  // The first text has no predecessor to take its start from. The index is not checked here;
  // TextOf does that before calling.
  const size_t begin = index == 0 ? 0 : textEnds_[size_t(index) - 1];
  const size_t end = textEnds_[size_t(index)];
  return QString(reinterpret_cast<const QChar*>(textUnits_.data() + begin), qsizetype(end - begin));
}

namespace {

bool comesAfter(const ExcelCell& cell, const ExcelCell& last) {
  return cell.row > last.row || (cell.row == last.row && cell.column > last.column);
}

}  // namespace

void ExcelSheet::AddCell(const ExcelCell& cell) {
  // An equal place counts as out of order too, so a repeated cell makes Finish run its duplicate
  // removal.
  if (!cells_.empty() && !comesAfter(cell, cells_.back())) sorted_ = false;
  cells_.push_back(cell);
}

void ExcelSheet::Append(const ExcelSheet& more) {
  // Ends in the added sheet count from its own block and are shifted by the units already here:
  // with 5 units present, an end of 3 becomes 8. The cells' text indexes are copied unchanged.
  const size_t base = textUnits_.size();
  textUnits_.insert(textUnits_.end(), more.textUnits_.begin(), more.textUnits_.end());
  for (const size_t end : more.textEnds_) textEnds_.push_back(base + end);
  if (more.cells_.empty()) return;
  // The added cells vouch for their own order, so only the joint between the two lists needs
  // comparing.
  if (!more.sorted_ || (!cells_.empty() && !comesAfter(more.cells_.front(), cells_.back())))
    sorted_ = false;
  cells_.insert(cells_.end(), more.cells_.begin(), more.cells_.end());
}

void ExcelSheet::Finish() {
  if (!sorted_) {
    // Stable, so that of two cells at one place the later one can win below.
    std::stable_sort(cells_.begin(), cells_.end(), [](const ExcelCell& a, const ExcelCell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // Compacts in place: `kept` is the length of the finished front part. Cells A1=1, A1=2, B1=3
    // become A1=2, B1=3.
    size_t kept = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
      if (kept > 0 && cells_[kept - 1].row == cells_[i].row &&
          cells_[kept - 1].column == cells_[i].column)
        cells_[kept - 1] = cells_[i];
      else
        cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    sorted_ = true;
  }
  // No shrink_to_fit: the room a vector holds beyond its size is never touched, so it takes
  // no memory, while a shrink would copy the whole sheet once more.
}

// The pointer leads into the cell list and is valid only until cells are added or sorted again.
const ExcelCell* ExcelSheet::Cell(int row, int column) const {
  auto it =
      std::lower_bound(cells_.begin(), cells_.end(), std::pair{row, column},
                       [](const ExcelCell& c, const std::pair<int, int>& key) {
                         return c.row != key.first ? c.row < key.first : c.column < key.second;
                       });
  // The search stops at the first cell not before the wanted place, which for an empty cell is a
  // later one or the end.
  if (it == cells_.end() || it->row != row || it->column != column) return nullptr;
  return &*it;
}

std::span<const ExcelCell> ExcelSheet::RowCells(int row) const {
  const auto first = std::lower_bound(cells_.begin(), cells_.end(), row,
                                      [](const ExcelCell& c, int key) { return c.row < key; });
  auto last = first;
  while (last != cells_.end() && last->row == row) ++last;
  // Built from data() and an offset because `first` may be the end, which must not be
  // dereferenced.
  return {cells_.data() + (first - cells_.begin()), size_t(last - first)};
}

int ExcelSheet::LastColumnOf(int row) const {
  // Finds where the next row would begin and steps back one cell. With cells in rows 2 and 5 only,
  // asking for row 3 steps back to row 2, so the answer is 0.
  auto it = std::lower_bound(cells_.begin(), cells_.end(), row + 1,
                             [](const ExcelCell& c, int key) { return c.row < key; });
  if (it == cells_.begin()) return 0;
  --it;
  return it->row == row ? it->column : 0;
}

std::optional<QString> ExcelSheet::CellText(int row, int column) const {
  const ExcelCell* c = Cell(row, column);
  if (!c) return std::nullopt;
  return TextOf(*c);
}

QString ExcelSheet::TextOf(const ExcelCell& cell) const {
  const ExcelCell* c = &cell;
  switch (c->type) {
    case ExcelCell::Type::Number:
    case ExcelCell::Type::Date:
      // A date comes out as its serial number, not as a calendar date.
      return NumberText(c->number);
    case ExcelCell::Type::FormulaWithoutValue:
      // Empty text rather than nullopt: the cell exists, although it has no value to show.
      return QString();
    case ExcelCell::Type::Boolean:
      return c->number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ExcelCell::Type::Text:
    case ExcelCell::Type::Error:
      if (c->textIndex >= 0 && c->textIndex < TextCount()) return text(c->textIndex);
      return QString();
  }
  return QString();
}

std::optional<QString> ExcelSheet::CellAmountText(int row, int column) const {
  const ExcelCell* c = Cell(row, column);
  // Only plain numbers are rounded to four decimals; dates, texts and the rest read as in
  // CellText.
  if (c && c->type == ExcelCell::Type::Number) return AmountText(c->number);
  return CellText(row, column);
}

QString AmountText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("#NUM!");
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (result.ec != std::errc()) return QStringLiteral("#NUM!");
  QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  // Four decimals are always written, so the zeros stop at the point at the latest: 100 goes from
  // "100.0000" to "100." and then "100".
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  // A small negative such as -0.00001 rounds to "-0.0000" and would otherwise keep its sign.
  return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString NumberText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("#NUM!");
  // Also catches negative zero, which compares equal to 0 but would be written "-0".
  if (value == 0) return QStringLiteral("0");
  // Fixed notation of the largest double takes 309 digits.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return QStringLiteral("#NUM!");
  return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

std::optional<double> DateTextToSerial(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^\s*(?:(\d{4})-(\d{2})-(\d{2}))?(?:[T ]?(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?)?\s*$)"));
  const QRegularExpressionMatch m = pattern.match(text);
  // Date and time are each optional in the pattern, so blank text matches as well and is turned
  // away here.
  if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty())) return std::nullopt;
  double serial = 0;
  if (!m.captured(1).isEmpty()) {
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    // Counting from 1899-12-30 agrees with Excel from 1900-03-01 (serial 61) on, as Excel counts a
    // 29 February 1900 that never was.
    serial = double(QDate(1899, 12, 30).daysTo(date));
  }
  if (!m.captured(4).isEmpty()) {
    // Seconds left out are captured as empty text, which converts to 0.
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    double seconds = h * 3600.0 + mi * 60.0 + s;
    if (!m.captured(7).isEmpty()) seconds += QStringLiteral("0.%1").arg(m.captured(7)).toDouble();
    // The time is a fraction of a day: "2024-01-01 12:00" gives 45292 + 0.5, and a time alone
    // stays below 1.
    serial += seconds / 86400.0;
  }
  return serial;
}

}  // namespace ordal
