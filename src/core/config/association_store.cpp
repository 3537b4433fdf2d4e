#include "config/association_store.h"

#include "text/ordal_error.h"

namespace ordal {

const std::array<AssociationKind, kAssociationCount>& AssociationKinds() {
  static const std::array<AssociationKind, kAssociationCount> kinds = {{
      {QStringLiteral(".agf"), QStringLiteral("代发数据文件 (*.agf)"),
       QStringLiteral("代发数据文件"), 1},
      {QStringLiteral(".agk"), QStringLiteral("代扣数据文件 (*.agk)"),
       QStringLiteral("代扣数据文件"), 2},
      {QStringLiteral(".agh"), QStringLiteral("代发代扣银行返回数据文件 (*.agh)"),
       QStringLiteral("代发代扣银行返回数据文件"), 3},
      {QStringLiteral(".btk"), QStringLiteral("批量开户数据文件 (*.btk)"),
       QStringLiteral("批量开户数据文件"), 4},
      {QStringLiteral(".bth"), QStringLiteral("批量开户银行返回数据文件 (*.bth)"),
       QStringLiteral("批量开户银行返回数据文件"), 5},
  }};
  return kinds;
}

QString AssociationClassName(const QString& extension) {
  return QStringLiteral("QUELMORDAL") + extension;
}

QString AssociationOldValueName() { return QStringLiteral("QUELMORDAL_OldValue"); }

namespace {
QString commandKey(const QString& className) {
  return className + QStringLiteral("\\Shell\\Open\\Command");
}
QString iconKey(const QString& className) { return className + QStringLiteral("\\DefaultIcon"); }
QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }
}  // namespace

bool FileAssociation::IsAssociated(const AssociationRegistry& registry, const QString& extension) {
  if (!registry.KeyExists(extension)) return false;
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
  const QString previous = registry.Value(kind.extension, QString()).value_or(QString());
  registry.SetValue(kind.extension, QString(), className);
  if (!previous.isEmpty()) registry.SetValue(kind.extension, AssociationOldValueName(), previous);
  registry.SetValue(className, QString(), kind.description);
  registry.SetValue(commandKey(className), QString(), quoted(programPath) + QStringLiteral(" %1"));
  registry.SetValue(iconKey(className), QString(),
                    quoted(programPath) + QLatin1Char(',') + QString::number(kind.iconNumber));
}

void FileAssociation::Remove(AssociationRegistry& registry, const QString& extension) {
  registry.DeleteKey(AssociationClassName(extension));
  if (!registry.KeyExists(extension)) return;
  const std::optional<QString> old = registry.Value(extension, AssociationOldValueName());
  if (old && !old->isEmpty()) {
    registry.SetValue(extension, QString(), *old);
    registry.DeleteValue(extension, AssociationOldValueName());
  } else {
    registry.DeleteKey(extension);
  }
}

}  // namespace ordal
