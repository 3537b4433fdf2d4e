#pragma once

#include <QByteArray>
#include <QString>

#include "porting/excel_read_limits.h"
#include "porting/excel_sheet.h"

namespace ordal {

// Reads one worksheet of an Office Open XML workbook held in `bytes`: the first worksheet,
// or the one named `sheetName`. Shared and inline strings, numbers, dates (number cells in a
// date or time format, and ISO dates), booleans, error values, and formulas as their cached
// result (FormulaWithoutValue when there is none); cells may be sparse and may lack their
// references. The sheet is read as it inflates, within `limits`. Throws DamagedDataError
// naming `fileName` for anything that is not a readable workbook, OrdalError for a workbook
// beyond the limits.
ExcelSheet ReadXlsxSheet(const QByteArray& bytes, const QString& fileName,
                         const QString& sheetName = {}, const ExcelReadLimits& limits = {});

class ExcelSheetFeed;
// The same, its cells and texts handed to `feed` as they are read.
void ReadXlsxSheetInto(const QByteArray& bytes, const QString& fileName, const QString& sheetName,
                       const ExcelReadLimits& limits, ExcelSheetFeed& feed);

// "AB12" -> column 28, row 12; false for anything else or beyond Excel's limits.
bool ParseCellReference(const char* text, int& column, int& row);

// Decodes the _xHHHH_ escapes the format uses for characters XML cannot carry.
QString DecodeXlsxEscapes(const QString& text);

}  // namespace ordal
