#pragma once

#include <QByteArrayView>
#include <QString>

#include "porting/excel_read_limits.h"
#include "porting/excel_sheet.h"

namespace ordal {

// Reads the first worksheet (or the one named `sheetName`) of a BIFF8 workbook stream, the
// "Workbook" stream of an .xls file: shared and inline strings, numbers (RK and MULRK too),
// booleans, errors, formulas as their cached result, and dates through the cells' formats,
// in either date system. Throws DamagedDataError naming `fileName` for a stream that is not
// a readable BIFF8 workbook, OrdalError for one beyond `limits`.
ExcelSheet ReadBiff8Sheet(QByteArrayView stream, const QString& fileName,
                          const QString& sheetName = {}, const ExcelReadLimits& limits = {});

}  // namespace ordal
