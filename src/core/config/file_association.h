#pragma once

#include <QString>

#include <array>

#include "config/association_registry.h"
#include "config/association_store.h"

namespace ordal {

// The association algorithm of the file association dialog.
class FileAssociation {
 public:
  using States = std::array<bool, kAssociationCount>;

  // An extension is associated when its key's default value equals its class name exactly.
  static bool IsAssociated(const AssociationRegistry& registry, const QString& extension);
  static States Load(const AssociationRegistry& registry);

  // Associates the checked extensions that were not associated and removes the unchecked
  // ones that were; notifies the desktop once when anything changed. Returns whether
  // anything changed. A refused write throws; the changes made until then stay.
  static bool Apply(AssociationRegistry& registry, const States& loaded, const States& wanted,
                    const QString& programPath);

  static void Associate(AssociationRegistry& registry, const AssociationKind& kind,
                        const QString& programPath);
  static void Remove(AssociationRegistry& registry, const QString& extension);
};

}  // namespace ordal
