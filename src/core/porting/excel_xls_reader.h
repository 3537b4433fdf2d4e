#pragma once

#include <QByteArray>
#include <QString>

#include "porting/excel_read_limits.h"
#include "porting/excel_sheet.h"

namespace ordal {

// Reads the first worksheet (or the one named `sheetName`) of an .xls workbook: a compound
// file whose "Workbook" stream holds BIFF8 records. Throws DamagedDataError naming the file
// when it cannot be read, OrdalError with its own message for a workbook protected by a
// password, of Excel 95 or earlier, or beyond the limits.
ExcelSheet ReadXlsSheet(const QByteArray& bytes, const QString& fileName,
                        const QString& sheetName = {}, const ExcelReadLimits& limits = {});
ExcelSheet ReadXlsSheet(const QString& fileName, const QString& sheetName = {});

}  // namespace ordal
