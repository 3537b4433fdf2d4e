#pragma once

#include <QString>

#include <cstdint>

namespace ordal {

// Bounds a workbook reader keeps to, so that a small crafted file cannot make it allocate
// without end: each lies far beyond any workbook a company keeps its payroll in (a full
// sheet of 1,048,576 rows by 9 columns holds fewer cells than the bound).
struct ExcelReadLimits {
  // One XML part of an .xlsx after inflating, and the ratio past which its growth counts as a
  // bomb once it has passed `ratioGraceBytes` (real sheets inflate some 5 to 30 times).
  int64_t maxPartBytes = int64_t(1) << 30;
  int64_t ratioGraceBytes = int64_t(64) << 20;
  int64_t maxInflateRatio = 200;
  // Cells that hold a value, over the whole sheet.
  int64_t maxCells = 10'000'000;
  // Texts of the sheet (shared strings and inline texts), and their UTF-16 units together.
  // As many texts as cells: a full sheet of inline texts (as openpyxl writes them) has one
  // per cell, and a text costs little beyond its units.
  int64_t maxTexts = 10'000'000;
  int64_t maxTextUnits = int64_t(128) << 20;
};

// Messages for a workbook beyond one of the bounds, naming the file and the bound.
QString TooManyCellsMessage(const QString& fileName, int64_t limit);
QString TooManyTextsMessage(const QString& fileName, int64_t limit);
QString TextsTooLongMessage(const QString& fileName, int64_t limit);

}  // namespace ordal
