/*
 * Holds the fixed table of data-file types and builds the class and value names under which an
 * association is stored. The icon numbers follow the order of the table.
 */
#include "config/association_store.h"

namespace ordal {

const std::array<AssociationKind, kAssociationCount>& AssociationKinds() {
  // Built on the first call and shared afterwards, so callers may keep the reference; code running
  // during static initialization can use it too.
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

}  // namespace ordal
