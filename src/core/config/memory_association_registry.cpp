/*
 * Keeps registry keys as a flat map from full lower-case path to values, so lookups ignore case
 * and the tree exists only in the path text. Each modifying call passes checkWritable() first, so
 * a refused one leaves the map as it was.
 */
#include "config/memory_association_registry.h"

#include "text/ordal_error.h"

namespace ordal {

namespace {
QString folded(const QString& s) { return s.toLower(); }
}  // namespace

void MemoryAssociationRegistry::checkWritable() {
  if (writesLeft_ == 0) throw OrdalError(QStringLiteral("无法写入注册表."));
  // With 2 writes left, two calls pass and the third throws; -1 is never counted down.
  if (writesLeft_ > 0) --writesLeft_;
}

bool MemoryAssociationRegistry::KeyExists(const QString& key) const {
  return keys_.contains(folded(key));
}

std::optional<QString> MemoryAssociationRegistry::Value(const QString& key,
                                                        const QString& name) const {
  const auto k = keys_.constFind(folded(key));
  if (k == keys_.constEnd()) return std::nullopt;
  const auto v = k->constFind(folded(name));
  if (v == k->constEnd()) return std::nullopt;
  return *v;
}

void MemoryAssociationRegistry::SetValue(const QString& key, const QString& name,
                                         const QString& value) {
  checkWritable();
  ++writes_;
  const QString k = folded(key);
  // Creates the missing parents, as KeyExists() must find them: a\b\c adds a and a\b, and existing
  // ones keep their values.
  for (qsizetype at = k.indexOf(QLatin1Char('\\')); at >= 0;
       at = k.indexOf(QLatin1Char('\\'), at + 1))
    keys_[k.left(at)];
  keys_[k][folded(name)] = value;
}

void MemoryAssociationRegistry::DeleteValue(const QString& key, const QString& name) {
  checkWritable();
  const auto k = keys_.find(folded(key));
  if (k == keys_.end()) return;
  ++writes_;
  k->remove(folded(name));
}

void MemoryAssociationRegistry::DeleteKey(const QString& key) {
  checkWritable();
  const QString k = folded(key);
  // The trailing backslash limits the match to subkeys: deleting .ab must not take .abc along.
  const QString prefix = k + QLatin1Char('\\');
  bool any = false;
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it.key() == k || it.key().startsWith(prefix)) {
      it = keys_.erase(it);
      any = true;
    } else {
      ++it;
    }
  }
  if (any) ++writes_;
}

}  // namespace ordal
