#pragma once

#include <QString>

#include <array>
#include <memory>

#include "config/association_registry.h"

namespace ordal {

// One of the five data-file extensions the program can own.
struct AssociationKind {
  QString extension;    // ".agf"
  QString caption;      // the check box: "代发数据文件 (*.agf)"
  QString description;  // the file class: "代发数据文件"
  int iconNumber = 0;   // 1 to 5
};

constexpr int kAssociationCount = 5;
const std::array<AssociationKind, kAssociationCount>& AssociationKinds();

// "QUELMORDAL" followed by the extension with its dot.
QString AssociationClassName(const QString& extension);
// The value that keeps an extension's previous owner.
QString AssociationOldValueName();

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

// The registry of this desktop: the user's classes on Windows, the XDG files elsewhere.
std::unique_ptr<AssociationRegistry> SystemAssociationRegistry();

}  // namespace ordal
