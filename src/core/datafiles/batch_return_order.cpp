/*
 * Reads a data file and a return file into tables that live only for the run, matches them into
 * two fresh tables and writes those as a new return file. Run goes through these stages in order
 * and stops at the first that does not end with kStatusOk, leaving that stage's status in Status.
 * The header values of the old return file pass by the matcher and go straight to the writer.
 */
#include "datafiles/batch_return_order.h"

#include <utility>

#include "datafiles/batch_return_matcher.h"
#include "datafiles/standard_format.h"
#include "feedback/progress.h"
#include "feedback/silent_progress.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/ordal_error.h"

namespace ordal {

BatchReturnOrder::BatchReturnOrder(BatchHuiPanOrderDialog dialog, Progress* progress)
    : dialog_(std::move(dialog)),
      progress_(progress != nullptr ? progress : &SilentProgress::Instance()) {}

bool BatchReturnOrder::read(const QString& fileName, uint8_t kind, RecordTable& primary,
                            RecordTable* secondary, HeaderValues* header) {
  StandardFormat reader;
  reader.ProgressDlg = progress_;
  reader.FileName = fileName;
  reader.FileKind = kind;
  reader.PrimaryTable = &primary;
  reader.SecondaryTable = secondary;
  reader.Read();
  // Taken over before the status is looked at, so that the notices of a failed or cancelled read
  // reach the caller too.
  Notices += reader.Notices;
  if (reader.Status != kStatusOk) {
    Status = reader.Status;
    FailMessage = reader.FailMessage;
    return false;
  }
  // HasHeaderValues is asked first because HeaderValues() would create an empty set; without one
  // the caller's header stays as it was.
  if (header && reader.HasHeaderValues()) *header = reader.HeaderValues();
  return true;
}

void BatchReturnOrder::Run() {
  Status = kStatusOk;
  FailMessage.clear();
  Notices.clear();
  // Calling an empty std::function would throw, so a missing dialog counts as a cancel.
  const std::optional<BatchReturnOrderPaths> paths = dialog_ ? dialog_() : std::nullopt;
  if (!paths) {
    Status = kStatusCancelled;
    return;
  }

  RecordTable data;
  DefineBatchLaiPanTable(data);
  if (!read(paths->DataFile, kBatchData, data, nullptr, nullptr)) return;

  RecordTable succeeded, failed;
  DefineBatchHuiPanTable(succeeded, true);
  DefineBatchHuiPanTable(failed, false);
  HeaderValues header;
  if (!read(paths->ReturnFile, kBatchReturn, succeeded, &failed, &header)) return;

  RecordTable newSucceeded, newFailed;
  DefineBatchHuiPanTable(newSucceeded, true);
  DefineBatchHuiPanTable(newFailed, false);
  BatchReturnMatcher matcher(data, succeeded, failed);
  // Starts as failed, so that only a Match that returns kStatusOk lets the run go on to the
  // writer.
  uint8_t outcome = kStatusFailed;
  Progress& progress = *progress_;
  QString matchMessage;
  progress.Run([&]() {
    try {
      outcome = matcher.Match(newSucceeded, newFailed, progress);
      matchMessage = matcher.FailMessage;
    } catch (const OrdalError& e) {
      outcome = kStatusFailed;
      matchMessage = e.message().isEmpty() ? UnknownErrorText() : e.message();
      progress.SetStatus(matchMessage);
    }
    return outcome == kStatusOk;
  });
  if (outcome != kStatusOk) {
    Status = outcome;
    // A cancelled match leaves the message empty; only a failure carries text.
    FailMessage = outcome == kStatusFailed ? matchMessage : QString();
    return;
  }

  StandardFormat writer;
  writer.ProgressDlg = progress_;
  writer.FileName = paths->NewReturnFile;
  writer.FileKind = kBatchReturn;
  writer.PrimaryTable = &newSucceeded;
  writer.SecondaryTable = &newFailed;
  writer.HeaderValues() = header;
  writer.Write();
  if (writer.Status != kStatusOk) {
    Status = writer.Status;
    FailMessage = writer.FailMessage;
    return;
  }
}

QString BatchReturnOrderDoneText() { return QStringLiteral("处理完毕"); }

}  // namespace ordal
