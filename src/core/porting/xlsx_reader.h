#pragma once

#include <QByteArray>
#include <QString>

#include "porting/excel_sheet.h"

namespace ordal {

// Size beyond which one part of a workbook (a sheet, the shared strings) is refused.
constexpr qint64 kMaxXlsxPartBytes = qint64(256) * 1024 * 1024;

// Reads one worksheet of an Office Open XML workbook held in `bytes`: the first worksheet,
// or the one named `sheetName`. Shared and inline strings, numbers (dates among them, as
// serial numbers), booleans, error values and cached formula results; cells may be sparse
// and may lack their references. Throws DamagedDataError naming `fileName` for anything
// that is not a readable workbook.
ExcelSheet ReadXlsxSheet(const QByteArray& bytes, const QString& fileName,
                         const QString& sheetName = {});

// "AB12" -> column 28, row 12; false for anything else or beyond Excel's limits.
bool ParseCellReference(const char* text, int& column, int& row);

// Decodes the _xHHHH_ escapes the format uses for characters XML cannot carry.
QString DecodeXlsxEscapes(const QString& text);

}  // namespace ordal
