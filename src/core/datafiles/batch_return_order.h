#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "datafiles/file_format.h"

namespace ordal {

class Progress;
class RecordTable;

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

// How a run asks for its files: the dialog in the desktop program, fixed paths elsewhere.
// nullopt when the person cancels.
using BatchHuiPanOrderDialog = std::function<std::optional<BatchReturnOrderPaths>()>;

// Puts the records of a batch return (succeeded and failed tables) into the order of the
// batch data table, matching (XCLTNAM, XCTFIDC) to (zCltNam, zCtfIdc) exactly. Each return
// record serves one data record, in the return's order; records that no data record names
// are left out. Linear: the return records are indexed by their pair once.
class BatchReturnMatcher {
 public:
  BatchReturnMatcher(const RecordTable& data, const RecordTable& succeeded,
                     const RecordTable& failed);
  ~BatchReturnMatcher();
  BatchReturnMatcher(const BatchReturnMatcher&) = delete;
  BatchReturnMatcher& operator=(const BatchReturnMatcher&) = delete;

  // Appends the matched records to the two new tables (of the return layouts). Returns
  // kStatusOk, kStatusFailed (a data record without counterpart: its message is on the
  // status line and in FailMessage) or kStatusCancelled. Reports the records to progress.
  uint8_t Match(RecordTable& newSucceeded, RecordTable& newFailed, Progress& progress);

  QString FailMessage;

 private:
  struct Index;
  const RecordTable& data_;
  const RecordTable& succeeded_;
  const RecordTable& failed_;
};

// One run of the tool that re-orders a batch return file by its data file: ask for the
// files, read both, match under the progress sink and write the new return file (no
// agreement number, standard key). The caller then shows the notices and, when the run
// succeeded, says BatchReturnOrderDoneText.
class BatchReturnOrder {
 public:
  // progress: the reads, the match and the write report to it; the silent sink when null.
  explicit BatchReturnOrder(BatchHuiPanOrderDialog dialog, Progress* progress = nullptr);

  void Run();

  // After Run: 0 the new file was written, 1 failed (FailMessage says why; the reader's,
  // the matcher's or the writer's text), 2 cancelled (the dialog or the progress dialog).
  uint8_t Status = 0;
  QString FailMessage;
  // What the readers had to tell the clerk, in order, whatever the status.
  ordal::Notices Notices;

 private:
  BatchHuiPanOrderDialog dialog_;
  Progress* progress_;
};

// What the clerk is told after a run that wrote the new return file: "处理完毕".
QString BatchReturnOrderDoneText();

}  // namespace ordal
