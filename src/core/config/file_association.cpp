/*
 * Ties file extensions to this program through an AssociationRegistry and undoes it again. A
 * caller takes the present states from Load(), lets them be edited, and passes both sets to
 * Apply(), which calls Associate() or Remove() only where the two differ. An extension's key names
 * a class key, and the class key holds the description, open command and icon. The owner found
 * before is kept in a spare value of the extension's key, so that Remove() can give the extension
 * back.
 */
#include "config/file_association.h"

#include "text/ordal_error.h"

namespace ordal {

namespace {
QString commandKey(const QString& className) {
  return className + QStringLiteral("\\Shell\\Open\\Command");
}
QString iconKey(const QString& className) { return className + QStringLiteral("\\DefaultIcon"); }
QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }
}  // namespace

bool FileAssociation::IsAssociated(const AssociationRegistry& registry, const QString& extension) {
  if (!registry.KeyExists(extension)) return false;
  // A missing default value gives nullopt and counts as not associated, just like another
  // program's class name.
  const std::optional<QString> owner = registry.Value(extension, QString());
  return owner && *owner == AssociationClassName(extension);
}

FileAssociation::States FileAssociation::Load(const AssociationRegistry& registry) {
  States states{};
  for (int i = 0; i < kAssociationCount; ++i)
    states[size_t(i)] = IsAssociated(registry, AssociationKinds()[size_t(i)].extension);
  return states;
}

bool FileAssociation::Apply(AssociationRegistry& registry, const States& loaded,
                            const States& wanted, const QString& programPath) {
  bool changed = false;
  bool attempted = false;  // a refused write may come after others for the same extension
  try {
    for (int i = 0; i < kAssociationCount; ++i) {
      const AssociationKind& kind = AssociationKinds()[size_t(i)];
      if (wanted[size_t(i)] && !loaded[size_t(i)]) {
        // Set before the call because Associate() makes several writes: if its third is refused,
        // two have already landed while changed is still false.
        attempted = true;
        Associate(registry, kind, programPath);
        changed = true;
      } else if (!wanted[size_t(i)] && loaded[size_t(i)]) {
        attempted = true;
        Remove(registry, kind.extension);
        changed = true;
      }
    }
  } catch (const OrdalError&) {
    // The changes made before the refusal stay; the desktop must still hear of them.
    if (attempted) registry.NotifyChanged();
    throw;
  }
  if (changed) registry.NotifyChanged();
  return changed;
}

void FileAssociation::Associate(AssociationRegistry& registry, const AssociationKind& kind,
                                const QString& programPath) {
  const QString className = AssociationClassName(kind.extension);
  // Must be read before the next write replaces it; a missing value becomes empty and is then not
  // saved.
  const QString previous = registry.Value(kind.extension, QString()).value_or(QString());
  registry.SetValue(kind.extension, QString(), className);
  if (!previous.isEmpty()) registry.SetValue(kind.extension, AssociationOldValueName(), previous);
  registry.SetValue(className, QString(), kind.description);
  registry.SetValue(commandKey(className), QString(), quoted(programPath) + QStringLiteral(" %1"));
  // The path is quoted and the icon number follows the comma: icon 2 of C:\a.exe gives
  // "C:\a.exe",2.
  registry.SetValue(iconKey(className), QString(),
                    quoted(programPath) + QLatin1Char(',') + QString::number(kind.iconNumber));
}

void FileAssociation::Remove(AssociationRegistry& registry, const QString& extension) {
  registry.DeleteKey(AssociationClassName(extension));
  // The extension's key may already be gone, and then there is no owner to restore.
  if (!registry.KeyExists(extension)) return;
  const std::optional<QString> old = registry.Value(extension, AssociationOldValueName());
  // A saved owner becomes the default value again and its saved copy is dropped; without one the
  // extension's whole key goes.
  if (old && !old->isEmpty()) {
    registry.SetValue(extension, QString(), *old);
    registry.DeleteValue(extension, AssociationOldValueName());
  } else {
    registry.DeleteKey(extension);
  }
}

}  // namespace ordal
