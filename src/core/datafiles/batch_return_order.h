#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "datafiles/batch_return_order_paths.h"
#include "datafiles/file_format.h"

namespace ordal {

class HeaderValues;
class Progress;
class RecordTable;

// How a run asks for its files: the dialog in the desktop program, fixed paths elsewhere.
// nullopt when the person cancels.
using BatchHuiPanOrderDialog = std::function<std::optional<BatchReturnOrderPaths>()>;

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
  // Reads one file into the tables (and its header values when asked); false, with Status
  // and FailMessage set, when the run must stop.
  bool read(const QString& fileName, uint8_t kind, RecordTable& primary, RecordTable* secondary,
            HeaderValues* header);

  BatchHuiPanOrderDialog dialog_;
  Progress* progress_;
};

// What the clerk is told after a run that wrote the new return file: "处理完毕".
QString BatchReturnOrderDoneText();

}  // namespace ordal
