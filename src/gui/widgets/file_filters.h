#pragma once

#include <QString>
#include <QStringList>

namespace ordal {

// One entry of a "description|pattern|description|pattern" filter.
struct FilterEntry {
  QString description;
  QStringList patterns;  // "*.agf", "*.agk" ...
};

QList<FilterEntry> ParseFilter(const QString& filter);
// The entries in the form QFileDialog takes, one string each: "代发数据文件(*.agf)" stays as
// it is, "所有文件" with "*.agf;*.agk" becomes "所有文件 (*.agf *.agk)".
QStringList QtFilterEntries(const QString& filter);
// The one entry of a filter that offers the extension (".xlsx"), as a filter of its own:
// "Excel文件(*.xlsx)|*.xlsx". Empty when no entry offers it.
QString FilterEntryFor(const QString& filter, const QString& extension);

}  // namespace ordal
