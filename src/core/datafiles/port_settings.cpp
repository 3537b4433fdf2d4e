/*
 * Judges by the name's ending alone: "LIST.CSV" counts, unopened.
 */
#include "datafiles/port_settings.h"

namespace ordal {

bool IsCsvName(const QString& fileName) {
  return fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
}

}  // namespace ordal
