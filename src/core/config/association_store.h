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

// The registry of this desktop: the user's classes on Windows, the XDG files elsewhere.
std::unique_ptr<AssociationRegistry> SystemAssociationRegistry();

}  // namespace ordal
