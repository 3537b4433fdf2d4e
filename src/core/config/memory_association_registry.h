#pragma once

#include <QMap>
#include <QString>

#include <optional>

#include "config/association_registry.h"

namespace ordal {

// The registry in memory: tests, and the model the other stores are checked against.
class MemoryAssociationRegistry : public AssociationRegistry {
 public:
  bool KeyExists(const QString& key) const override;
  std::optional<QString> Value(const QString& key, const QString& name) const override;
  void SetValue(const QString& key, const QString& name, const QString& value) override;
  void DeleteValue(const QString& key, const QString& name) override;
  void DeleteKey(const QString& key) override;
  void NotifyChanged() override { ++notifications_; }

  int Writes() const { return writes_; }
  int Notifications() const { return notifications_; }
  // After `count` more writes every write throws, as a registry without rights would;
  // -1 allows all.
  void RefuseWritesAfter(int count) { writesLeft_ = count; }

 private:
  void checkWritable();
  // key (lower case) -> value name (lower case) -> value
  QMap<QString, QMap<QString, QString>> keys_;
  int writes_ = 0;
  int notifications_ = 0;
  int writesLeft_ = -1;
};

}  // namespace ordal
