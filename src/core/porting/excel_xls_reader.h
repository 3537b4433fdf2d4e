#pragma once

#include <QString>

#include "porting/excel_sheet.h"

namespace ordal {

// Reads the first worksheet (or the one named `sheetName`) of a BIFF workbook (.xls).
// Dates come as serial numbers, like the numbers Excel keeps. Throws DamagedDataError
// naming the file when it cannot be read (damaged, or protected by a password).
ExcelSheet ReadXlsSheet(const QString& fileName, const QString& sheetName = {});

}  // namespace ordal
