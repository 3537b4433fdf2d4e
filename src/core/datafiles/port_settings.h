#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "datafiles/standard_format.h"

namespace ordal {

// The values of a format's options, gathered before a read or write; a format takes those it
// declares and leaves the rest alone.
struct PortSettings {
  QString FileName;
  QString SecondFileName;  // the failed records of a return
  // The text separator; without one a ".csv" file is comma-separated and any other tabbed.
  std::optional<char> Separator;
  int32_t StartRow = 2;
  int32_t StartColumn = 1;
  int32_t ReturnPart = kReturnSucceeded;
  bool ClearExisting = false;
};

}  // namespace ordal
