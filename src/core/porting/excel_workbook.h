#pragma once

#include <QByteArray>
#include <QString>

#include "porting/excel_read_limits.h"
#include "porting/excel_sheet.h"

namespace ordal {

// Sizes beyond which a workbook, or one part of it, is refused rather than read.
constexpr qint64 kMaxWorkbookBytes = qint64(512) * 1024 * 1024;

// The text of a workbook that cannot be read: not a workbook, damaged, or protected.
QString DamagedWorkbookMessage(const QString& fileName);
QString WorkbookTooLargeMessage(const QString& fileName);
// A workbook of Excel 95 or earlier, which is read no more.
QString OldWorkbookFormatMessage(const QString& fileName);
// A workbook that opens only with its password.
QString ProtectedWorkbookMessage(const QString& fileName);

// Whether an office program holds the workbook open: its lock file stands beside it
// ("~$" + name for Microsoft Office, ".~lock." + name + "#" for LibreOffice).
bool IsWorkbookOpenElsewhere(const QString& fileName);

// The bytes of a workbook file, and whether it is an .xls (a compound file); throws
// OrdalError with the file's message when it cannot be read.
QByteArray ReadWorkbookBytes(const QString& fileName, bool& compound);

// Reads the first worksheet of an .xlsx or .xls workbook (told apart by their content, not
// by the name), or the worksheet of the given name. Throws OrdalError with the file's
// message when it cannot be read or lies beyond the limits.
ExcelSheet ReadWorkbookSheet(const QString& fileName, const QString& sheetName = {},
                             const ExcelReadLimits& limits = {});

}  // namespace ordal
