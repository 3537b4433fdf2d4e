#pragma once

#include <QString>

#include <cstdint>

#include "datafiles/file_format.h"

namespace ordal {

// How a read or write of a file ended: the operator's status and, on failure, its message;
// and what the clerk is to be told, whatever the status.
struct FileOutcome {
  uint8_t Status = kStatusOk;
  QString Message;
  ordal::Notices Notices;

  bool Ok() const { return Status == kStatusOk; }
  bool Cancelled() const { return Status == kStatusCancelled; }
  static FileOutcome Of(const FileFormat& format) {
    return {format.Status, format.FailMessage, format.Notices};
  }
};

}  // namespace ordal
