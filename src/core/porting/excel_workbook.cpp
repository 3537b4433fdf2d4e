/*
 * Loads a workbook file, tells .xls from .xlsx by its first bytes and passes the bytes to the
 * matching reader. ReadWorkbookBytes opens, measures and recognises the file, and
 * ReadWorkbookSheet picks the reader by the flag it sets. The message functions keep one wording
 * for each kind of failure, with the path in the platform's own form.
 */
#include "porting/excel_workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "porting/excel_xls_reader.h"
#include "porting/xlsx_reader.h"
#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {

QString DamagedWorkbookMessage(const QString& fileName) {
  return QStringLiteral("文件 %1 不是有效的Excel文件，或文件损坏.")
      .arg(QDir::toNativeSeparators(fileName));
}

QString WorkbookTooLargeMessage(const QString& fileName) {
  return QStringLiteral("文件 %1 过大，无法读取.").arg(QDir::toNativeSeparators(fileName));
}

QString OldWorkbookFormatMessage(const QString& fileName) {
  return QStringLiteral("文件 %1 是Excel 95或更早版本的格式，请在Excel中另存为.xlsx后再导入.")
      .arg(QDir::toNativeSeparators(fileName));
}

QString ProtectedWorkbookMessage(const QString& fileName) {
  return QStringLiteral("文件 %1 设有打开密码，请在Excel中取消密码后再导入.")
      .arg(QDir::toNativeSeparators(fileName));
}

// Looks only for the lock files and never opens the workbook: for pay.xlsx they are ~$pay.xlsx and
// .~lock.pay.xlsx#. A lock file left over from a crash counts as well.
bool IsWorkbookOpenElsewhere(const QString& fileName) {
  const QFileInfo info(fileName);
  const QDir dir = info.absoluteDir();
  const QString name = info.fileName();
  return QFileInfo::exists(dir.filePath(QStringLiteral("~$") + name)) ||
         QFileInfo::exists(dir.filePath(QStringLiteral(".~lock.") + name + QLatin1Char('#')));
}

QByteArray ReadWorkbookBytes(const QString& fileName, bool& compound) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw OrdalError(
        QStringLiteral("文件 %1 不存在或无法打开.").arg(QDir::toNativeSeparators(fileName)));
  // Checked before anything is read, so that a huge file never reaches memory.
  if (file.size() > kMaxWorkbookBytes) throw OrdalError(WorkbookTooLargeMessage(fileName));
  // Peeking leaves the position at the start, so readAll below still returns the whole file. An
  // empty file matches neither mark and is reported as damaged.
  const QByteArray head = file.peek(8);
  static const QByteArray kZipMagic("PK\x03\x04", 4);
  static const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  compound = head.startsWith(kCompoundMagic);
  if (!compound && !head.startsWith(kZipMagic))
    throw DamagedDataError(DamagedWorkbookMessage(fileName));
  const QByteArray bytes = file.readAll();
  // readAll returns what it got even after a read error, so a short result is noticed only by
  // comparing sizes.
  if (bytes.size() != file.size()) throw DamagedDataError(DamagedWorkbookMessage(fileName));
  return bytes;
}

ExcelSheet ReadWorkbookSheet(const QString& fileName, const QString& sheetName,
                             const ExcelReadLimits& limits) {
  bool compound = false;
  const QByteArray bytes = ReadWorkbookBytes(fileName, compound);
  return compound ? ReadXlsSheet(bytes, fileName, sheetName, limits)
                  : ReadXlsxSheet(bytes, fileName, sheetName, limits);
}

}  // namespace ordal
