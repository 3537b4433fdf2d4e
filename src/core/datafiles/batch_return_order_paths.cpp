/*
 * Proposes the name of the new return file and checks that the two input paths are filled in.
 */
#include "datafiles/batch_return_order_paths.h"

#include <algorithm>

#include "text/gbk.h"

namespace ordal {

QString NewReturnFileNameOf(const QString& returnFile) {
  // The bound matters for names under four characters: "abc" gives keep 0 and so "_1abc".
  const qsizetype keep = std::max<qsizetype>(0, returnFile.size() - 4);
  return returnFile.left(keep) + QStringLiteral("_1") + returnFile.mid(keep);
}

QString CheckBatchHuiPanOrderPaths(const BatchReturnOrderPaths& paths) {
  if (TrimText(paths.DataFile).isEmpty()) return QStringLiteral("请录入来盘文件.");
  if (TrimText(paths.ReturnFile).isEmpty()) return QStringLiteral("请录入回盘文件.");
  return {};
}

}  // namespace ordal
