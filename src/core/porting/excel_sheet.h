#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "porting/excel_cell.h"

namespace ordal {

// Excel's own limits of a worksheet.
constexpr int kExcelMaxRows = 1048576;
constexpr int kExcelMaxColumns = 16384;

// The cells of one worksheet, sparse: only cells that hold a value are kept.
class ExcelSheet {
 public:
  QString Name;

  // Texts shared by the cells (a workbook's shared strings, then inline texts).
  int32_t AddText(const QString& text);
  void SetTexts(const std::vector<QString>& texts);
  int32_t TextCount() const { return int32_t(textEnds_.size()); }

  // A later cell at the same place replaces an earlier one.
  void AddCell(const ExcelCell& cell);
  // The texts and then the cells of `more`, whose cells name texts by their index in this
  // sheet once they are added.
  void Append(const ExcelSheet& more);
  // Sorts the cells for lookup; call once after the last AddCell.
  void Finish();
  // Whether the cells came in order, each at a place of its own: then every lookup works
  // before Finish too.
  bool InOrder() const { return sorted_; }

  // The value of a cell as text (nullopt for an empty cell): texts as they stand, numbers in
  // their shortest exact decimal form, booleans as TRUE / FALSE, errors as Excel shows them.
  std::optional<QString> CellText(int row, int column) const;
  const ExcelCell* Cell(int row, int column) const;
  // The cells of one row in column order, for reading a row cell by cell without a search
  // per cell; empty for an empty row.
  std::span<const ExcelCell> RowCells(int row) const;
  // The value of a cell of this sheet as text, as CellText gives it.
  QString TextOf(const ExcelCell& cell) const;
  // The same for an amount: a number to the nearest ten-thousandth of its exact value
  // (AmountText), so that no decimal form of it is rounded a second time.
  std::optional<QString> CellAmountText(int row, int column) const;

  // The last column of a row that holds a value; 0 for an empty row.
  int LastColumnOf(int row) const;
  // The last row that holds a value; 0 for a sheet without any.
  int LastRow() const { return cells_.empty() ? 0 : cells_.back().row; }
  int CellCount() const { return int(cells_.size()); }

 private:
  std::vector<ExcelCell> cells_;
  QString text(int32_t index) const;

  // The texts back to back in UTF-16, each ending where the next begins: one block instead of
  // a string apiece, which for a sheet of short texts takes more than the texts themselves.
  std::vector<char16_t> textUnits_;
  std::vector<size_t> textEnds_;
  bool sorted_ = true;
};

// The shortest decimal text that reads back as the same double, in plain notation
// (no exponent): 0.1 + 0.2 gives 0.30000000000000004, 1e16 gives 10000000000000000.
QString NumberText(double value);

// A number rounded to four decimals, ties to even, as a currency value takes a double:
// 0.01495 (0.0149499999...) gives 0.0149; trailing zeros are dropped.
QString AmountText(double value);

// A text "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS" (or with a blank between) or "HH:MM:SS" as an
// Excel serial number; nullopt when it is none of these.
std::optional<double> DateTextToSerial(const QString& text);

}  // namespace ordal
