/*
 * Translates between kind codes and file extensions through one table, whose order must follow the
 * FileKind values 0 to 4.
 */
#include "records/file_kind.h"

#include <QFileInfo>

namespace ordal {

namespace {
const char* const kExtensions[] = {"agf", "agk", "agh", "btk", "bth"};
}

QString ExtensionOf(int kind) {
  return IsKnownFileKind(kind) ? QString::fromLatin1(kExtensions[kind]) : QString();
}

FileKind FileKindOfPath(const QString& path) {
  // Only the part after the last dot counts, so "a.b.AGK" is kWithholdingData.
  const QString ext = QFileInfo(path).suffix();
  for (int k = 0; k <= 4; ++k) {
    if (ext.compare(QLatin1String(kExtensions[k]), Qt::CaseInsensitive) == 0)
      return static_cast<FileKind>(k);
  }
  return kKindUndecided;
}

}  // namespace ordal
