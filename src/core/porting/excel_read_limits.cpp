/*
 * Builds the messages for a workbook past a read bound, showing the path with the platform's
 * separators and the bound grouped in English style whatever the system locale, as 10,000,000.
 */
#include "porting/excel_read_limits.h"

#include <QDir>
#include <QLocale>

namespace ordal {

namespace {

QString grouped(int64_t n) { return QLocale(QLocale::English).toString(qlonglong(n)); }

QString native(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

}  // namespace

QString TooManyCellsMessage(const QString& fileName, int64_t limit) {
  // Both values go in through one call, so a file name that itself contains "%2" is not taken for
  // the second placeholder.
  return QStringLiteral("文件 %1 的工作表中有值的单元格超过 %2 个，无法读取.")
      .arg(native(fileName), grouped(limit));
}

QString TooManyTextsMessage(const QString& fileName, int64_t limit) {
  return QStringLiteral("文件 %1 中的文本超过 %2 条，无法读取.")
      .arg(native(fileName), grouped(limit));
}

QString TextsTooLongMessage(const QString& fileName, int64_t limit) {
  return QStringLiteral("文件 %1 中的文本合计超过 %2 个字符，无法读取.")
      .arg(native(fileName), grouped(limit));
}

}  // namespace ordal
