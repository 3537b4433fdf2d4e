#pragma once

#include <QString>

namespace ordal {

// The three files of one re-ordering run.
struct BatchReturnOrderPaths {
  QString DataFile;       // 来盘文件 (.btk)
  QString ReturnFile;     // 回盘文件 (.bth)
  QString NewReturnFile;  // 新回盘文件 (.bth)
};

// The dialog's rules, so that the window only shows them.
// The new return file the dialog proposes: "_1" before the last four characters (the
// extension), so 0601.bth gives 0601_1.bth in the same folder.
QString NewReturnFileNameOf(const QString& returnFile);
// What 确定 refuses first: "请录入来盘文件." or "请录入回盘文件."; empty when the dialog may close.
QString CheckBatchHuiPanOrderPaths(const BatchReturnOrderPaths& paths);

}  // namespace ordal
