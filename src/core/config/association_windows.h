#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "config/association_store.h"

namespace ordal {

// The association registry on Windows: the user's own classes,
// HKEY_CURRENT_USER\Software\Classes, which the classes root merges over the machine's.
class WindowsAssociationRegistry : public AssociationRegistry {
 public:
  bool KeyExists(const QString& key) const override;
  std::optional<QString> Value(const QString& key, const QString& name) const override;
  void SetValue(const QString& key, const QString& name, const QString& value) override;
  void DeleteValue(const QString& key, const QString& name) override;
  void DeleteKey(const QString& key) override;
  // The shell's association-changed notification, without an item.
  void NotifyChanged() override;
};

}  // namespace ordal

#endif
