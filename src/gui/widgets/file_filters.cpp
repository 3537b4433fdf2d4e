/*
 * Splits description|pattern filter strings and rebuilds them for a file dialog or as a one-entry
 * filter; both builders go through ParseFilter, so they agree on what an entry is.
 */
#include "widgets/file_filters.h"

namespace ordal {

QList<FilterEntry> ParseFilter(const QString& filter) {
  QList<FilterEntry> entries;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Parts go in pairs, and a description left without patterns is dropped: "A|*.x|B" gives one
  // entry.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    FilterEntry entry;
    entry.description = parts[i];
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      entry.patterns.append(p.trimmed());
    }
    entries.append(entry);
  }
  return entries;
}

QStringList QtFilterEntries(const QString& filter) {
  QStringList result;
  for (const FilterEntry& entry : ParseFilter(filter)) {
    const QString patterns = entry.patterns.join(QLatin1Char(' '));
    // QFileDialog takes the patterns from the last parentheses of an entry; a description
    // that already ends with them is shown as it stands.
    const QString shown = entry.patterns.join(QLatin1Char(';'));
    if (entry.description.endsWith(QLatin1Char('(') + shown + QLatin1Char(')'))) {
      QString text = entry.description;
      // The 2 counts the parentheses: for "A(*.x;*.y)" the chop removes 9 characters and the
      // rebuilt text is "A(*.x *.y)".
      text.chop(shown.size() + 2);
      result.append(text + QLatin1Char('(') + patterns + QLatin1Char(')'));
    } else {
      result.append(entry.description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
  }
  return result;
}

QString FilterEntryFor(const QString& filter, const QString& extension) {
  // Compared with whole patterns, so ".xls" does not find "*.xlsx", and "*.*" is no match for it.
  const QString wanted = QLatin1Char('*') + extension;
  for (const FilterEntry& entry : ParseFilter(filter))
    for (const QString& pattern : entry.patterns)
      if (pattern.compare(wanted, Qt::CaseInsensitive) == 0)
        return entry.description + QLatin1Char('|') + entry.patterns.join(QLatin1Char(';'));
  return QString();
}

}  // namespace ordal
