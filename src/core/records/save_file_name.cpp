#include "records/save_file_name.h"

#include <QStringList>

#include <algorithm>

#include "text/gbk.h"

namespace ordal {

namespace {

// The extension from the last dot of the name's last part, trimmed; empty without a dot.
QString extensionOf(const QString& name) {
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0 || dot < slash) return {};
  return TrimText(name.mid(dot));
}

// ".agf" of the n-th entry's pattern "*.agf"; empty when the entry or a plain extension is
// missing.
QString entryExtension(const QString& filter, int entry) {
  const QStringList parts = filter.split(u'|');
  const qsizetype at = qsizetype(entry) * 2 - 1;
  if (entry < 1 || at >= parts.size()) return {};
  const QString& pattern = parts[at];
  if (!pattern.startsWith(QStringLiteral("*."))) return {};
  QString ext = pattern.mid(1);
  const qsizetype semicolon = ext.indexOf(u';');
  if (semicolon >= 0) ext.truncate(semicolon);
  if (ext.size() < 2 || ext.contains(u'*') || ext.contains(u'?')) return {};
  return ext;
}

}  // namespace

QString ApplySaveExtension(const QString& filter, int chosenEntry, const QString& typedName) {
  // A pattern ends at "|", at ";" of a pattern list, or at the end of the filter.
  QString patterns = filter + u'|';
  patterns.replace(u';', u'|');
  const QString wanted = u'*' + extensionOf(typedName) + u'|';
  if (patterns.contains(wanted, Qt::CaseInsensitive)) return typedName;
  return typedName + entryExtension(filter, chosenEntry);
}

}  // namespace ordal
